/*
 * Defines the serial and TCP Modbus master access tables, each with a read and a write page,
 * checks their cells and reads polls back from a file. page() pushes columns in a fixed order and
 * checkPage() finds the cells by the column numbers in a PageSpec, so the two must agree. Array
 * sizes and the mapping mode are worked out from the TableEnv on each call, which keeps position
 * lists, hidden columns and checks on the same rules. A check takes the read page first and stops
 * at the first failure. readModbusPolls() and devicePolls() work on the file's rows, apart from
 * the schemas.
 */
#include "tables/modbus_access.h"

#include <algorithm>
#include <initializer_list>

#include "shell/text_util.h"
#include "tables/messages.h"
#include "tables/modbus_range.h"
#include "tables/table_text.h"

namespace tess {

namespace {

bool isOneOf(Variant v, std::initializer_list<Variant> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

constexpr int kDefaultSize = 512;
constexpr int kSnmpSize = 1024;
constexpr int kMaxSize = 65536; // positions are 16-bit in the device's record

// Falls back to 512 when ParGen is missing or not well-formed. The value is clamped as a long long
// before the cast, so a huge one cannot wrap: 70000 becomes 65536 and -5 becomes 0. With a size of
// 0 every position fails the check.
int sizeOf(const TableEnv& env, const char* element) {
  if (!env.parGen.exists || !env.parGen.wellFormed) return kDefaultSize;
  const long long v = env.parGen.integer(element, kDefaultSize);
  return static_cast<int>(std::clamp<long long>(v, 0, kMaxSize));
}

// ---- checks ----

// Columns (1-based) and message entries of one page; column 0 where the page has none.
struct PageSpec {
  // The column numbers follow the order in which page() pushes the columns; a column added or
  // moved there must be renumbered here too. The write pages have OnChange after PollTime, so
  // MaxError is 7 on the serial read page but 8 on the serial write page.
  bool write, tcp;
  int enable, ip, port, slave, type, address, nPoint, poll, maxError, position, bit, format;
  int prefix, mIp, mPort, mSlave, mType, mAddress, mNPoint, mPoll, mMaxError, mPosition, mBit,
      mBytes, mFormat;
  const char* pageLabel;
};

constexpr PageSpec kSerialRead{
    false, false, 1, 0,   0,   2,   3,   4,   5,   6,   7,   8,   9,   12,
    276,   0,     0, 277, 278, 279, 280, 281, 282, 283, 284, 285, 909, "[Modbus Read]"};
constexpr PageSpec kSerialWrite{
    true, false, 1, 0,   0,   2,   3,   4,   5,   6,   8,   9,   10,  13,
    276,  0,     0, 286, 287, 288, 289, 290, 291, 292, 293, 294, 910, "[Modbus Write]"};
constexpr PageSpec kTcpRead{
    false, true, 0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  13,
    687,   688,  689, 690, 691, 692, 693, 694, 695, 696, 697, 698, 915, "[Modbus Read]"};
constexpr PageSpec kTcpWrite{
    true, true, 0,   1,   2,   3,   4,   5,   6,   7,   9,   10,  11,  14,
    687,  699,  700, 701, 702, 703, 704, 705, 706, 707, 708, 709, 916, "[Modbus Write]"};

// Expects upper-case text. Input Status and Input Register are read-only in Modbus, so a write
// page refuses them.
bool knownType(const std::string& upper, bool write) {
  if (upper == "COIL STATUS" || upper == "HOLDING REGISTER") return true;
  return !write && (upper == "INPUT STATUS" || upper == "INPUT REGISTER");
}

// Returns the message for the first failing row, or an empty string. Inside a row the order
// matters: the type decides the point limit and whether Bit counts, and the last-byte test needs
// position, point count and bit already within bounds.
std::string checkPage(const CheckContext& ctx, const PageSpec& p, const GridDef& grid,
                      const GridCells& data, int size, bool formatChecked) {
  const LanguageTable& lang = ctx.lang;
  const int end = tableEnd(grid, data);
  for (int r = 1; r < end; ++r) {
    auto fail = [&](int entry, int column, const std::string& tail = {}) {
      return rowMessage(lang[grid.rowPrefixEntry], r, lang[entry] + tail, column);
    };
    // A blank cell reads as -1, which fails the tests below, where 0 would pass as a valid
    // position or bit.
    auto num = [&](int column) { return cellInt(data.cell(r, column), -1); };
    if (p.enable && data.cell(r, p.enable) != "Y") continue; // disabled rows are only saved
    if (p.tcp) {
      if (!splitIpAddress(data.cell(r, p.ip)).valid) return fail(p.mIp, p.ip);
      if (std::string m = rangeFailure(lang, grid, p.port, data, r); !m.empty()) return m;
    }
    if (std::string m = rangeFailure(lang, grid, p.slave, data, r); !m.empty()) return m;
    // A type outside the list has no function code the slave understands.
    const std::string type = toUpper(trim(data.cell(r, p.type)));
    if (type.empty() || !knownType(type, p.write)) return fail(p.mType, p.type);
    const bool bitType = type == "COIL STATUS" || (!p.write && type == "INPUT STATUS");
    if (std::string m = rangeFailure(lang, grid, p.address, data, r); !m.empty()) return m;
    // The two are also tested together below, since each can be in range while their sum is not:
    // from address 65530, 6 points end at 65535 and pass, 7 do not.
    const std::int32_t address = num(p.address);
    const std::int32_t nPoint = num(p.nPoint);
    // These are the Modbus limits for one request: 2000 bits or 125 registers read, 1968 coils or
    // 123 registers written. The limit is added to the end of the message.
    const int maxPoints = p.write ? (bitType ? 1968 : 123) : (bitType ? 2000 : 125);
    if (nPoint < 1 || nPoint > maxPoints)
      return fail(p.mNPoint, p.nPoint, std::to_string(maxPoints));
    // The request must stay inside the protocol's 16-bit address space.
    if (address + nPoint - 1 > 65535)
      return rowMessage(lang[grid.rowPrefixEntry], r,
                        std::string("!! ") + p.pageLabel + msg::kModbusAddressSpan, p.nPoint);
    for (int column : {p.poll, p.maxError})
      if (std::string m = rangeFailure(lang, grid, column, data, r); !m.empty()) return m;
    const std::int32_t position = num(p.position);
    if (position < 0 || position > size - 1)
      return fail(p.mPosition, p.position, std::to_string(size - 1));
    std::int32_t bit = 0;
    if (bitType) {
      // The start bit is a bit of one byte: the list holds 0..7.
      bit = num(p.bit);
      if (bit < 0 || bit > 7) return fail(p.mBit, p.bit); // a blank cell reads as -1
    }
    // A valid start can still run past the array. With size 512, 2 registers at position 510 end
    // at byte 513 and fail; 10 coils at position 10 from bit 7 end at byte 10 + 16 / 8 = 12 and
    // pass. The message names the Position column.
    const long long lastByte = modbusLastByte(bitType, position, nPoint, bit);
    if (lastByte >= size) return fail(p.mBytes, p.position);
    // A hidden Format_SNMP column is not checked, because the user could not fill it in.
    if (formatChecked && trim(data.cell(r, p.format)).empty()) return fail(p.mFormat, p.format);
  }
  return {};
}

std::string checkBoth(const CheckContext& ctx, const TableCells& data, const ListSchema& s,
                      bool tcp) {
  if (data.size() < 2) return {};
  const ModbusArraySizes sizes = modbusArraySizes(ctx.env, tcp);
  const bool formatChecked = modbusFormatShown(ctx.env, tcp);
  std::string m = checkPage(ctx, tcp ? kTcpRead : kSerialRead, s.grids[0], data[0], sizes.readSize,
                            formatChecked);
  if (!m.empty()) return m;
  // Failures from here on belong to the write page, grid 1, so the spot is switched before its
  // check starts.
  setCheckSpotGrid(1);
  return checkPage(ctx, tcp ? kTcpWrite : kSerialWrite, s.grids[1], data[1], sizes.writeSize,
                   formatChecked);
}

// ---- schemas ----

ColumnDef text(int caption, const char* attribute, int width) {
  ColumnDef c;
  c.captionEntry = caption;
  c.attribute = attribute;
  c.width = width;
  return c;
}

// With a `missing` value the attribute becomes optional and that value is its default, such as "N"
// for Swap. With nullptr, as for OnChange, the column keeps the settings that text() gave it.
ColumnDef box(int caption, const char* attribute, const char* missing) {
  ColumnDef c = text(caption, attribute, 80);
  c.editor = EditorKind::CheckBox;
  if (missing) {
    c.optional = true;
    c.missingDefault = missing;
  }
  return c;
}

ColumnDef list(int caption, const char* attribute, int width, std::vector<std::string> items) {
  ColumnDef c = text(caption, attribute, width);
  c.editor = EditorKind::List;
  c.items = std::move(items);
  return c;
}

std::vector<std::string> numbers(int count) {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i)
    items.push_back(std::to_string(i));
  return items;
}

ColumnDef position(int caption, bool write, bool tcp) {
  ColumnDef c = list(caption, "Position", 70, {});
  // "0" up to the page's size less one, rebuilt at each showing.
  using Rule = std::vector<std::string> (*)(const TableEnv&);
  // The rule is a plain function pointer and cannot capture `write` and `tcp`, so there is one
  // lambda for each of the four pages, indexed [tcp][write]. The sizes come from
  // modbusArraySizes(), as in checkBoth(), so the list ends at the highest position the check
  // accepts.
  static constexpr Rule kRules[2][2] = {
      {+[](const TableEnv& e) { return numbers(modbusArraySizes(e, false).readSize); },
       +[](const TableEnv& e) { return numbers(modbusArraySizes(e, false).writeSize); }},
      {+[](const TableEnv& e) { return numbers(modbusArraySizes(e, true).readSize); },
       +[](const TableEnv& e) { return numbers(modbusArraySizes(e, true).writeSize); }}};
  c.itemsRule = kRules[tcp ? 1 : 0][write ? 1 : 0];
  return c;
}

const std::vector<std::string> kSerialFormats = {
    "Byte",         "Int 1 byte",          "Int 2 bytes",          "Int 4 bytes",
    "Octet String", "Float to Int 1 byte", "Float to Int 2 bytes", "Float to Int 4 bytes"};
const std::vector<std::string> kTcpFormats = {"Byte",
                                              "Int 1 byte",
                                              "Int 2 bytes",
                                              "Int 4 bytes",
                                              "Int 8 bytes",
                                              "Octet String",
                                              "Float to Int 1 byte",
                                              "Float to Int 2 bytes",
                                              "Float to Int 4 bytes",
                                              "Float to Int 8 bytes"};

ColumnDef format(int caption, bool tcp) {
  ColumnDef c = list(caption, "Format_SNMP", 120, tcp ? kTcpFormats : kSerialFormats);
  c.optional = true;
  c.missingDefault = "Byte";
  c.storedIn = tcp ? std::vector<Variant>{19} : std::vector<Variant>{18, 30, 1018};
  // The unary + turns each lambda into a function pointer, giving both branches of ?: one type.
  c.hiddenRule = tcp ? +[](const TableEnv& e) { return !modbusFormatShown(e, true); }
                     : +[](const TableEnv& e) { return !modbusFormatShown(e, false); };
  return c;
}

const std::vector<std::string> kReadTypes = {"Coil Status", "Input Status", "Holding Register",
                                             "Input Register"};
const std::vector<std::string> kWriteTypes = {"Coil Status", "Holding Register"};

// Caption entries of one page.
struct PageCaptions {
  int number, enable, ip, port, slave, type, address, nPoint, poll, onChange, maxError, position,
      bit, swap, swapWord, format, forceF16, mnemonic;
};
constexpr PageCaptions kSerialReadCaptions{255, 1849, 0,   0,   256, 257, 258, 259, 260,
                                           0,   261,  262, 263, 911, 951, 907, 0,   264};
constexpr PageCaptions kSerialWriteCaptions{265, 1850, 0,   0,   266, 267, 268, 269,  270,
                                            271, 272,  273, 274, 912, 952, 908, 1827, 275};
constexpr PageCaptions kTcpReadCaptions{662, 0,   663, 664, 665, 666, 667, 668, 669,
                                        0,   670, 671, 672, 812, 953, 913, 0,   673};
constexpr PageCaptions kTcpWriteCaptions{674, 0,   675, 676, 677, 678, 679, 680,  681,
                                         682, 683, 684, 685, 813, 954, 914, 1851, 686};

GridDef page(bool write, bool tcp) {
  const PageCaptions& k = tcp ? (write ? kTcpWriteCaptions : kTcpReadCaptions)
                              : (write ? kSerialWriteCaptions : kSerialReadCaptions);
  GridDef g;
  g.objectName = write ? "ACG_Modbus_Write" : "ACG_Modbus_Read";
  g.section = write ? "Modbus_Write" : "Modbus_Read";
  g.pageCaptionEntry = tcp ? (write ? 661 : 660) : (write ? 254 : 253);
  g.rows = tcp ? 480 : 512;
  g.keyTrimmed = true;
  g.numberCaptionEntry = k.number;
  g.copyPaste = !tcp;
  g.csvExport = !tcp;
  g.firstEnableOnInsert = !tcp;
  std::vector<ColumnDef>& c = g.columns;
  if (tcp) {
    c.push_back(text(k.ip, "IP_Address", 110));
    c.push_back(text(k.port, "Port", 60));
  } else {
    ColumnDef enable = box(k.enable, "Enable", "Y");
    enable.preset = "Y";
    c.push_back(enable);
  }
  c.push_back(text(k.slave, "Slave_ID", 60));
  c.push_back(list(k.type, "Type", 120, write ? kWriteTypes : kReadTypes));
  c.push_back(text(k.address, "Address", 70));
  c.push_back(text(k.nPoint, "NPoint", 60));
  c.push_back(text(k.poll, "PollTime", 70));
  if (write) c.push_back(box(k.onChange, "OnChange", nullptr));
  c.push_back(text(k.maxError, "MaxError", 70));
  c.push_back(position(k.position, write, tcp));
  c.push_back(list(k.bit, "Bit", 60, numbers(8)));
  c.push_back(box(k.swap, "Swap", "N"));
  c.push_back(box(k.swapWord, "Swap_Word", "N"));
  c.push_back(format(k.format, tcp));
  setKey(g, tcp ? "IP_Address" : "Slave_ID");
  const PageSpec& spec =
      tcp ? (write ? kTcpWrite : kTcpRead) : (write ? kSerialWrite : kSerialRead);
  g.rowPrefixEntry = spec.prefix;
  if (tcp) setRange(g, "Port", {0, 65535, spec.mPort});
  // Slave_ID runs from 1 to 247 for serial reads, 0 to 247 for serial writes and 0 to 255 on TCP.
  // Address 0 is the Modbus broadcast on a serial line, which slaves do not answer, so a read
  // cannot use it.
  setRange(g, "Slave_ID", {tcp || write ? 0 : 1, tcp ? 255 : 247, spec.mSlave});
  setRange(g, "Address", {0, 65535, spec.mAddress});
  setRange(g, "PollTime", {write ? 0 : 1, 100000000, spec.mPoll});
  setRange(g, "MaxError", {0, 100000000, spec.mMaxError});
  if (write) c.push_back(box(k.forceF16, "Force_F16", "N"));
  c.push_back(text(k.mnemonic, "Mnemonic", 160));
  return g;
}

ListSchema makeSerial() {
  ListSchema s;
  s.dialogName = "TFSetAccess";
  s.file = ProjectFile::ModbusSetAccess;
  s.root = "EtherNetIP_to_Modbus";
  s.versions = {{4, "1.817"}, {18, "1.700"}, {1018, "1.700"}, {25, "1.003"}, {30, "1.002"}};
  s.variants = {4, 18, 25, 30, 1018};
  s.texts = {.caption = 247,
             .description = 248,
             .ok = 249,
             .cancel = 250,
             .insertRow = 252,
             .deleteRow = 251,
             .deleteQuestion = 295,
             .copyRow = 1825,
             .pasteRow = 1826};
  s.clientWidth = 1180;
  s.grids = {page(false, false), page(true, false)};
  // Only the function's address is stored. Calling it here would enter modbusSetAccessSchema()
  // again while its static object is still being built.
  s.check = checkModbusSetAccess;
  return s;
}

ListSchema makeTcp() {
  ListSchema s;
  s.dialogName = "TFModbus_TCP_Master_Set_Access";
  s.file = ProjectFile::ModbusTcpSetAccess;
  s.root = "PROFINET_Master_to_Modbus_TCP_Master";
  s.versions = {{11, "1.205"}, {19, "1.505"}};
  s.variants = {11, 19};
  s.texts = {.caption = 654,
             .description = 655,
             .ok = 656,
             .cancel = 657,
             .insertRow = 659,
             .deleteRow = 658,
             .deleteQuestion = 710};
  s.clientWidth = 1240;
  s.grids = {page(false, true), page(true, true)};
  s.check = checkModbusTcpSetAccess;
  return s;
}

} // namespace

// Serial variants 4 and 25 and TCP variant 11 take their sizes from ParGen; the others get 1024
// for both pages. The read page uses the element ending in _OUT and the write page the one ending
// in _IN, which is easy to swap by mistake.
ModbusArraySizes modbusArraySizes(const TableEnv& env, bool tcp) {
  ModbusArraySizes s;
  if (!tcp && isOneOf(env.variant, {4, 25})) {
    s.readSize = sizeOf(env, "MODBUS_MASTER_NB_OUT");
    s.writeSize = sizeOf(env, "MODBUS_MASTER_NB_IN");
  } else if (tcp && env.variant == 11) {
    s.readSize = sizeOf(env, "MODBUS_TCP_MASTER_NB_OUT");
    s.writeSize = sizeOf(env, "MODBUS_TCP_MASTER_NB_IN");
  } else {
    s.readSize = s.writeSize = kSnmpSize;
  }
  return s;
}

// The result is 0 outside the SNMP variants. Serial 30 and 1018 get a fixed 1 without a look at
// ParGen, while serial 18 and TCP 19 read SNMP_MapType from it.
int modbusMappingMode(const TableEnv& env, bool tcp) {
  const Variant v = env.variant;
  const bool snmp = tcp ? v == 19 : isOneOf(v, {18, 30, 1018});
  if (!snmp) return 0;
  const bool readsMapType = tcp ? v == 19 : v == 18;
  // A missing or malformed ParGen gives 1, but in a well-formed one the fallback for SNMP_MapType
  // is 0.
  if (!readsMapType || !env.parGen.exists || !env.parGen.wellFormed) return 1;
  return static_cast<int>(env.parGen.integer("SNMP_MapType", 0));
}

// The variant test is needed beside the mode: modbusMappingMode() also returns 0 for variants
// without SNMP, such as 4, where the column must stay hidden.
bool modbusFormatShown(const TableEnv& env, bool tcp) {
  const bool chooser = tcp ? env.variant == 19 : env.variant == 18;
  return chooser && modbusMappingMode(env, tcp) == 0;
}

const ListSchema& modbusSetAccessSchema() {
  static const ListSchema schema = makeSerial();
  return schema;
}

const ListSchema& modbusTcpSetAccessSchema() {
  static const ListSchema schema = makeTcp();
  return schema;
}

std::string checkModbusSetAccess(const CheckContext& context, const TableCells& data) {
  return checkBoth(context, data, modbusSetAccessSchema(), false);
}

std::string checkModbusTcpSetAccess(const CheckContext& context, const TableCells& data) {
  return checkBoth(context, data, modbusTcpSetAccessSchema(), true);
}

// Takes the attribute texts without range checks. Rows are handed on even when `error` is set, so
// a caller must look at `error` to know that the list may be incomplete.
ModbusPollList readModbusPolls(const std::filesystem::path& setAccessFile) {
  ModbusPollList out;
  const ListReadResult read = readListFile(setAccessFile, {"Modbus_Read", "Modbus_Write"});
  out.exists = read.exists;
  out.error = read.error;
  for (const ListSection& section : read.file.sections) {
    const bool write = section.name == "Modbus_Write";
    for (size_t i = 0; i < section.rows.size(); ++i) {
      const ListRow& row = section.rows[i];
      ModbusPoll p;
      p.write = write;
      // Numbering restarts at 1 in each section, so only `write` and `fileRow` together identify a
      // row.
      p.fileRow = static_cast<int>(i + 1);
      const std::string* enable = row.find("Enable");
      p.enabled = !enable || equalsIgnoreCase(trim(*enable), "Y");
      p.slaveId = row.value("Slave_ID");
      p.type = row.value("Type");
      p.address = row.value("Address");
      p.nPoint = row.value("NPoint");
      p.mnemonic = row.value("Mnemonic");
      out.polls.push_back(std::move(p));
    }
  }
  return out;
}

// Keeps file order, so poll n is element n - 1: with rows Y, N, Y the third row is poll 2.
std::vector<ModbusPoll> devicePolls(const ModbusPollList& list) {
  std::vector<ModbusPoll> out;
  for (const ModbusPoll& p : list.polls)
    if (p.enabled) out.push_back(p);
  return out;
}

} // namespace tess
