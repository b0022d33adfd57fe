/*
 * Builds the SNMP trap table and the table of DMX default values, and reads both back into list
 * rows. Enabled traps are packed without gaps into a read half and a write half, each with its own
 * count. Every trap goes through a TrapEntry and one of two field tables that share their first
 * four fields, and the recover functions use the same layouts in reverse. Beside the records, the
 * trap build collects patches that tell the parameter blocks how many traps there are and, for
 * most variants, where the tables lie.
 */
#include "compiler/table_traps.h"

#include "compiler/array_positions.h"

#include "compiler/messages.h"
#include "shell/text_util.h"
#include "shell/variant_sets.h"

namespace tess {
namespace {

// RowReader keeps only views of the file and section names, so these strings must outlive every
// reader. buildTrapTables also tells the sections apart by the address of kWrite.
const std::string kFile = projectFileName(ProjectFile::SnmpTrap);
const std::string kRead = "SNMP_Trap_Read";
const std::string kWrite = "SNMP_Trap_Write";

bool isOneOf(Variant v, std::initializer_list<Variant> set) {
  for (Variant s : set)
    if (s == v) return true;
  return false;
}

bool hasConversion(Variant v) { return vset::kTrapConversion.has(v); }
bool hasK64Traps(Variant v) { return vset::kK64Traps.has(v); }

// A trap row as its record stores it.
struct TrapEntry {
  // Borrowed: the reader lives in the loop of buildTrapTables, so an entry is valid only while its
  // record is being written.
  const RowReader* row;
  Variant variant;
  bool write;
  bool isInt;
  bool onTimer; // the period is checked (and needed) only for a trap on timer
};

// Serves both layouts. A write trap can only carry the Int bit, as buildTrapTables never marks it
// as on timer. An Int read trap with On_Change and On_Timer gives 0x08 + 0x01 + 0x04 = 0x0D.
std::uint64_t trapFlags(const TrapEntry& e) {
  std::uint64_t flags = e.isInt ? 0x08 : 0;
  if (!e.write) {
    if (e.row->flag("On_Change")) flags |= 0x01;
    // For these three variants an On_Command of Y in the file is dropped without an error.
    if (!isOneOf(e.variant, {20, 21, 35}) && e.row->flag("On_Command")) flags |= 0x02;
  }
  if (e.onTimer) flags |= 0x04;
  return flags;
}

std::string_view communityName(const TrapEntry& e) { return e.row->text("Community_Name"); }
std::string_view description(const TrapEntry& e) { return e.row->text("Description"); }

#define TESS_NUMBER(attr)                                                                          \
  [](std::uint64_t v, std::string_view, ListRow& o) { o.set(attr, std::to_string(v)); }
#define TESS_TEXT(attr)                                                                            \
  [](std::uint64_t, std::string_view t, ListRow& o) { o.set(attr, std::string(t)); }

// The index is the stored code, so the order must match kCodes in trapConversionCode shifted by
// one, with None in front for 0.
constexpr const char* kConversionNames[] = {
    "None",         "Float",        "Float * 10", "Float * 100", "Float / 10", "Float / 100",
    "Float * 1000", "Float / 1000", "Int * 1000", "Int * 100",   "Int * 10"};

// Also used for write traps, whose three trigger bits are clear, so their rows come back with N
// for each trigger.
void decodeFlags(std::uint64_t flags, std::string_view, ListRow& o) {
  o.set("Type", (flags & 0x08) ? "Int" : "String");
  o.set("On_Change", yesNo(flags & 0x01));
  o.set("On_Command", yesNo(flags & 0x02));
  o.set("On_Timer", yesNo(flags & 0x04));
}

// Both layouts below pick these rows by index, so inserting or reordering one here means changing
// both lists.
constexpr FieldRow<TrapEntry> kTrapCommonRows[] = {
    decodedBy(numberRow<TrapEntry>(
                  0, 2, "Position",
                  [](const TrapEntry& e) -> std::uint64_t { return e.row->field("Position", 16); }),
              TESS_NUMBER("Position")),
    decodedBy(numberRow<TrapEntry>(
                  2, 2, "Bit",
                  [](const TrapEntry& e) -> std::uint64_t { return e.row->field("Bit", 16); }),
              TESS_NUMBER("Bit")),
    // Bits for an Int trap, bytes times 8 for a String: recoverTrapTables divides once the type
    // is read.
    decodedBy(numberRow<TrapEntry>(4, 2, "NumBits, Type",
                                   [](const TrapEntry& e) -> std::uint64_t {
                                     // NumBits is held to 13 bits so that a String trap still fits
                                     // the two-byte field after the multiplication: 8191 * 8 =
                                     // 65528.
                                     return static_cast<std::uint64_t>(
                                         trapBitCount(e.isInt, e.row->field("NumBits", 13)));
                                   }),
              TESS_NUMBER("NumBits")),
    decodedBy(numberRow<TrapEntry>(6, 1, "Conversion",
                                   [](const TrapEntry& e) -> std::uint64_t {
                                     const bool conversion =
                                         hasConversion(e.variant) && !(e.write && e.variant == 21);
                                     // Where the variant has no conversion the attribute is not
                                     // even looked at and 0 is stored, the same code as None.
                                     return conversion
                                                ? static_cast<std::uint64_t>(
                                                      trapConversionCode(e.row->text("Conversion")))
                                                : 0;
                                   }),
              [](std::uint64_t v, std::string_view, ListRow& o) {
                // A stored code above 10 reads as None, which keeps the index inside the eleven
                // names.
                o.set("Conversion", v <= 10 ? kConversionNames[v] : kConversionNames[0]);
              }),
};

// Read traps: the flags, the period and the manager's address.
constexpr FieldRow<TrapEntry> kTrapReadRows[] = {
    kTrapCommonRows[0],
    kTrapCommonRows[1],
    kTrapCommonRows[2],
    kTrapCommonRows[3],
    decodedBy(numberRow<TrapEntry>(7, 1, "On_Change, On_Command, On_Timer, Type", trapFlags),
              decodeFlags),
    // The dialog saves a period with any text when the trap is not on timer.
    decodedBy(numberRow<TrapEntry>(8, 4, "Time",
                                   [](const TrapEntry& e) -> std::uint64_t {
                                     // On timer, a missing or non-numeric period stops the
                                     // compile; otherwise it counts as 0. A number that does not
                                     // fit 32 bits is refused in both cases.
                                     return e.onTimer ? e.row->field("Time", 32)
                                                      : e.row->fieldOr("Time", 0, 32);
                                   }),
              TESS_NUMBER("Time")),
    decodedBy(textRow<TrapEntry>(12, 16, "Community_Name", communityName),
              TESS_TEXT("Community_Name")),
    decodedBy(textRow<TrapEntry>(28, 16, "Description", description), TESS_TEXT("Description")),
    decodedBy(numberRow<TrapEntry>(44, 4, "IP_Address, first octet highest",
                                   [](const TrapEntry& e) -> std::uint64_t {
                                     return e.row->ipv4("IP_Address", true);
                                   }),
              [](std::uint64_t v, std::string_view, ListRow& o) {
                o.set("IP_Address", dottedHighFirst(v));
              }),
};
// Write traps have neither period nor address.
constexpr FieldRow<TrapEntry> kTrapWriteRows[] = {
    kTrapCommonRows[0],
    kTrapCommonRows[1],
    kTrapCommonRows[2],
    kTrapCommonRows[3],
    decodedBy(numberRow<TrapEntry>(7, 1, "Type", trapFlags), decodeFlags),
    reservedRow<TrapEntry>(8, 4),
    decodedBy(textRow<TrapEntry>(12, 16, "Community_Name", communityName),
              TESS_TEXT("Community_Name")),
    decodedBy(textRow<TrapEntry>(28, 16, "Description", description), TESS_TEXT("Description")),
    reservedRow<TrapEntry>(44, 4),
};

} // namespace

// Blanks around the text and its case do not matter, but the inner spacing must match: " float /
// 10 " gives 4. Unknown or empty text gives 0, no conversion, rather than an error.
int trapConversionCode(std::string_view text) {
  static constexpr std::string_view kCodes[] = {
      "FLOAT",        "FLOAT * 10",   "FLOAT * 100", "FLOAT / 10", "FLOAT / 100",
      "FLOAT * 1000", "FLOAT / 1000", "INT * 1000",  "INT * 100",  "INT * 10"};
  const std::string_view wanted = trim(text);
  for (int i = 0; i < 10; ++i)
    if (equalsIgnoreCase(wanted, kCodes[i])) return i + 1;
  return 0;
}

// Walks the read section, then the write section. The slot of a trap is the number of enabled
// traps before it in its section, not its row number, so t.rows is what leads from a slot back to
// the list.
TrapTables buildTrapTables(const ListDocument* file, Variant variant, bool trace) {
  TrapTables t;
  for (const std::string* section : {&kRead, &kWrite}) {
    const bool write = section == &kWrite;
    // Variant 21 gets no write traps; its write count stays 0 and is still patched below.
    if (write && variant == 21) continue;
    int& count = write ? t.writeCount : t.readCount;
    const std::size_t base = write ? kTrapSlots * kTrapRecordSize : 0;
    const auto rows = sectionRows(file, *section);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(kFile, *section, static_cast<int>(i + 1), rows[i]);
      // With rows 1 and 3 enabled, they take slots 0 and 1, and t.rows remembers rows 1 and 3.
      if (!r.flag("Enable")) continue; // a row without Enable is skipped too
      // Comes after the Enable test, so disabled rows do not use up the limit, and before the
      // write, so a surplus read trap cannot run into the write half.
      if (static_cast<std::size_t>(count) >= kTrapSlots)
        throw TableError(msg::tableOverflow(kFile, kTrapSlots, "traps in " + *section));
      // Any Type other than INT, a missing one included, makes a String trap.
      const TrapEntry entry{&r, variant, write, r.is("Type", "INT"), !write && r.flag("On_Timer")};
      // Numbered across both halves, so write traps follow the read slots even when some of those
      // are unused.
      const std::size_t slot = (write ? kTrapSlots : 0) + static_cast<std::size_t>(count);
      writeRecord(t.bytes, base + static_cast<std::size_t>(count) * kTrapRecordSize,
                  write ? std::span<const FieldRow<TrapEntry>>(kTrapWriteRows)
                        : std::span<const FieldRow<TrapEntry>>(kTrapReadRows),
                  entry, rowSink(trace ? &t.notes : nullptr, r, slot));
      t.rows.push_back({(write ? kTrapSlots : 0) + static_cast<std::size_t>(count), *section,
                        static_cast<int>(i + 1)});
      // Raised only now, because the record offset, the slot and the t.rows entry above all use
      // the old value.
      ++count;
    }
  }
  auto add = [&t](ParamBlock block, std::size_t offset, std::uint32_t value, const char* what) {
    t.patches.push_back({block, offset, 4, value, {}, what});
  };
  // The two counts are patched for every variant, even when they are 0 or no address follows.
  add(ParamBlock::Main, 416, static_cast<std::uint32_t>(t.readCount), "number of SNMP read traps");
  add(ParamBlock::Main, 420, static_cast<std::uint32_t>(t.writeCount),
      "number of SNMP write traps");
  std::uint32_t readAddress = 0;
  if (vset::kTrapFirstBank.has(variant))
    readAddress = 0x62000;
  else if (variant == 33)
    readAddress = 0x68A00;
  else if (variant != 21 && variant != 35)
    readAddress = 0x68800;
  // 0 means that no address is known for the variant, and both address fields are then left alone.
  if (readAddress) {
    add(ParamBlock::Main, 424, readAddress, "device address of the read-trap table");
    // The write table lies 0x3000 (12288) bytes after the read table, as in the K64 pair below:
    // 0x68800 is followed by 0x6B800.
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

// Sets only the two counts of the main block to 0; it adds no address and no K64 patch.
TrapTables clearedTrapTables() {
  TrapTables t;
  t.patches = {{ParamBlock::Main, 416, 4, 0, {}, "number of SNMP read traps (traps not mapped)"},
               {ParamBlock::Main, 420, 4, 0, {}, "number of SNMP write traps (traps not mapped)"}};
  return t;
}

namespace {

// A channel's default value; anything but a number is 0, a larger number keeps its low byte.
constexpr FieldRow<ListDocument::Row> kDmxRows[] = {numberRow<ListDocument::Row>(
    0, 1, "Default_Value", [](const ListDocument::Row& row) -> std::uint64_t {
      // For example, 300 (0x12C) is stored as 0x2C, which is 44.
      const std::string_view* value = row.find("Default_Value");
      return static_cast<std::uint8_t>(value ? toIntDef(*value, 0) : 0);
    })};
// The same one-byte field as kDmxRows with a decoder added, so the offset is defined once.
constexpr FieldRow<ListDocument::Row> kDmxReadRows[] = {
    decodedBy(kDmxRows[0], TESS_NUMBER("Default_Value"))};
#undef TESS_NUMBER
#undef TESS_TEXT

} // namespace

// The result has the full table size whatever the file holds: missing rows, or a missing file,
// leave zeros, and rows beyond the table are ignored without an error.
Bytes buildDmxTable(const ListDocument* file, FieldNotes* notes) {
  Bytes bytes(kDmxTableSize, 0);
  const auto rows = sectionRows(file, "");
  for (std::size_t k = 0; k < rows.size() && k < kDmxTableSize; ++k) {
    NoteSink sink;
    if (notes)
      sink = {notes,
              rowWhere(projectFileName(ProjectFile::DmxDefaultValues), "", static_cast<int>(k + 1)),
              static_cast<int>(k)};
    // A record is a single byte, so the row index is also the byte offset.
    writeRecord(bytes, k, kDmxRows, rows[k], sink);
  }
  return bytes;
}

RecoveredRows recoverTrapTables(std::span<const std::uint8_t> table, std::size_t readCount,
                                std::size_t writeCount) {
  RecoveredRows out;
  // Read traps first, then write traps, the order in which buildTrapTables handles the sections.
  for (const bool write : {false, true}) {
    const std::size_t count = std::min(write ? writeCount : readCount, kTrapSlots);
    const std::size_t base = write ? kTrapSlots * kTrapRecordSize : 0;
    for (std::size_t k = 0; k < count; ++k) {
      RecoveredRow r{write ? kWrite : kRead, {}};
      // Not stored in the record, but known, since only enabled rows were written.
      r.row.set("Enable", "Y");
      // Leaves NumBits as stored, because its decoder does not see the type: a String trap of 10
      // bytes reads as 80 here and becomes 10 below.
      readRecord(table, base + k * kTrapRecordSize,
                 write ? std::span<const FieldRow<TrapEntry>>(kTrapWriteRows)
                       : std::span<const FieldRow<TrapEntry>>(kTrapReadRows),
                 r.row);
      // The inverse of trapBitCount: a String trap stores its byte count times 8.
      if (r.row.value("Type") == "String")
        r.row.set("NumBits", std::to_string(std::stoll(r.row.value("NumBits", "0")) / 8));
      out.push_back(std::move(r));
    }
  }
  return out;
}

RecoveredRows recoverDmxTable(std::span<const std::uint8_t> table) {
  // Every channel is saved; trailing zero channels are the defaults of a shorter file.
  std::size_t used = std::min(table.size(), kDmxTableSize);
  // Only zeros at the end are cut: 10, 0, 5, 0, 0 gives three rows, as the zero in the middle
  // holds the place of its channel.
  while (used > 0 && table[used - 1] == 0)
    --used;
  // Sized in advance so that row k is channel k; the section stays empty, as these rows lie
  // directly under the root.
  RecoveredRows out(used);
  for (std::size_t k = 0; k < used; ++k)
    readRecord(table, k, kDmxReadRows, out[k].row);
  return out;
}

} // namespace tess
