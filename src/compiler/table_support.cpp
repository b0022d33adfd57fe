#include "compiler/table_support.h"

#include "shell/text_util.h"

namespace tess {

namespace {

void check(const Bytes& block, std::size_t offset, std::size_t width) {
  if (offset > block.size() || width > block.size() - offset)
    throw std::out_of_range("write of " + std::to_string(width) + " bytes at " +
                            std::to_string(offset) + " outside a block of " +
                            std::to_string(block.size()));
}

} // namespace

void fill(Bytes& block, std::size_t offset, std::size_t count, std::uint8_t value) {
  check(block, offset, count);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(offset),
            block.begin() + static_cast<std::ptrdiff_t>(offset + count), value);
}

void applyPatches(Bytes& block, ParamBlock kind, const BlockPatches& patches) {
  for (const BlockPatch& p : patches) {
    if (p.block != kind) continue;
    switch (p.width) {
    case 1: putU8(block, p.offset, p.value); break;
    case 2: putU16(block, p.offset, p.value); break;
    case 4: putU32(block, p.offset, p.value); break;
    default:
      check(block, p.offset, p.bytes.size());
      std::copy(p.bytes.begin(), p.bytes.end(),
                block.begin() + static_cast<std::ptrdiff_t>(p.offset));
    }
  }
}

void RowReader::fail(const std::string& name, const std::string& why) const {
  throw TableError(m_file + (m_section.empty() ? "" : ", section " + m_section) + ", row " +
                   std::to_string(m_row) + ", attribute " + name + ": " + why);
}

long long RowReader::required(const std::string& name) const {
  const std::string* text = m_data.find(name);
  if (!text) fail(name, "missing");
  const auto v = parseInteger(*text);
  if (!v) fail(name, "'" + *text + "' is not a valid integer value");
  return *v;
}

long long RowReader::optional(const std::string& name, long long fallback) const {
  const std::string* text = m_data.find(name);
  return text ? toIntDef(*text, fallback) : fallback;
}

bool RowReader::isNumber(const std::string& name) const {
  const std::string* text = m_data.find(name);
  return text && parseInteger(*text).has_value();
}

std::string RowReader::upper(const std::string& name) const {
  const std::string* text = m_data.find(name);
  return text ? toUpper(trim(*text)) : std::string();
}

std::uint32_t RowReader::ipv4(const std::string& name, bool clampParts) const {
  const std::string* text = m_data.find(name);
  if (!text) fail(name, "missing");
  const auto parts = split(trim(*text), '.');
  if (parts.size() != 4) fail(name, "'" + *text + "' is not an address of four numbers");
  std::uint32_t value = 0;
  for (const std::string& part : parts) {
    const auto v = parseInteger(part);
    if (!v) fail(name, "'" + part + "' is not a valid integer value");
    const long long octet = (*v < 0 || *v > 255) ? (clampParts ? 0 : (*v & 0xFF)) : *v;
    value = (value << 8) | static_cast<std::uint32_t>(octet);
  }
  return value;
}

const std::vector<ListRow>& sectionRows(const ListFile* file, const std::string& section) {
  static const std::vector<ListRow> kNone;
  if (!file) return kNone;
  const ListSection* s = file->section(section);
  return s ? s->rows : kNone;
}

} // namespace tess
