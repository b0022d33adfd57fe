#include "compiler/list_rows.h"

#include "compiler/byte_block.h"
#include "shell/text_util.h"

namespace tess {

namespace {

// Attribute lookup without building a std::string per call.
const std::string* findAttribute(const ListRow& row, std::string_view name) {
  for (const auto& [key, value] : row.attributes)
    if (key == name) return &value;
  return nullptr;
}

} // namespace

ListFile readCompilerList(const std::filesystem::path& folder, const char* fileName,
                          const std::vector<std::string>& sections, const char* rowElement) {
  ListReadResult read = readListFile(folder / fileName, sections, rowElement);
  if (!read.exists) return {};
  if (!read.ok()) throw CompileError(read.error);
  return std::move(read.file);
}

const std::vector<ListRow>& sectionRows(const ListFile& file, const std::string& section) {
  static const std::vector<ListRow> none;
  const ListSection* s = file.section(section);
  return s ? s->rows : none;
}

long long RowReader::required(const char* attribute) const {
  const std::string* v = findAttribute(m_row, attribute);
  if (!v)
    throw CompileError("Error in " + where() + ": the attribute " + attribute + " is missing.");
  const auto n = parseInteger(*v);
  if (!n)
    throw CompileError("Error in " + where() + ", attribute " + attribute + ": '" + *v +
                       "' is not a valid integer value.");
  return *n;
}

long long RowReader::withDefault(const char* attribute, long long fallback) const {
  const std::string* v = findAttribute(m_row, attribute);
  return v ? toIntDef(*v, fallback) : fallback;
}

bool RowReader::has(const char* attribute) const { return findAttribute(m_row, attribute) != nullptr; }

bool RowReader::hasInteger(const char* attribute) const {
  const std::string* v = findAttribute(m_row, attribute);
  return v && parseInteger(*v).has_value();
}

std::string RowReader::upper(const char* attribute) const {
  const std::string* v = findAttribute(m_row, attribute);
  return v ? toUpper(trim(*v)) : std::string();
}

std::string RowReader::text(const char* attribute) const {
  const std::string* v = findAttribute(m_row, attribute);
  return v ? *v : std::string();
}

std::string RowReader::where() const {
  std::string w = std::string(m_file) + " row " + std::to_string(m_index + 1);
  if (!m_section.empty()) w += " (" + m_section + ")";
  return w;
}

} // namespace tess
