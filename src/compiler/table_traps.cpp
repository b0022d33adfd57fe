#include "compiler/table_traps.h"

#include "compiler/array_positions.h"

#include "shell/text_util.h"

namespace tess {
namespace {

const std::string kFile = "SNMP_Trap.xml";
const std::string kRead = "SNMP_Trap_Read";
const std::string kWrite = "SNMP_Trap_Write";

bool isOneOf(Variant v, std::initializer_list<Variant> set) {
  for (Variant s : set)
    if (s == v) return true;
  return false;
}

bool hasConversion(Variant v) { return isOneOf(v, {17, 18, 19, 21, 30, 33, 35, 1018}); }
bool hasK64Traps(Variant v) { return isOneOf(v, {17, 18, 35, 1018}); }

void putTrap(Bytes& b, std::size_t at, const RowReader& r, Variant variant, bool write) {
  const bool isInt = r.is("Type", "INT");
  putU16(b, at + 0, r.field("Position", 16));
  putU16(b, at + 2, r.field("Bit", 16));
  const long long bits = r.field("NumBits", 13);
  putU16(b, at + 4, static_cast<std::uint32_t>(trapBitCount(isInt, bits)));
  const bool conversion = hasConversion(variant) && !(write && variant == 21);
  putU8(b, at + 6,
        conversion ? static_cast<std::uint32_t>(trapConversionCode(r.text("Conversion"))) : 0);
  std::uint32_t flags = isInt ? 0x08 : 0;
  if (!write) {
    if (r.flag("On_Change")) flags |= 0x01;
    if (!isOneOf(variant, {20, 21, 35}) && r.flag("On_Command")) flags |= 0x02;
  }
  // The period is checked (and needed) only for a trap on timer; the dialog saves others with any
  // text.
  const bool onTimer = !write && r.flag("On_Timer");
  if (onTimer) flags |= 0x04;
  putU8(b, at + 7, flags);
  putU32(b, at + 8, write ? 0 : onTimer ? r.field("Time", 32) : r.fieldOr("Time", 0, 32));
  putText(b, at + 12, 16, r.text("Community_Name"));
  putText(b, at + 28, 16, r.text("Description"));
  putU32(b, at + 44, write ? 0 : r.ipv4("IP_Address", true));
}

} // namespace

int trapConversionCode(std::string_view text) {
  static constexpr std::string_view kCodes[] = {
      "FLOAT",        "FLOAT * 10",   "FLOAT * 100", "FLOAT / 10", "FLOAT / 100",
      "FLOAT * 1000", "FLOAT / 1000", "INT * 1000",  "INT * 100",  "INT * 10"};
  const std::string_view wanted = trim(text);
  for (int i = 0; i < 10; ++i)
    if (equalsIgnoreCase(wanted, kCodes[i])) return i + 1;
  return 0;
}

TrapTables buildTrapTables(const ListDocument* file, Variant variant) {
  TrapTables t;
  for (const std::string* section : {&kRead, &kWrite}) {
    const bool write = section == &kWrite;
    if (write && variant == 21) continue;
    int& count = write ? t.writeCount : t.readCount;
    const std::size_t base = write ? kTrapSlots * kTrapRecordSize : 0;
    const auto rows = sectionRows(file, *section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(kFile, *section, static_cast<int>(i + 1), rows[i]);
      if (!r.flag("Enable")) continue; // a row without Enable is skipped too
      if (static_cast<std::size_t>(count) >= kTrapSlots)
        throw TableError(kFile + ": more than " + std::to_string(kTrapSlots) + " traps in " +
                         *section + " do not fit the device's table");
      putTrap(t.bytes, base + static_cast<std::size_t>(count) * kTrapRecordSize, r, variant, write);
      t.rows.push_back({(write ? kTrapSlots : 0) + static_cast<std::size_t>(count), *section,
                        static_cast<int>(i + 1)});
      ++count;
    }
  }
  auto add = [&t](ParamBlock block, std::size_t offset, std::uint32_t value, const char* what) {
    t.patches.push_back({block, offset, 4, value, {}, what});
  };
  add(ParamBlock::Main, 416, static_cast<std::uint32_t>(t.readCount), "number of SNMP read traps");
  add(ParamBlock::Main, 420, static_cast<std::uint32_t>(t.writeCount),
      "number of SNMP write traps");
  std::uint32_t readAddress = 0;
  if (isOneOf(variant, {18, 19, 30, 1018}))
    readAddress = 0x62000;
  else if (variant == 33)
    readAddress = 0x68A00;
  else if (variant != 21 && variant != 35)
    readAddress = 0x68800;
  if (readAddress) {
    add(ParamBlock::Main, 424, readAddress, "device address of the read-trap table");
    add(ParamBlock::Main, 428, readAddress + 0x3000, "device address of the write-trap table");
  }
  if (hasK64Traps(variant)) {
    add(ParamBlock::K64, 1436, static_cast<std::uint32_t>(t.readCount),
        "number of SNMP read traps");
    add(ParamBlock::K64, 1440, static_cast<std::uint32_t>(t.writeCount),
        "number of SNMP write traps");
    add(ParamBlock::K64, 1444, 0x80000, "K64 address of the read-trap table");
    add(ParamBlock::K64, 1448, 0x83000, "K64 address of the write-trap table");
  }
  return t;
}

TrapTables clearedTrapTables() {
  TrapTables t;
  t.patches = {{ParamBlock::Main, 416, 4, 0, {}, "number of SNMP read traps (traps not mapped)"},
               {ParamBlock::Main, 420, 4, 0, {}, "number of SNMP write traps (traps not mapped)"}};
  return t;
}

Bytes buildDmxTable(const ListDocument* file) {
  Bytes bytes(kDmxTableSize, 0);
  const auto rows = sectionRows(file, "");
  for (std::size_t k = 0; k < rows.size() && k < kDmxTableSize; ++k) {
    const std::string_view* value = rows[k].find("Default_Value");
    bytes[k] = static_cast<std::uint8_t>(value ? toIntDef(*value, 0) : 0);
  }
  return bytes;
}

} // namespace tess
