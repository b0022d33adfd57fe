/*
 * Turns CANopen SDO, PDO and guarded-node rows into fixed-size bank records, and turns such
 * records back into rows. Each field table ties an offset and width to a getter and, for stored
 * fields, a decoder, so the build and recover functions share one layout. The SDO/PDO table has
 * six consecutive sections in a fixed order: server read, server write, client read, client write,
 * receive PDO, transmit PDO. A record does not say which section it belongs to; its position does.
 * The number of used slots travels separately, as patches when building and as an argument when
 * recovering, so both directions must agree on section order and slot counts.
 */
#include "compiler/table_canopen.h"

#include "compiler/array_positions.h"
#include "compiler/messages.h"

namespace tess {
namespace {

// Row readers, error messages and patch descriptions all take the file name from these three. They
// live at file scope because buildCanopenTables keeps pointers to them.
const std::string kServerFile = projectFileName(ProjectFile::SdoServer);
const std::string kClientFile = projectFileName(ProjectFile::SdoClient);
const std::string kPdoFile = projectFileName(ProjectFile::Pdo);

// Gives a slot its unused pattern: zeros, with bytes 12 to 27 at 0xFF. Slots without a row keep
// it, while a used record has 0 written in the address words its count leaves out.
void resetSlot(Bytes& b, std::size_t at) {
  fill(b, at, kCanopenRecordSize, 0);
  fill(b, at + 12, 16, 0xFF); // eight words 0xFFFF
}

// An SDO or PDO row as its record stores it.
struct CanopenEntry {
  // Borrowed: the entry is a temporary built for one writeRecord call, and the reader must outlive
  // that call.
  const RowReader* row;
  bool client = false; // SDO: a client entry
  bool write = false;  // SDO: the write section; PDO: a transmit PDO
  bool pdo = false;
};

// NByte or Dimension: read (and refused) by its own row before the addresses it counts.
long long count(const CanopenEntry& e) { return e.row->field(e.pdo ? "Dimension" : "NByte", 8); }

// k counts from 1, as in the attribute names, and must stay within 1 to 8 because it is not
// checked before indexing. Callers compare k with the row's count first, so an address beyond the
// count is not read from the row at all.
std::uint64_t address(const CanopenEntry& e, int k) {
  static constexpr std::string_view kAddress[] = {"Address_B1", "Address_B2", "Address_B3",
                                                  "Address_B4", "Address_B5", "Address_B6",
                                                  "Address_B7", "Address_B8"};
  return e.row->field(kAddress[k - 1], 16);
}

// Decoder for a plain number, written back as decimal text. The attribute name is pasted into a
// lambda without captures, since a decoder in these constexpr tables receives only the value, the
// text and the row to fill.
#define TESS_NUMBER(attr)                                                                          \
  [](std::uint64_t v, std::string_view, ListRow& o) { o.set(attr, std::to_string(v)); }

// NByte is 1, 2 or 4: the third and fourth words come together. Rows run in reading order.
constexpr FieldRow<CanopenEntry> kSdoRows[] = {
    reservedRow<CanopenEntry>(0, 4),
    decodedBy(numberRow<CanopenEntry>(
                  4, 2, "Index",
                  [](const CanopenEntry& e) -> std::uint64_t { return e.row->field("Index", 16); }),
              TESS_NUMBER("Index")),
    decodedBy(numberRow<CanopenEntry>(6, 1, "SubIndex",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        return e.row->field("SubIndex", 8);
                                      }),
              TESS_NUMBER("SubIndex")),
    decodedBy(numberRow<CanopenEntry>(7, 1, "Device_ID (client)",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        // Server entries store 0 here and in Poll_Time without
                                        // looking at the field. Both decoders run on the shared
                                        // layout, so a recovered server row carries the two
                                        // attributes as "0".
                                        return e.client ? e.row->field("Device_ID", 8) : 0;
                                      }),
              TESS_NUMBER("Device_ID")),
    decodedBy(numberRow<CanopenEntry>(8, 4, "Poll_Time (client)",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        return e.client ? e.row->field("Poll_Time", 32) : 0;
                                      }),
              TESS_NUMBER("Poll_Time")),
    reservedRow<CanopenEntry>(12, 8),
    decodedBy(numberRow<CanopenEntry>(28, 1, "NByte",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        return static_cast<std::uint64_t>(count(e));
                                      }),
              TESS_NUMBER("NByte")),
    decodedBy(numberRow<CanopenEntry>(
                  20, 2, "Address_B1",
                  [](const CanopenEntry& e) -> std::uint64_t { return address(e, 1); }),
              TESS_NUMBER("Address_B1")),
    decodedBy(numberRow<CanopenEntry>(22, 2, "Address_B2 (NByte 2 or 4)",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        // The count decides which words are read: with a count of
                                        // 2, Address_B1 and Address_B2 come from the row and the
                                        // words at 24 and 26 are written as 0. The third and
                                        // fourth both test for 4, so neither is used without the
                                        // other.
                                        return sdoAddressCount(count(e)) >= 2 ? address(e, 2) : 0;
                                      }),
              TESS_NUMBER("Address_B2")),
    decodedBy(numberRow<CanopenEntry>(24, 2, "Address_B3 (NByte 4)",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        return sdoAddressCount(count(e)) >= 4 ? address(e, 3) : 0;
                                      }),
              TESS_NUMBER("Address_B3")),
    decodedBy(numberRow<CanopenEntry>(26, 2, "Address_B4 (NByte 4)",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        return sdoAddressCount(count(e)) >= 4 ? address(e, 4) : 0;
                                      }),
              TESS_NUMBER("Address_B4")),
    decodedBy(
        numberRow<CanopenEntry>(29, 1, "direction, On_Change",
                                [](const CanopenEntry& e) -> std::uint64_t {
                                  // Three values are possible: 0 for a read entry, 1 for a write
                                  // entry, 3 for a client write with On_Change. On_Change is not
                                  // consulted for server or read entries. The decoder therefore
                                  // tests only for 3; the direction comes back through the section
                                  // name.
                                  if (e.client && e.write && e.row->flag("On_Change")) return 3;
                                  return e.write ? 1 : 0;
                                }),
        [](std::uint64_t v, std::string_view, ListRow& o) { o.set("On_Change", yesNo(v == 3)); }),
    reservedRow<CanopenEntry>(30, 2),
};

// The period field holds whichever of the three the row's kind reads; all three come back.
void decodePdoTime(std::uint64_t v, std::string_view, ListRow& o) {
  // The value alone cannot tell which attribute it came from, so 500 comes back as TimeOut,
  // Send_Time and NumSync alike. On recompiling, the getter picks the one its section and
  // EnableSync call for, which gives the same number again.
  o.set("TimeOut", std::to_string(v));
  o.set("Send_Time", std::to_string(v));
  o.set("NumSync", std::to_string(v));
}
void decodePdoFlags(std::uint64_t v, std::string_view, ListRow& o) {
  // ADD_ID is bit 2 and may accompany any mode, so it is masked off before the comparison. For
  // example 13 becomes 9, giving EnableSync yes, On_Change no, ADD_ID yes.
  o.set("EnableSync", yesNo((v & ~std::uint64_t{4}) == 9));
  o.set("On_Change", yesNo((v & ~std::uint64_t{4}) == 3));
  o.set("ADD_ID", yesNo(v & 4));
}

// K is a template parameter so that each address gets its own plain function taking only the
// entry, which is the form the table needs. With Dimension 3, K from 1 to 3 reads the row and K
// from 4 to 8 yields 0.
template <int K> std::uint64_t pdoAddress(const CanopenEntry& e) {
  return count(e) >= K ? address(e, K) : 0;
}

// The eight addresses fill bytes 12 to 27, two bytes each, so address K sits at 12 + 2 * (K - 1).
// Dimension is at 28 but listed ahead of them, because every address getter depends on it.
constexpr FieldRow<CanopenEntry> kPdoRows[] = {
    decodedBy(numberRow<CanopenEntry>(0, 4, "COB-ID",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        return e.row->field("COB-ID", 32);
                                      }),
              TESS_NUMBER("COB-ID")),
    reservedRow<CanopenEntry>(4, 4),
    decodedBy(numberRow<CanopenEntry>(8, 4, "TimeOut, or Send_Time, or NumSync with EnableSync",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        // A receive PDO takes TimeOut whatever its other
                                        // attributes say. For a transmit PDO EnableSync chooses
                                        // between NumSync, which may be absent and then counts as
                                        // 0, and Send_Time.
                                        if (!e.write) return e.row->field("TimeOut", 32);
                                        if (e.row->flag("EnableSync"))
                                          return e.row->fieldOr("NumSync", 0, 32);
                                        return e.row->field("Send_Time", 32);
                                      }),
              decodePdoTime),
    decodedBy(numberRow<CanopenEntry>(28, 1, "Dimension",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        return static_cast<std::uint64_t>(count(e));
                                      }),
              TESS_NUMBER("Dimension")),
    decodedBy(numberRow<CanopenEntry>(12, 2, "Address_B1", pdoAddress<1>),
              TESS_NUMBER("Address_B1")),
    decodedBy(numberRow<CanopenEntry>(14, 2, "Address_B2", pdoAddress<2>),
              TESS_NUMBER("Address_B2")),
    decodedBy(numberRow<CanopenEntry>(16, 2, "Address_B3", pdoAddress<3>),
              TESS_NUMBER("Address_B3")),
    decodedBy(numberRow<CanopenEntry>(18, 2, "Address_B4", pdoAddress<4>),
              TESS_NUMBER("Address_B4")),
    decodedBy(numberRow<CanopenEntry>(20, 2, "Address_B5", pdoAddress<5>),
              TESS_NUMBER("Address_B5")),
    decodedBy(numberRow<CanopenEntry>(22, 2, "Address_B6", pdoAddress<6>),
              TESS_NUMBER("Address_B6")),
    decodedBy(numberRow<CanopenEntry>(24, 2, "Address_B7", pdoAddress<7>),
              TESS_NUMBER("Address_B7")),
    decodedBy(numberRow<CanopenEntry>(26, 2, "Address_B8", pdoAddress<8>),
              TESS_NUMBER("Address_B8")),
    decodedBy(numberRow<CanopenEntry>(29, 1, "On_Change, EnableSync, ADD_ID",
                                      [](const CanopenEntry& e) -> std::uint64_t {
                                        std::uint64_t flags = 0;
                                        if (e.write) {
                                          flags = e.row->flag("On_Change") ? 3 : 1;
                                          // Assigned rather than combined: EnableSync replaces the
                                          // On_Change value, so a row with both stores 9 and reads
                                          // back with On_Change off. ADD_ID must be added after
                                          // this line or the assignment would erase it.
                                          if (e.row->flag("EnableSync")) flags = 9;
                                        }
                                        if (e.row->flag("ADD_ID")) flags |= 0x04;
                                        return flags;
                                      }),
              decodePdoFlags),
    reservedRow<CanopenEntry>(30, 2),
};

// Two bytes and two single bytes make a 4-byte record, the stride that buildNodeList and
// recoverNodeGuard both use as 4 * i. A field added here means changing both. Absent attributes
// are stored as 0.
constexpr FieldRow<RowReader> kNodeRows[] = {
    decodedBy(numberRow<RowReader>(0, 2, "GuardTime",
                                   [](const RowReader& r) -> std::uint64_t {
                                     return r.fieldOr("GuardTime", 0, 16);
                                   }),
              TESS_NUMBER("GuardTime")),
    decodedBy(numberRow<RowReader>(
                  2, 1, "NodeID",
                  [](const RowReader& r) -> std::uint64_t { return r.fieldOr("NodeID", 0, 8); }),
              TESS_NUMBER("NodeID")),
    decodedBy(numberRow<RowReader>(3, 1, "LifeTimeFactor",
                                   [](const RowReader& r) -> std::uint64_t {
                                     return r.fieldOr("LifeTimeFactor", 0, 8);
                                   }),
              TESS_NUMBER("LifeTimeFactor")),
};

#undef TESS_NUMBER

// Section names for recovery, indexed like the sources array in buildCanopenTables and like
// kCanopenSlots. SDO_Read and SDO_Write appear twice because the server and client files use the
// same names; the index tells them apart.
const char* const kSections[6] = {"SDO_Read",  "SDO_Write",   "SDO_Read",
                                  "SDO_Write", "Receive_PDO", "Transmit_PDO"};

} // namespace

// Fills the whole table and records how many entries each section holds. Rows are packed from the
// start of their section in file order. A section with more rows than slots throws TableError, so
// no partial table is returned.
CanopenTables buildCanopenTables(const ListDocument* sdoServer, const ListDocument* sdoClient,
                                 const ListDocument* pdo, bool trace) {
  CanopenTables t;
  t.bytes.assign(kCanopenTableSize, 0);
  struct Source {
    const ListDocument* file;
    const std::string* name;
    const char* section;
    int kind; // 0 server SDO, 1 client SDO, 2 receive PDO, 3 transmit PDO
    bool write;
  };
  // The order here is the order in the bank. It also fixes the meaning of counts[s] and the patch
  // offset 172 + 4 * s, so reordering it changes all three and must be matched in
  // recoverCanopenTables.
  const Source sources[6] = {{sdoServer, &kServerFile, "SDO_Read", 0, false},
                             {sdoServer, &kServerFile, "SDO_Write", 0, true},
                             {sdoClient, &kClientFile, "SDO_Read", 1, false},
                             {sdoClient, &kClientFile, "SDO_Write", 1, true},
                             {pdo, &kPdoFile, "Receive_PDO", 2, false},
                             {pdo, &kPdoFile, "Transmit_PDO", 3, true}};
  std::size_t base = 0;
  for (std::size_t s = 0; s < 6; ++s) {
    const Source& src = sources[s];
    for (std::size_t slot = 0; slot < kCanopenSlots[s]; ++slot)
      resetSlot(t.bytes, base + slot * kCanopenRecordSize);
    const std::string section = src.section;
    const auto rows = sectionRows(src.file, section);
    if (rows.size() > kCanopenSlots[s])
      throw TableError(msg::tableOverflow(*src.name, kCanopenSlots[s], "rows in " + section));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(*src.name, section, static_cast<int>(i + 1), rows[i]);
      const std::size_t at = base + i * kCanopenRecordSize;
      // The record number passed on counts slots across the whole table, not within the section:
      // the first client row is numbered after all the server slots, used or not.
      const NoteSink sink = rowSink(trace ? &t.notes : nullptr, r, at / kCanopenRecordSize);
      if (src.kind <= 1) {
        writeRecord(t.bytes, at, kSdoRows, CanopenEntry{&r, src.kind == 1, src.write, false}, sink);
      } else {
        writeRecord(t.bytes, at, kPdoRows, CanopenEntry{&r, false, src.kind == 3, true}, sink);
      }
    }
    t.counts[s] = static_cast<int>(rows.size());
    // Both parameter blocks take the count at the same offset, from 172 for the first section to
    // 192 for the sixth. It is patched even when it is 0, since unused slots are not otherwise
    // marked as ending the list.
    for (ParamBlock block : {ParamBlock::Main, ParamBlock::K64})
      t.patches.push_back({block,
                           172 + 4 * s,
                           4,
                           static_cast<std::uint32_t>(rows.size()),
                           {},
                           "number of entries in " + *src.name + " " + section});
    // Advances by the section's full capacity, not by the rows used, so each section starts at the
    // same place whatever the configuration contains.
    base += kCanopenSlots[s] * kCanopenRecordSize;
  }
  return t;
}

// Builds the guarded-node records and the patches that go with them: count, restart mask and list
// address. Unlike the SDO and PDO counts, these sit at different offsets in the two parameter
// blocks. More than 128 guarded nodes throws TableError.
NodeList buildNodeList(const ListDocument* nodeGuard, const ListDocument* restart, bool trace) {
  NodeList n;
  const std::string file = "NodeGuard.xml";
  const auto rows = sectionRows(nodeGuard, "");
  if (rows.size() > 128) throw TableError(msg::tableOverflow(file, 128, "guarded nodes"));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowReader r(file, "", static_cast<int>(i + 1), rows[i]);
    writeRecord(n.bytes, 4 * i, kNodeRows, r, rowSink(trace ? &n.notes : nullptr, r, i));
  }
  n.count = static_cast<int>(rows.size());

  // Row k of the restart list is node k: bit (k mod 8) of byte (k div 8).
  Bytes mask(16, 0);
  const auto restartRows = sectionRows(restart, "");
  // Rows after the 127th are ignored without an error, which also keeps node / 8 at 15 or less,
  // inside the 16-byte mask.
  for (std::size_t i = 0; i < restartRows.size() && i < 127; ++i) {
    const RowReader r("ReStart_CANopen.xml", "", static_cast<int>(i + 1), restartRows[i]);
    const std::size_t node = i + 1;
    // The tenth row is node 10: byte 1, bit 2, so 0x04 is set in mask[1]. Bit 0 of byte 0 would be
    // node 0 and is never set.
    if (r.flag("Enable_ReStart")) mask[node / 8] |= static_cast<std::uint8_t>(1u << (node % 8));
  }
  const auto count = static_cast<std::uint32_t>(n.count);
  n.patches = {
      {ParamBlock::Main, 556, 4, count, {}, "number of guarded nodes"},
      {ParamBlock::K64, 1740, 4, count, {}, "number of guarded nodes"},
      {ParamBlock::Main, 540, 16, 0, mask, "restart mask from ReStart_CANopen.xml"},
      {ParamBlock::K64, 1724, 16, 0, mask, "restart mask from ReStart_CANopen.xml"},
      {ParamBlock::Main, 560, 4, 0x68800, {}, "device address of the node list"},
      {ParamBlock::K64, 1744, 4, 0x8E000, {}, "K64 address of the node list"},
  };
  return n;
}

// Inverse of buildCanopenTables. The counts must come from the caller, in the same section order.
// Read and write rows of one file land in the same list, read rows first, each labelled with its
// section.
RecoveredCanopenTables recoverCanopenTables(std::span<const std::uint8_t> table,
                                            const std::array<std::size_t, 6>& counts) {
  RecoveredCanopenTables out;
  RecoveredRows* files[6] = {&out.server, &out.server, &out.client,
                             &out.client, &out.pdo,    &out.pdo};
  std::size_t base = 0;
  for (std::size_t s = 0; s < 6; ++s) {
    // A count above the section's capacity is cut down to it; otherwise records of the next
    // section would be decoded under this section's name and layout.
    for (std::size_t i = 0; i < std::min(counts[s], kCanopenSlots[s]); ++i) {
      const std::size_t at = base + i * kCanopenRecordSize;
      // A table that ends early gives only the records wholly inside it. Later sections start
      // further on, so they yield nothing either.
      if (at + kCanopenRecordSize > table.size()) break;
      RecoveredRow r{kSections[s], {}};
      if (s < 4)
        readRecord(table, at, kSdoRows, r.row);
      else
        readRecord(table, at, kPdoRows, r.row);
      files[s]->push_back(std::move(r));
    }
    base += kCanopenSlots[s] * kCanopenRecordSize;
  }
  return out;
}

// Takes the first count records in order, at most 128, the limit buildNodeList enforces. The rows
// carry no section name, matching the empty section used when building.
RecoveredRows recoverNodeGuard(std::span<const std::uint8_t> nodes, std::size_t count) {
  RecoveredRows out;
  for (std::size_t i = 0; i < std::min<std::size_t>(count, 128); ++i) {
    RecoveredRow r;
    readRecord(nodes, 4 * i, kNodeRows, r.row);
    out.push_back(std::move(r));
  }
  return out;
}

// The position of a row is its node number, so all 127 rows are returned, including the disabled
// ones; dropping one would shift every node after it. With 0x04 in byte 1, node 10 is enabled and
// appears at out[9]. If the mask is shorter than 16 bytes, rows for nodes beyond it stay without
// the attribute.
RecoveredRows recoverRestartList(std::span<const std::uint8_t> mask) {
  RecoveredRows out(127);
  for (std::size_t node = 1; node <= 127 && node / 8 < mask.size(); ++node)
    out[node - 1].row.set("Enable_ReStart", yesNo(mask[node / 8] & (1u << (node % 8))));
  return out;
}

} // namespace tess
