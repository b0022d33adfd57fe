/*
 * Packs Modbus access rows, serial or TCP, into fixed-size records and reads them back into rows.
 * Both builders go through the read section and then the write section, choose a function code for
 * each row, and let writeRecord fill the slot from the shared layout kEntryRows; the entry's tcp
 * flag decides whether port and address are stored. The running count is the next slot, and at the
 * end it goes into the parameter blocks through countPatches. recoverModbusTable depends on reads
 * standing before writes, since a record holds its function code but not its section.
 */
#include "compiler/table_modbus.h"

#include "compiler/messages.h"
#include "shell/text_util.h"

namespace tess {
namespace {

const std::string kSerialFile = projectFileName(ProjectFile::ModbusSetAccess);
const std::string kTcpFile = projectFileName(ProjectFile::ModbusTcpSetAccess);
const std::string kRead = "Modbus_Read";
const std::string kWrite = "Modbus_Write";

bool isBitKind(int code) { return code == 1 || code == 2 || code == 5 || code == 15; }

// One point selects the single forms 5 and 6, any other number the multiple forms 15 and 16.
// forceF16 replaces a single form by its multiple one: one coil gives 5, or 15 when forced, and
// one register gives 6, or 16.
int writeCode(bool coil, long long nPoint, bool forceF16) {
  int code = coil ? (nPoint == 1 ? 5 : 15) : (nPoint == 1 ? 6 : 16);
  if (forceF16 && code == 5) code = 15;
  if (forceF16 && code == 6) code = 16;
  return code;
}

// An access row as its record stores it. `code` is the function code already chosen; the serial
// table leaves the TCP fields 0.
struct ModbusEntry {
  // Not owned: it points at the RowReader of the builder's current loop pass, so an entry must not
  // be kept after its writeRecord call.
  const RowReader* row;
  int code = 0;
  bool write = false;
  bool tcp = false;
  int format = 0;
};

std::uint64_t byteCount(const ModbusEntry& e) {
  // NPoint fits its 16-bit field (checked before), so neither sum overflows.
  const long long nPoint = e.row->field("NPoint", 16);
  // Bits round up to whole bytes: 10 coils give (10 + 7) / 8 = 2. Other codes give twice NPoint,
  // of which the low byte is kept: 10 registers give 20, and 130 give 260 & 0xFF = 4. The mask
  // applies to that second branch alone.
  return static_cast<std::uint64_t>(isBitKind(e.code) ? (nPoint + 7) / 8 : (nPoint * 2) & 0xFF);
}

// Decoders of the entry rows: each sets the attributes its field was written from.
void decodeCode(std::uint64_t code, std::string_view, ListRow& o) {
  const bool coil = code == 1 || code == 5 || code == 15;
  o.set("Type", coil        ? "Coil Status"
                : code == 2 ? "Input Status"
                : code == 4 ? "Input Register"
                            : "Holding Register");
  // 15 and 16 with one point are the forced forms; with more points Force_F16 changes nothing.
  o.set("Force_F16", yesNo(code == 15 || code == 16));
}
// The position of each name is its code, in the same order as kFormats in snmpValueFormat, so the
// two lists must change together. A code of 10 or more reads as the first name, which keeps the
// index inside the array.
void decodeFormat(std::uint64_t code, std::string_view, ListRow& o) {
  static constexpr const char* kNames[] = {"Byte",
                                           "Int 1 byte",
                                           "Int 2 bytes",
                                           "Int 4 bytes",
                                           "Int 8 bytes",
                                           "Octet String",
                                           "Float to Int 1 byte",
                                           "Float to Int 2 bytes",
                                           "Float to Int 4 bytes",
                                           "Float to Int 8 bytes"};
  o.set("Format_SNMP", code < 10 ? kNames[code] : kNames[0]);
}
void decodeFlags(std::uint64_t flags, std::string_view, ListRow& o) {
  o.set("OnChange", yesNo(flags & 0x01));
  o.set("Swap", yesNo(flags & 0x04));
  o.set("Swap_Word", yesNo(flags & 0x08));
}
#define TESS_NUMBER(attr)                                                                          \
  [](std::uint64_t v, std::string_view, ListRow& o) { o.set(attr, std::to_string(v)); }

// Each row gives offset, width, source text and reader of a field, plus a decoder where the field
// is read back. Attributes are read in the order of the rows, not of the offsets, so moving a row
// can change which fault of a bad access is reported. Bytes 20 to 23 and 29 belong to no field and
// stay zero from the buffer.
constexpr FieldRow<ModbusEntry> kEntryRows[] = {
    decodedBy(numberRow<ModbusEntry>(0, 2, "Position",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return e.row->field("Position", 16);
                                     }),
              TESS_NUMBER("Position")),
    // The bit number matters only for coil and input-status entries.
    decodedBy(numberRow<ModbusEntry>(2, 2, "Bit (coil and input-status entries)",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       const bool bitEntry = e.write ? (e.code == 5 || e.code == 15)
                                                                     : (e.code == 1 || e.code == 2);
                                       return bitEntry ? e.row->field("Bit", 16) : 0;
                                     }),
              TESS_NUMBER("Bit")),
    decodedBy(numberRow<ModbusEntry>(4, 4, "PollTime",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return e.row->field("PollTime", 32);
                                     }),
              TESS_NUMBER("PollTime")),
    decodedBy(numberRow<ModbusEntry>(8, 1, "Slave_ID",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return e.row->field("Slave_ID", 8);
                                     }),
              TESS_NUMBER("Slave_ID")),
    decodedBy(numberRow<ModbusEntry>(9, 1, "Type, NPoint, Force_F16 (function code)",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return static_cast<std::uint64_t>(e.code);
                                     }),
              decodeCode),
    decodedBy(numberRow<ModbusEntry>(10, 2, "Address",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return e.row->field("Address", 16);
                                     }),
              TESS_NUMBER("Address")),
    decodedBy(numberRow<ModbusEntry>(
                  12, 2, "NPoint",
                  [](const ModbusEntry& e) -> std::uint64_t { return e.row->field("NPoint", 16); }),
              TESS_NUMBER("NPoint")),
    decodedBy(numberRow<ModbusEntry>(24, 4, "MaxError",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return e.row->field("MaxError", 32);
                                     }),
              TESS_NUMBER("MaxError")),
    decodedBy(numberRow<ModbusEntry>(28, 1, "Format_SNMP (SNMP value format)",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return static_cast<std::uint64_t>(e.format);
                                     }),
              decodeFormat),
    // Derived from NPoint and the function code: not read back.
    numberRow<ModbusEntry>(30, 1, "NPoint, Type (bytes of data)", byteCount),
    decodedBy(numberRow<ModbusEntry>(31, 1, "OnChange, Swap, Swap_Word",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       // OnChange is looked at only for write rows, so a read row
                                       // that sets it stores nothing and comes back without it.
                                       // Bit 0x02 stays clear. decodeFlags has to test the same
                                       // bits.
                                       std::uint64_t flags = 0;
                                       if (e.write && e.row->flag("OnChange")) flags |= 0x01;
                                       if (e.row->flag("Swap")) flags |= 0x04;
                                       if (e.row->flag("Swap_Word")) flags |= 0x08;
                                       return flags;
                                     }),
              decodeFlags),
    // Read last, as the TCP fields always were: a row with several faults names the same one.
    decodedBy(numberRow<ModbusEntry>(14, 2, "Port (TCP)",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       // 502 is the standard Modbus TCP port and serves as the
                                       // fallback here. Serial entries store 0 and do not read
                                       // Port or IP_Address at all.
                                       return e.tcp ? e.row->fieldOr("Port", 502, 16) : 0;
                                     }),
              TESS_NUMBER("Port")),
    decodedBy(numberRow<ModbusEntry>(16, 4, "IP_Address, first octet highest (TCP)",
                                     [](const ModbusEntry& e) -> std::uint64_t {
                                       return e.tcp ? e.row->ipv4("IP_Address", false) : 0;
                                     }),
              [](std::uint64_t v, std::string_view, ListRow& o) {
                o.set("IP_Address", dottedHighFirst(v));
              }),
};
#undef TESS_NUMBER

// Puts the same count at offset 72 of both the main and the K64 block, so the two agree.
BlockPatches countPatches(int count, const char* what) {
  return {{ParamBlock::Main, 72, 4, static_cast<std::uint32_t>(count), {}, what},
          {ParamBlock::K64, 72, 4, static_cast<std::uint32_t>(count), {}, what}};
}

} // namespace

int snmpValueFormat(std::string_view text) {
  static constexpr std::string_view kFormats[] = {"BYTE",
                                                  "INT 1 BYTE",
                                                  "INT 2 BYTES",
                                                  "INT 4 BYTES",
                                                  "INT 8 BYTES",
                                                  "OCTET STRING",
                                                  "FLOAT TO INT 1 BYTE",
                                                  "FLOAT TO INT 2 BYTES",
                                                  "FLOAT TO INT 4 BYTES",
                                                  "FLOAT TO INT 8 BYTES"};
  // Trimming and ignoring case let " int 2 bytes " match as code 2. An unknown or empty text
  // becomes 0, the same code as BYTE.
  const std::string_view wanted = trim(text);
  for (int i = 0; i < 10; ++i)
    if (equalsIgnoreCase(wanted, kFormats[i])) return i;
  return 0;
}

ModbusTable buildModbusTable(const ListDocument* file, Variant variant, int mapType, bool trace) {
  ModbusTable t;
  FieldNotes* notes = trace ? &t.notes : nullptr;
  // Read rows must come first, because recoverModbusTable switches sections at the first write
  // code. Comparing addresses is enough to set write, as the loop holds pointers to these very
  // strings.
  for (const std::string* section : {&kRead, &kWrite}) {
    const bool write = section == &kWrite;
    const auto rows = sectionRows(file, *section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(kSerialFile, *section, static_cast<int>(i + 1), rows[i]);
      // A row is taken when it is enabled or has no Enable at all; others take no slot.
      if (r.has("Enable") && !r.flag("Enable")) continue;
      if (static_cast<std::size_t>(t.count) >= kModbusSlots)
        throw TableError(msg::tableOverflow(kSerialFile, kModbusSlots, "Modbus accesses"));
      int code = 0;
      if (!write) {
        code = r.is("Type", "COIL STATUS")        ? 1
               : r.is("Type", "INPUT STATUS")     ? 2
               : r.is("Type", "HOLDING REGISTER") ? 3
                                                  : 4;
      } else {
        code = writeCode(r.is("Type", "COIL STATUS"), r.field("NPoint", 16), r.flag("Force_F16"));
      }
      const bool formats =
          mapType == 0 && (write ? variant == 18 : (variant == 18 || variant == 30));
      // The text is looked at only where formats holds: with mapType 0, reads of variants 18 and
      // 30 and writes of variant 18. Elsewhere 0 is stored, which decodes as "Byte".
      const int format = formats ? snmpValueFormat(r.text("Format_SNMP")) : 0;
      const std::size_t at = t.bytes.size();
      t.bytes.resize(at + kModbusRecordSize, 0);
      writeRecord(t.bytes, at, kEntryRows, ModbusEntry{&r, code, write, false, format},
                  rowSink(notes, r, static_cast<std::size_t>(t.count)));
      // Leads from the slot back to the place in the file. If row 2 of the read section is
      // disabled, row 3 goes to slot 1 but is still noted as row 3.
      t.rows.push_back({static_cast<std::size_t>(t.count), *section, static_cast<int>(i + 1)});
      ++t.count;
    }
  }
  t.patches = countPatches(t.count, "number of Modbus access entries");
  return t;
}

ModbusTable buildModbusTcpTable(const ListDocument* file, Variant variant, int mapType,
                                bool trace) {
  ModbusTable t;
  FieldNotes* notes = trace ? &t.notes : nullptr;
  // Allocated in full at once, so slots after the last row stay zero and the length does not
  // depend on the count, while the serial table grows by one record per taken row. There is no
  // Enable check in this table: every row takes a slot.
  t.bytes.assign(kModbusTcpSlots * kModbusRecordSize, 0);
  for (const std::string* section : {&kRead, &kWrite}) {
    const bool write = section == &kWrite;
    const auto rows = sectionRows(file, *section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(kTcpFile, *section, static_cast<int>(i + 1), rows[i]);
      if (static_cast<std::size_t>(t.count) >= kModbusTcpSlots)
        throw TableError(msg::tableOverflow(kTcpFile, kModbusTcpSlots, "Modbus TCP accesses"));
      int code = 0;
      const bool coil = r.is("Type", "COIL STATUS");
      if (!write) {
        code = coil                               ? 1
               : r.is("Type", "INPUT STATUS")     ? 2
               : r.is("Type", "HOLDING REGISTER") ? 3
               : r.is("Type", "INPUT REGISTER")   ? 4
                                                  : 0;
      } else if (coil || r.is("Type", "HOLDING REGISTER")) {
        // A write row of another type keeps code 0 but still takes its slot, as does a read row of
        // unknown type. The serial builder gives an unknown read type 4 instead.
        code = writeCode(coil, r.field("NPoint", 16), r.flag("Force_F16"));
      }
      const int format =
          (variant == 19 && mapType == 0) ? snmpValueFormat(r.text("Format_SNMP")) : 0;
      const std::size_t at = static_cast<std::size_t>(t.count) * kModbusRecordSize;
      writeRecord(t.bytes, at, kEntryRows, ModbusEntry{&r, code, write, true, format},
                  rowSink(notes, r, static_cast<std::size_t>(t.count)));
      t.rows.push_back({static_cast<std::size_t>(t.count), *section, static_cast<int>(i + 1)});
      ++t.count;
    }
  }
  t.patches = countPatches(t.count, "number of Modbus TCP access entries");
  return t;
}

RecoveredRows recoverModbusTable(std::span<const std::uint8_t> records, std::size_t count,
                                 bool tcp) {
  RecoveredRows out;
  // Carries over from slot to slot: the codes 3, 1, 5, 0, 16 give read, read, write, write, write.
  // A 0 before the first write code counts as read.
  bool write = false;
  for (std::size_t slot = 0; slot < count; ++slot) {
    const std::size_t at = slot * kModbusRecordSize;
    // Stops at the first record that does not lie wholly inside the span, so a count that is too
    // large gives fewer rows instead of a read past the end.
    if (at + kModbusRecordSize > records.size()) break;
    const std::uint8_t code = records[at + 9];
    // Read entries come first; the write page starts with the first write code. A TCP entry
    // without a code (a type the page does not offer) stays on the page before it.
    if (code == 5 || code == 6 || code == 15 || code == 16) write = true;
    if (code >= 1 && code <= 4) write = false;
    RecoveredRow r{write ? kWrite : kRead, {}};
    // The serial builder stores only rows it takes, so Enable comes back as Y even if the source
    // row had no such attribute.
    if (!tcp) r.row.set("Enable", "Y");
    readRecord(records, at, kEntryRows, r.row);
    out.push_back(std::move(r));
  }
  return out;
}

} // namespace tess
