#include "compiler/table_canopen.h"

#include "compiler/array_positions.h"

namespace tess {
namespace {

const std::string kServerFile = "SDO_Server_CANopen.xml";
const std::string kClientFile = "SDO_Client_CANopen.xml";
const std::string kPdoFile = "PDO_CANopen.xml";

std::uint32_t u(long long v) { return static_cast<std::uint32_t>(v); }

void resetSlot(Bytes& b, std::size_t at) {
  fill(b, at, kCanopenRecordSize, 0);
  fill(b, at + 12, 16, 0xFF); // eight words 0xFFFF
}

void putSdo(Bytes& b, std::size_t at, const RowReader& r, bool client, bool write) {
  putU32(b, at + 0, 0);
  putU16(b, at + 4, r.field("Index", 16));
  putU8(b, at + 6, r.field("SubIndex", 8));
  putU8(b, at + 7, client ? r.field("Device_ID", 8) : 0);
  putU32(b, at + 8, client ? r.field("Poll_Time", 32) : 0);
  fill(b, at + 12, 8, 0);
  const long long nByte = r.field("NByte", 8);
  const int words = sdoAddressCount(nByte);
  putU16(b, at + 20, r.field("Address_B1", 16));
  putU16(b, at + 22, words >= 2 ? r.field("Address_B2", 16) : 0);
  putU16(b, at + 24, words >= 4 ? r.field("Address_B3", 16) : 0);
  putU16(b, at + 26, words >= 4 ? r.field("Address_B4", 16) : 0);
  putU8(b, at + 28, u(nByte));
  std::uint32_t direction = write ? 1 : 0;
  if (client && write && r.flag("On_Change")) direction = 3;
  putU8(b, at + 29, direction);
  putU16(b, at + 30, 0);
}

void putPdo(Bytes& b, std::size_t at, const RowReader& r, bool transmit) {
  putU32(b, at + 0, r.field("COB-ID", 32));
  putU32(b, at + 4, 0);
  const bool sync = transmit && r.flag("EnableSync");
  if (!transmit)
    putU32(b, at + 8, r.field("TimeOut", 32));
  else if (sync)
    putU32(b, at + 8, r.fieldOr("NumSync", 0, 32));
  else
    putU32(b, at + 8, r.field("Send_Time", 32));
  static constexpr std::string_view kAddress[] = {"Address_B1", "Address_B2", "Address_B3",
                                                  "Address_B4", "Address_B5", "Address_B6",
                                                  "Address_B7", "Address_B8"};
  const long long dimension = r.field("Dimension", 8);
  for (int k = 1; k <= 8; ++k)
    putU16(b, at + 12 + 2 * static_cast<std::size_t>(k - 1),
           dimension >= k ? r.field(kAddress[k - 1], 16) : 0);
  putU8(b, at + 28, u(dimension));
  std::uint32_t flags = 0;
  if (transmit) {
    flags = r.flag("On_Change") ? 3 : 1;
    if (sync) flags = 9;
  }
  if (r.flag("ADD_ID")) flags |= 0x04;
  putU8(b, at + 29, flags);
  putU16(b, at + 30, 0);
}

} // namespace

CanopenTables buildCanopenTables(const ListDocument* sdoServer, const ListDocument* sdoClient,
                                 const ListDocument* pdo) {
  CanopenTables t;
  t.bytes.assign(kCanopenTableSize, 0);
  struct Source {
    const ListDocument* file;
    const std::string* name;
    const char* section;
    int kind; // 0 server SDO, 1 client SDO, 2 receive PDO, 3 transmit PDO
    bool write;
  };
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
      throw TableError(*src.name + ": more than " + std::to_string(kCanopenSlots[s]) + " rows in " +
                       section + " do not fit the device's table");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader r(*src.name, section, static_cast<int>(i + 1), rows[i]);
      const std::size_t at = base + i * kCanopenRecordSize;
      if (src.kind <= 1)
        putSdo(t.bytes, at, r, src.kind == 1, src.write);
      else
        putPdo(t.bytes, at, r, src.kind == 3);
    }
    t.counts[s] = static_cast<int>(rows.size());
    for (ParamBlock block : {ParamBlock::Main, ParamBlock::K64})
      t.patches.push_back({block,
                           172 + 4 * s,
                           4,
                           static_cast<std::uint32_t>(rows.size()),
                           {},
                           "number of entries in " + *src.name + " " + section});
    base += kCanopenSlots[s] * kCanopenRecordSize;
  }
  return t;
}

NodeList buildNodeList(const ListDocument* nodeGuard, const ListDocument* restart) {
  NodeList n;
  const std::string file = "NodeGuard.xml";
  const auto rows = sectionRows(nodeGuard, "");
  if (rows.size() > 128)
    throw TableError(file + ": more than 128 guarded nodes do not fit the device's table");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowReader r(file, "", static_cast<int>(i + 1), rows[i]);
    putU16(n.bytes, 4 * i + 0, r.fieldOr("GuardTime", 0, 16));
    putU8(n.bytes, 4 * i + 2, r.fieldOr("NodeID", 0, 8));
    putU8(n.bytes, 4 * i + 3, r.fieldOr("LifeTimeFactor", 0, 8));
  }
  n.count = static_cast<int>(rows.size());

  // Row k of the restart list is node k: bit (k mod 8) of byte (k div 8).
  Bytes mask(16, 0);
  const auto restartRows = sectionRows(restart, "");
  for (std::size_t i = 0; i < restartRows.size() && i < 127; ++i) {
    const RowReader r("ReStart_CANopen.xml", "", static_cast<int>(i + 1), restartRows[i]);
    const std::size_t node = i + 1;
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

} // namespace tess
