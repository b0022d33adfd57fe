#include "compiler/table_modbus.h"

#include "shell/text_util.h"

namespace tess {
namespace {

const std::string kSerialFile = "ModbusM_SetAccess.xml";
const std::string kTcpFile = "ModbusTCPM_SetAccess.xml";
const std::string kRead = "Modbus_Read";
const std::string kWrite = "Modbus_Write";

bool isBitKind(int code) { return code == 1 || code == 2 || code == 5 || code == 15; }

int writeCode(bool coil, long long nPoint, bool forceF16) {
  int code = coil ? (nPoint == 1 ? 5 : 15) : (nPoint == 1 ? 6 : 16);
  if (forceF16 && code == 5) code = 15;
  if (forceF16 && code == 6) code = 16;
  return code;
}

// Fields common to both tables; `code` is the function code already chosen.
void putEntry(Bytes& b, std::size_t at, const RowReader& r, int code, bool write, int format) {
  putU16(b, at + 0, r.field("Position", 16));
  // The bit number matters only for coil and input-status entries.
  const bool bitEntry = write ? (code == 5 || code == 15) : (code == 1 || code == 2);
  putU16(b, at + 2, bitEntry ? r.field("Bit", 16) : 0);
  putU32(b, at + 4, r.field("PollTime", 32));
  putU8(b, at + 8, r.field("Slave_ID", 8));
  putU8(b, at + 9, static_cast<std::uint32_t>(code));
  putU16(b, at + 10, r.field("Address", 16));
  const long long nPoint = r.field("NPoint", 16);
  putU16(b, at + 12, static_cast<std::uint32_t>(nPoint));
  putU32(b, at + 24, r.field("MaxError", 32));
  putU8(b, at + 28, static_cast<std::uint32_t>(format));
  // NPoint fits its 16-bit field (checked above), so neither sum overflows.
  const long long byteCount = isBitKind(code) ? (nPoint + 7) / 8 : (nPoint * 2) & 0xFF;
  putU8(b, at + 30, static_cast<std::uint32_t>(byteCount));
  std::uint32_t flags = 0;
  if (write && r.flag("OnChange")) flags |= 0x01;
  if (r.flag("Swap")) flags |= 0x04;
  if (r.flag("Swap_Word")) flags |= 0x08;
  putU8(b, at + 31, flags);
}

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
  const std::string_view wanted = trim(text);
  for (int i = 0; i < 10; ++i)
    if (equalsIgnoreCase(wanted, kFormats[i])) return i;
  return 0;
}

ModbusTable buildModbusTable(const ListDocument* file, Variant variant, int mapType) {
  ModbusTable t;
  for (const std::string* section : {&kRead, &kWrite}) {
    const bool write = section == &kWrite;
    const auto rows = sectionRows(file, *section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(kSerialFile, *section, static_cast<int>(i + 1), rows[i]);
      // A row is taken when it is enabled or has no Enable at all; others take no slot.
      if (r.has("Enable") && !r.flag("Enable")) continue;
      if (static_cast<std::size_t>(t.count) >= kModbusSlots)
        throw TableError(kSerialFile + ": more than " + std::to_string(kModbusSlots) +
                         " Modbus accesses do not fit the device's table");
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
      const int format = formats ? snmpValueFormat(r.text("Format_SNMP")) : 0;
      const std::size_t at = t.bytes.size();
      t.bytes.resize(at + kModbusRecordSize, 0);
      putEntry(t.bytes, at, r, code, write, format);
      t.rows.push_back({static_cast<std::size_t>(t.count), *section, static_cast<int>(i + 1)});
      ++t.count;
    }
  }
  t.patches = countPatches(t.count, "number of Modbus access entries");
  return t;
}

ModbusTable buildModbusTcpTable(const ListDocument* file, Variant variant, int mapType) {
  ModbusTable t;
  t.bytes.assign(kModbusTcpSlots * kModbusRecordSize, 0);
  for (const std::string* section : {&kRead, &kWrite}) {
    const bool write = section == &kWrite;
    const auto rows = sectionRows(file, *section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(kTcpFile, *section, static_cast<int>(i + 1), rows[i]);
      if (static_cast<std::size_t>(t.count) >= kModbusTcpSlots)
        throw TableError(kTcpFile + ": more than " + std::to_string(kModbusTcpSlots) +
                         " Modbus TCP accesses do not fit the device's table");
      int code = 0;
      const bool coil = r.is("Type", "COIL STATUS");
      if (!write) {
        code = coil                               ? 1
               : r.is("Type", "INPUT STATUS")     ? 2
               : r.is("Type", "HOLDING REGISTER") ? 3
               : r.is("Type", "INPUT REGISTER")   ? 4
                                                  : 0;
      } else if (coil || r.is("Type", "HOLDING REGISTER")) {
        code = writeCode(coil, r.field("NPoint", 16), r.flag("Force_F16"));
      }
      const int format =
          (variant == 19 && mapType == 0) ? snmpValueFormat(r.text("Format_SNMP")) : 0;
      const std::size_t at = static_cast<std::size_t>(t.count) * kModbusRecordSize;
      putEntry(t.bytes, at, r, code, write, format);
      putU16(t.bytes, at + 14, r.fieldOr("Port", 502, 16));
      putU32(t.bytes, at + 16, r.ipv4("IP_Address", false));
      t.rows.push_back({static_cast<std::size_t>(t.count), *section, static_cast<int>(i + 1)});
      ++t.count;
    }
  }
  t.patches = countPatches(t.count, "number of Modbus TCP access entries");
  return t;
}

} // namespace tess
