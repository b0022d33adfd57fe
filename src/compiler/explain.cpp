/*
 * Renders the field notes of compiled banks, as indented text for people and as JSON for programs.
 * Both walk banks, then blocks, then notes, and add the block's offset to the note's to find the
 * place in the file. The text form also recomputes block checksums and interprets each value,
 * while the JSON form gives the raw bytes. Neither prints the bytes of a field marked secret.
 */
#include "compiler/explain.h"

#include "shell/text_util.h"

#include <cstdio>
#include <sstream>

namespace tess {

namespace {

std::string hex(std::uint64_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

// The order of the tests matters: secrecy is settled first, then the range, and only then are
// bytes read. Text and dotted fields come before the plain number, since a four-byte address would
// otherwise print as one.
std::string valueText(const Bytes& bytes, std::size_t at, const FieldNote& n) {
  if (n.secret) return "(hidden)";
  if (at + n.width > bytes.size()) return "?";
  if (n.text) {
    std::size_t end = at + n.width;
    // Only trailing zeros are dropped as padding; a zero between characters still shows as \x00.
    while (end > at && bytes[end - 1] == 0)
      --end;
    std::string out = "\"";
    for (std::size_t i = at; i < end; ++i) {
      const std::uint8_t c = bytes[i];
      // Quotes and backslashes are escaped as well, so the quoted text can be read in only one
      // way. substr(2) removes the 0x that hex puts in front.
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
        out += static_cast<char>(c);
      else
        out += "\\x" + hex(c, 2).substr(2);
    }
    return out + "\"";
  }
  if (n.dotted && n.width == 4)
    return std::to_string(bytes[at]) + "." + std::to_string(bytes[at + 1]) + "." +
           std::to_string(bytes[at + 2]) + "." + std::to_string(bytes[at + 3]);
  if (n.width <= 4) {
    // Two bytes 10 27 in the file print as 10000 (0x2710).
    const std::uint64_t v = getLe(bytes, at, n.width);
    return std::to_string(v) + " (" + hex(v, n.width * 2) + ")";
  }
  std::string out;
  for (std::size_t i = 0; i < n.width; ++i)
    out += (i ? " " : "") + hex(bytes[at + i], 2).substr(2);
  return out;
}

void field(std::ostringstream& o, const Bytes& bytes, std::size_t blockOffset, const FieldNote& n,
           const char* indent) {
  const std::size_t at = blockOffset + n.offset;
  char head[64];
  std::snprintf(head, sizeof head, "%s%-7zu %-5u ", indent, at, static_cast<unsigned>(n.width));
  o << head << valueText(bytes, at, n) << "  <- " << n.source << "\n";
}

} // namespace

std::string explainText(const CompileOutput& output) {
  std::ostringstream o;
  for (const std::string& remark : output.remarks)
    o << "Note: " << remark << "\n";
  for (const BankImage& bank : output.banks) {
    o << bank.file << ": " << bank.bytes.size() << " bytes\n";
    for (const BlockInfo& b : bank.blocks) {
      o << "  block " << blockName(b.kind) << ": offset " << b.offset << ", length " << b.length;
      // The length test keeps b.length - 4 from wrapping, and the bounds test keeps the sum inside
      // the bank.
      if (isParameterBlock(b.kind) && b.length >= 4 && b.offset + b.length <= bank.bytes.size()) {
        const auto first = bank.bytes.begin() + static_cast<std::ptrdiff_t>(b.offset);
        // The last four bytes hold the stored checksum and are left out of the sum.
        const std::uint32_t computed =
            byteSum(std::span<const std::uint8_t>(&*first, b.length - 4));
        const std::uint32_t stored = getU32(bank.bytes, b.offset + b.length - 4);
        o << ", checksum " << hex(stored, 8)
          << (stored == computed ? " (matches)"
                                 : " (DOES NOT MATCH: sum is " + hex(computed, 8) + ")");
      } else if (b.slotSize) {
        o << ", " << b.usedSlots << " used slots of " << b.slotSize << " bytes";
      }
      o << "\n";
      if (b.notes.empty()) continue;
      o << "    offset  width value  <- source\n";
      // Starts at a value no slot has, so the first slotted note prints a heading. A heading
      // appears whenever the slot changes, so the notes of one slot must be adjacent to share it.
      int slot = -2;
      for (const FieldNote& n : b.notes) {
        if (n.slot >= 0 && n.slot != slot) {
          slot = n.slot;
          // The DeviceNet tables number their input and output offset entries from 1000 and 2000.
          const bool dnet = b.kind == BlockKind::DeviceNetTables;
          const char* label = dnet && slot >= 2000   ? "output offset entry "
                              : dnet && slot >= 1000 ? "input offset entry "
                                                     : "slot ";
          // Slot 1003 of the DeviceNet tables prints as input offset entry 3. Without a slot size,
          // the place comes from the note that opened the entry.
          o << "    " << label << (dnet ? slot % 1000 : slot) << " at offset "
            << b.offset + (b.slotSize ? static_cast<std::size_t>(slot) * b.slotSize : n.offset)
            << "\n";
        }
        field(o, bank.bytes, b.offset, n, n.slot >= 0 ? "      " : "    ");
      }
    }
  }
  return o.str();
}

std::string explainJson(const CompileOutput& output) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string o = "{\"banks\": [";
  for (std::size_t b = 0; b < output.banks.size(); ++b) {
    const BankImage& bank = output.banks[b];
    o += (b ? ", " : "") + std::string("{\"file\": ") + jsonQuote(bank.file) +
         ", \"size\": " + std::to_string(bank.bytes.size()) + ", \"fields\": [";
    bool first = true;
    for (const BlockInfo& block : bank.blocks)
      for (const FieldNote& n : block.notes) {
        const std::size_t at = block.offset + n.offset;
        o += (first ? "" : ", ") + std::string("{\"offset\": ") + std::to_string(at) +
             ", \"width\": " + std::to_string(n.width) + ", \"bytes\": ";
        first = false;
        // A field reaching past the bank also gives null, so it cannot be told from a hidden one
        // by its bytes alone.
        if (n.secret || at + n.width > bank.bytes.size()) {
          o += "null";
        } else {
          o += '"';
          for (std::size_t i = at; i < at + n.width; ++i) {
            o += kDigits[bank.bytes[i] >> 4];
            o += kDigits[bank.bytes[i] & 0x0F];
          }
          o += '"';
        }
        o += ", \"source\": " + jsonQuote(n.source) + "}";
      }
    o += "]}";
  }
  return o + "]}\n";
}

} // namespace tess
