// Modbus access tables (serial master: counted; TCP master: whole), SNMP trap tables and the DMX
// default values.

#include "compiler/compile_state.h"
#include "shell/text_util.h"

namespace tess {

namespace {

constexpr ParamRecord M = ParamRecord::Main;
constexpr ParamRecord K = ParamRecord::K64;

// The index in the list is the stored code, so the order of the names is part of the device format
// and a new name may only go at the end. The comparison is exact, so the caller must pass
// upper-case text.
int formatCode(const std::string& upper) {
  static const char* const kFormats[] = {"BYTE", "INT 1 BYTE", "INT 2 BYTES", "INT 4 BYTES", "INT 8 BYTES",
                                         "OCTET STRING", "FLOAT TO INT 1 BYTE", "FLOAT TO INT 2 BYTES",
                                         "FLOAT TO INT 4 BYTES", "FLOAT TO INT 8 BYTES"};
  for (int i = 0; i < 10; ++i)
    if (upper == kFormats[i]) return i;
  return 0;
}

// Codes here start at 1, unlike in formatCode: "FLOAT" gives 1 and "INT * 10" gives 10. That
// leaves 0 for text that matches no entry.
int conversionCode(const std::string& upper) {
  static const char* const kConversions[] = {"FLOAT",        "FLOAT * 10",  "FLOAT * 100", "FLOAT / 10",
                                             "FLOAT / 100",  "FLOAT * 1000", "FLOAT / 1000", "INT * 1000",
                                             "INT * 100",    "INT * 10"};
  for (int i = 0; i < 10; ++i)
    if (upper == kConversions[i]) return i + 1;
  return 0;
}

// On the serial master a type that is none of the first three reads as input registers (4). On TCP
// the type must be named, and 0 means that no function matched.
int readFunction(const std::string& type, bool tcp) {
  if (type == "COIL STATUS") return 1;
  if (type == "INPUT STATUS") return 2;
  if (type == "HOLDING REGISTER") return 3;
  if (!tcp || type == "INPUT REGISTER") return 4;
  return 0;
}

// Exactly one point selects the single-write code (5 or 6), another count the multiple-write code
// (15 or 16). forceF16 then lifts a single write to its multiple form: one coil gives 5, with the
// flag 15. The serial master treats a type other than coils as holding registers, while TCP leaves
// an unmatched type at 0.
int writeFunction(const std::string& type, long long points, bool forceF16, bool tcp) {
  int code = 0;
  if (type == "COIL STATUS") code = points == 1 ? 5 : 15;
  else if (!tcp || type == "HOLDING REGISTER") code = points == 1 ? 6 : 16;
  if (forceF16 && code == 5) code = 15;
  if (forceF16 && code == 6) code = 16;
  return code;
}

// One access entry (the fields both tables share). formatOn: the SNMP value format is stored.
void accessEntry(CompileState& s, TableImage& t, std::size_t slot, const RowReader& row, bool write, bool tcp,
                 bool formatOn) {
  const std::string type = row.upper("Type");
  const long long points = row.required("NPoint");
  const int function = write ? writeFunction(type, points, row.flag("Force_F16"), tcp) : readFunction(type, tcp);
  // Decided from the function code, not from the type text, so the size calculation and the Bit
  // field below agree with the code stored in the entry.
  const bool bitKind = write ? (function == 5 || function == 15) : (function == 1 || function == 2);
  s.put(t, slot, 0, 2, static_cast<std::uint64_t>(row.required("Position")), row, "Position");
  // For register access Bit is not required and bytes 2 and 3 of the entry are not written.
  if (bitKind) s.put(t, slot, 2, 2, static_cast<std::uint64_t>(row.required("Bit")), row, "Bit");
  s.put(t, slot, 4, 4, static_cast<std::uint64_t>(row.required("PollTime")), row, "PollTime");
  s.put(t, slot, 8, 1, static_cast<std::uint64_t>(row.required("Slave_ID")), row, "Slave_ID");
  s.put(t, slot, 9, 1, static_cast<std::uint64_t>(function), row,
        write ? "Type, NPoint, Force_F16 (function code)" : "Type (function code)");
  s.put(t, slot, 10, 2, static_cast<std::uint64_t>(row.required("Address")), row, "Address");
  s.put(t, slot, 12, 2, static_cast<std::uint64_t>(points), row, "NPoint");
  s.put(t, slot, 24, 4, static_cast<std::uint64_t>(row.required("MaxError")), row, "MaxError");
  if (formatOn)
    s.put(t, slot, 28, 1, static_cast<std::uint64_t>(formatCode(row.upper("Format_SNMP"))), row, "Format_SNMP");
  // Bits are packed eight to a byte and rounded up, registers take two bytes: 10 coils need (10 +
  // 7) / 8 = 2 bytes, 10 registers 20. The field is one byte wide, so 127 registers (254 bytes)
  // are the most it can express.
  const long long bytes = bitKind ? (points + 7) / 8 : points * 2;
  s.put(t, slot, 30, 1, static_cast<std::uint64_t>(bytes), row, "NPoint (bytes of data)");
  // Bit 0 is on-change and exists for writes only, bit 2 is Swap and bit 3 Swap_Word. A write row
  // with OnChange and Swap stores 1 + 4 = 5.
  std::uint64_t flags = 0;
  if (write && row.flag("OnChange")) flags |= 1;
  if (row.flag("Swap")) flags |= 4;
  if (row.flag("Swap_Word")) flags |= 8;
  s.put(t, slot, 31, 1, flags, row, write ? "OnChange, Swap, Swap_Word" : "Swap, Swap_Word");
}

} // namespace

std::uint32_t ipAddressValue(const RowReader& row, const char* attribute) {
  const std::string text = row.text(attribute);
  std::uint32_t value = 0;
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    // The fourth part takes all remaining text, further dots included, instead of stopping at the
    // next one.
    std::size_t end = part < 3 ? text.find('.', start) : std::string::npos;
    // With too few dots, start lies one past the end of the text. substr would throw
    // std::out_of_range there, so the guard supplies an empty field instead.
    const std::string field = start <= text.size() ? text.substr(start, end == std::string::npos ? std::string::npos : end - start) : "";
    const auto n = parseInteger(field);
    if (!row.has(attribute) || !n)
      throw CompileError("Error in " + row.where() + ", attribute " + attribute + ": '" + text +
                         "' is not a valid integer value in each of its four parts.");
    value = (value << 8) | (*n >= 0 && *n <= 255 ? static_cast<std::uint32_t>(*n) : 0);
    start = end == std::string::npos ? text.size() + 1 : end + 1;
  }
  return value;
}

// Read rows and write rows share one table without a gap: the write entries start in the slot
// after the last read entry, because t.used runs on across both sections.
void readModbusAccess(CompileState& s) {
  const char* file = "ModbusM_SetAccess.xml";
  const ListFile list = readCompilerList(s.folder, file, {"Modbus_Read", "Modbus_Write"});
  TableImage& t = s.modbus;
  for (const bool write : {false, true}) {
    const std::string section = write ? "Modbus_Write" : "Modbus_Read";
    const auto& rows = sectionRows(list, section);
    // The SNMP format byte is stored only with map type 0: for variant 18 in both sections, for
    // variant 30 in read rows only.
    const bool formatOn = s.mapType == 0 && (s.variant == 18 || (!write && s.variant == 30));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, section, i, rows[i]);
      // A row that lacks the Enable attribute is kept, the opposite of the rule in readSnmpTraps.
      if (row.has("Enable") && !row.flag("Enable")) continue; // a disabled row takes no slot
      // The returned offset is dropped. The call stands before the first write to the slot and
      // passes the table's name along.
      t.slotOffset(t.used, "Modbus access table");
      accessEntry(s, t, t.used, row, write, false, formatOn);
      ++t.used;
    }
  }
  // Stored after both sections, so the count covers read and write entries together. The Main and
  // K64 records must carry the same number.
  s.params.put(M, 72, 4, t.used, "number of Modbus access entries");
  s.params.put(K, 72, 4, t.used, "number of Modbus access entries");
}

// Unlike the serial reader it does not look at Enable, so each row takes a slot. The count goes to
// the same offset 72 as the serial one, which leaves room for only one of the two tables in a
// configuration.
void readModbusTcpAccess(CompileState& s) {
  const char* file = "ModbusTCPM_SetAccess.xml";
  const ListFile list = readCompilerList(s.folder, file, {"Modbus_Read", "Modbus_Write"});
  TableImage& t = s.modbusTcp;
  const bool formatOn = s.variant == 19 && s.mapType == 0;
  for (const bool write : {false, true}) {
    const std::string section = write ? "Modbus_Write" : "Modbus_Read";
    const auto& rows = sectionRows(list, section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, section, i, rows[i]);
      t.slotOffset(t.used, "Modbus TCP access table");
      accessEntry(s, t, t.used, row, write, true, formatOn);
      // Port and address fill bytes 14 to 19, which accessEntry leaves free. A row without Port
      // gets 502, the standard Modbus TCP port.
      s.put(t, t.used, 14, 2, static_cast<std::uint64_t>(row.withDefault("Port", 502)), row, "Port");
      s.put(t, t.used, 16, 4, ipAddressValue(row, "IP_Address"), row, "IP_Address (first octet highest)");
      ++t.used;
    }
  }
  s.params.put(M, 72, 4, t.used, "number of Modbus TCP access entries");
  s.params.put(K, 72, 4, t.used, "number of Modbus TCP access entries");
}

// The trap table has two fixed halves, slots 0 to 255 for read traps and 256 to 511 for write
// traps, and each half keeps its own count.
void readSnmpTraps(CompileState& s) {
  const Variant v = s.variant;
  const bool mainRecord = v != 21; // variant 21 keeps its trap counts in the M-Bus blocks
  if (mainRecord) {
    std::uint32_t read = 0x68800;
    if (v == 18 || v == 19 || v == 30 || v == 1018) read = 0x62000;
    else if (v == 33) read = 0x68A00;
    // Variant 35 stores its trap counts in the Main record but no table addresses; those go only
    // to its K64 record below.
    if (v != 35) {
      s.params.put(M, 424, 4, read, "device address of the read-trap table");
      // The distance equals one full half of the table: an entry's fields end at byte 48, and 256
      // * 48 = 12288 = 0x3000. A read table at 0x62000 puts the write table at 0x65000.
      s.params.put(M, 428, 4, read + 0x3000, "device address of the write-trap table");
    }
  }
  const bool k64Copy = v == 17 || v == 18 || v == 35 || v == 1018;
  if (k64Copy) {
    s.params.put(K, 1444, 4, 0x80000, "device address of the read-trap table (K64 side)");
    s.params.put(K, 1448, 4, 0x83000, "device address of the write-trap table (K64 side)");
  }
  const char* file = "SNMP_Trap.xml";
  const ListFile list = readCompilerList(s.folder, file, {"SNMP_Trap_Read", "SNMP_Trap_Write"});
  TableImage& t = s.traps;
  const bool conversion = v == 17 || v == 18 || v == 19 || v == 21 || v == 30 || v == 33 || v == 35 || v == 1018;
  const bool onCommand = v != 20 && v != 21 && v != 35;
  std::size_t counts[2] = {0, 0};
  for (const bool write : {false, true}) {
    if (write && v == 21) break;
    const std::string section = write ? "SNMP_Trap_Write" : "SNMP_Trap_Read";
    const auto& rows = sectionRows(list, section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, section, i, rows[i]);
      if (!row.flag("Enable")) continue; // a row without Enable is skipped too
      // Tested before the slot is computed; otherwise a 257th read trap would land in slot 256,
      // the first write trap.
      if (counts[write] >= 256)
        throw CompileError("The SNMP trap table holds 256 " + std::string(write ? "write" : "read") +
                           " entries; " + file + " has more.");
      // The bool indexes counts, 0 for read and 1 for write. The third enabled write trap gets
      // slot 256 + 2 = 258.
      const std::size_t slot = (write ? 256 : 0) + counts[write]++;
      const bool isInt = row.upper("Type") == "INT";
      s.put(t, slot, 0, 2, static_cast<std::uint64_t>(row.required("Position")), row, "Position");
      s.put(t, slot, 2, 2, static_cast<std::uint64_t>(row.required("Bit")), row, "Bit");
      const long long bits = row.required("NumBits");
      // For INT rows NumBits is already in bits; for other types it counts units of eight, so 4 is
      // stored as 32.
      s.put(t, slot, 4, 2, static_cast<std::uint64_t>(isInt ? bits : bits * 8), row, "NumBits, Type");
      if (conversion)
        s.put(t, slot, 6, 1, static_cast<std::uint64_t>(conversionCode(row.upper("Conversion"))), row,
              "Conversion");
      // Bit 3 marks INT. Read traps add on-change (1), on-command (2) and on-timer (4), so an INT
      // trap on change and on timer stores 8 + 1 + 4 = 13.
      std::uint64_t flags = isInt ? 8 : 0;
      if (!write) {
        if (row.flag("On_Change")) flags |= 1;
        if (onCommand && row.flag("On_Command")) flags |= 2;
        const bool onTimer = row.flag("On_Timer");
        if (onTimer) flags |= 4;
        // The period is only checked (and needed) for a trap on timer.
        const long long time = onTimer ? row.required("Time") : row.withDefault("Time", 0);
        s.put(t, slot, 8, 4, static_cast<std::uint64_t>(time), row, "Time");
        s.put(t, slot, 44, 4, ipAddressValue(row, "IP_Address"), row, "IP_Address (first octet highest)");
      }
      s.put(t, slot, 7, 1, flags, row, write ? "Type" : "On_Change, On_Command, On_Timer, Type");
      s.putText(t, slot, 12, 16, row.text("Community_Name"), row, "Community_Name");
      s.putText(t, slot, 28, 16, row.text("Description"), row, "Description");
    }
  }
  // This is the number of entries, not the highest slot in use: two read and three write traps
  // give 5, though the last one sits in slot 258.
  t.used = counts[0] + counts[1];
  if (mainRecord) {
    s.params.put(M, 416, 4, counts[0], "number of SNMP read traps");
    s.params.put(M, 420, 4, counts[1], "number of SNMP write traps");
  }
  if (k64Copy) {
    s.params.put(K, 1436, 4, counts[0], "number of SNMP read traps");
    s.params.put(K, 1440, 4, counts[1], "number of SNMP write traps");
  }
}

// The row's place in the file is its channel index, so a row without Default_Value still takes its
// position and stores 0. Reading stops after 512 rows, the size of a DMX universe.
void readDmxDefaults(CompileState& s) {
  const char* file = "DMX_Default_Values.xml";
  const ListFile list = readCompilerList(s.folder, file, {}, "Row");
  const std::string noSection;
  const auto& rows = sectionRows(list, noSection);
  TableImage& t = s.dmx;
  for (std::size_t i = 0; i < rows.size() && i < 512; ++i) {
    const RowReader row(file, noSection, i, rows[i]);
    s.put(t, i, 0, 1, static_cast<std::uint64_t>(row.withDefault("Default_Value", 0)), row, "Default_Value");
    ++t.used;
  }
}

} // namespace tess
