#include "compiler/table_pgn.h"

#include "compiler/array_positions.h"

namespace tess {
namespace {

void putReceive(Bytes& b, std::size_t at, const RowReader& r, const PgnOptions& o,
                std::uint32_t& sum) {
  const bool j1939 = o.protocol == PgnProtocol::J1939;
  std::uint32_t id = r.fieldOr("PGN", 0, 18) << 8;
  if (!o.peerToPeer) id += r.fieldOr("SA", 0, 8);
  if (j1939) id += r.fieldOr("DP", 0, 1) << 24;
  putU32(b, at + 0, id);
  putU32(b, at + 4, 0);
  putU32(b, at + 8, r.flag("Delete") ? o.timeout : 0);
  putU16(b, at + 12, sum);
  const PgnGroupBytes group = pgnReceiveBytes(r, j1939);
  putU16(b, at + 14, group.start);
  putU16(b, at + 16, group.count);
  sum += group.count;
  if (j1939) {
    putU32(b, at + 20, r.fieldOr("OnReq_Time", 0, 32));
    putU16(b, at + 28, r.flag("TP") ? 1 : 0);
    putU8(b, at + 30, r.flag("OnRequest") ? 0x80 : 0);
  } else {
    std::uint32_t flags = 0;
    if (r.flag("TP")) flags |= 0x02;
    if (r.flag("FP")) flags |= 0x04;
    putU8(b, at + 30, flags);
  }
}

void putTransmit(Bytes& b, std::size_t at, const RowReader& r, const PgnOptions& o,
                 std::uint32_t& sum) {
  const bool j1939 = o.protocol == PgnProtocol::J1939;
  std::uint32_t id = (r.field("Priority", 3) << 26) + (r.field("PGN", 18) << 8) + r.field("SA", 8);
  if (j1939) id += r.field("DP", 1) << 24;
  putU32(b, at + 0, id);

  std::uint32_t flags = 1;
  std::uint32_t period = 0;
  if (r.has("T_Type")) {
    // Files of the older layout name one send type.
    if (r.is("T_Type", "ON DATA CHANGE")) {
      flags |= 0x20;
    } else {
      flags |= 0x10;
      period = r.fieldOr("SendTimer", 0, 32);
    }
  } else {
    if (r.flag("On_Request")) flags |= 0x40;
    if (r.flag("On_Data_Change")) flags |= 0x20;
    if (r.flag("On_Timer")) {
      flags |= 0x10;
      period = r.fieldOr("SendTimer", 0, 32);
    }
  }
  putU32(b, at + 4, period);
  putU16(b, at + 12, sum);
  putU16(b, at + 14, 0);
  const std::uint32_t count = pgnTransmitBytes(r);
  putU16(b, at + 16, count);
  sum += count;
  if (j1939) {
    putU16(b, at + 28, count >= 9 ? 1 : 0);
  } else {
    const bool fastPacket = r.flag("FP");
    if (fastPacket) flags |= 0x04;
    if (fastPacket ? count > 233 : count >= 9) flags |= 0x02;
  }
  putU8(b, at + 30, flags);
}

} // namespace

PgnTables buildPgnTables(const ListDocument* receive, const ListDocument* transmit,
                         const PgnOptions& o) {
  PgnTables t;
  t.bytes.assign(kPgnTableSize, 0);
  for (std::size_t slot = 0; slot < 2 * kPgnSlots; ++slot) {
    const std::size_t at = slot * kPgnRecordSize;
    fill(t.bytes, at, 12, 0xFF);
    if (slot >= kPgnSlots) putU8(t.bytes, at + 30, 1);
  }
  const bool j1939 = o.protocol == PgnProtocol::J1939;
  const std::string rxFile = j1939 ? "J1939_Rec_Frames.xml" : "NMEA_Rec_Frames.xml";
  const std::string txFile = j1939 ? "J1939_Send_Frames.xml" : "NMEA_Send_Frames.xml";
  const auto rx = sectionRows(receive, "");
  const auto tx = sectionRows(transmit, "");
  if (rx.size() > kPgnSlots || tx.size() > kPgnSlots)
    throw TableError((rx.size() > kPgnSlots ? rxFile : txFile) + ": more than " +
                     std::to_string(kPgnSlots) + " parameter groups do not fit the device's table");
  for (std::size_t i = 0; i < rx.size(); ++i)
    putReceive(t.bytes, i * kPgnRecordSize, RowReader(rxFile, "", static_cast<int>(i + 1), rx[i]),
               o, t.inputSize);
  for (std::size_t i = 0; i < tx.size(); ++i)
    putTransmit(t.bytes, (kPgnSlots + i) * kPgnRecordSize,
                RowReader(txFile, "", static_cast<int>(i + 1), tx[i]), o, t.outputSize);
  t.receiveCount = static_cast<int>(rx.size());
  t.transmitCount = static_cast<int>(tx.size());

  // An empty direction still announces one byte, except in the J1939 / SNMP product.
  const std::uint32_t in = (t.inputSize == 0 && o.variant != 32) ? 1 : t.inputSize;
  const std::uint32_t out = (t.outputSize == 0 && o.variant != 32) ? 1 : t.outputSize;
  for (ParamBlock block : {ParamBlock::Main, ParamBlock::K64}) {
    t.patches.push_back({block, 116, 4, in, {}, "input data size (sum of the receive groups)"});
    t.patches.push_back({block, 120, 4, out, {}, "output data size (sum of the transmit groups)"});
    t.patches.push_back({block,
                         144,
                         4,
                         static_cast<std::uint32_t>(t.receiveCount),
                         {},
                         "number of receive parameter groups"});
    t.patches.push_back({block,
                         148,
                         4,
                         static_cast<std::uint32_t>(t.transmitCount),
                         {},
                         "number of transmit parameter groups"});
  }
  return t;
}

} // namespace tess
