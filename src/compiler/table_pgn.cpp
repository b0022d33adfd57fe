/*
 * Turns J1939 or NMEA 2000 parameter-group rows into a fixed image of receive and transmit
 * records, and reads such an image back into rows. On the way in, readReceive or readTransmit
 * checks a list row and derives its values into a plain struct, and a field table then places the
 * members in the record. On the way back the same field tables run their decoders, so writer and
 * reader share one layout. Each direction keeps a running sum of its group sizes, which makes the
 * order of the rows part of the result.
 */
#include "compiler/table_pgn.h"

#include "compiler/array_positions.h"
#include "compiler/messages.h"
#include "tables/pgn_rows.h"

namespace tess {
namespace {

// A receive row as its record stores it.
struct PgnReceive {
  // sum is the total count of the rows before this one; start and count come from pgnReceiveBytes.
  // A field the protocol does not use stays 0.
  std::uint32_t id = 0, timeout = 0, start = 0, count = 0, onRequestTime = 0, sum = 0;
  std::uint32_t transportFlag = 0, flags = 0;
};

// Gives a decoder that stores the number in decimal under attr. The name is pasted into the
// lambda, which therefore needs no capture.
#define TESS_NUMBER(attr)                                                                          \
  [](std::uint64_t v, std::string_view, ListRow& o) { o.set(attr, std::to_string(v)); }

// The identifier: priority (transmit), DP (J1939), PGN and SA, added rather than or-ed, so that
// PGN bits above 16 add to DP. Bit 24 comes back as DP (the checks keep PGNs to 16 bits), bit 25
// as PGN bit 17: the same sum.
void decodeId(std::uint64_t v, std::string_view, ListRow& o) {
  // For example, 0x18FEF103 gives Priority 6, DP 0, PGN 65265 (0xFEF1) and SA 3.
  const std::uint64_t high = (v >> 24) & 3;
  o.set("Priority", std::to_string((v >> 26) & 7));
  o.set("DP", std::to_string(high & 1));
  o.set("PGN", std::to_string(((v >> 8) & 0xFFFF) | ((high & 2) << 16)));
  o.set("SA", std::to_string(v & 0xFF));
}
// The time-out is one ParGen.xml value for every row with Delete: its row keeps the number for
// recoverPgnTables to take.
void decodeTimeout(std::uint64_t v, std::string_view, ListRow& o) {
  o.set("Delete", yesNo(v != 0));
  o.set("#timeout", std::to_string(v));
}
void decodeReceiveFlags(std::uint64_t v, std::string_view, ListRow& o) {
  o.set("OnRequest", yesNo(v & 0x80));
  // J1939 records keep TP at offset 28 and leave this bit clear, so a clear bit says nothing about
  // TP; an N set here would contradict a Y read from that field.
  if (v & 0x02) o.set("TP", "Y");
  o.set("FP", yesNo(v & 0x04));
}
// Bits 0 and 1 are not decoded: readTransmit sets the first for every row and derives the second
// from the byte count and FP. A row that named its send type in T_Type comes back with these
// separate flags instead.
void decodeTransmitFlags(std::uint64_t v, std::string_view, ListRow& o) {
  o.set("On_Request", yesNo(v & 0x40));
  o.set("On_Data_Change", yesNo(v & 0x20));
  o.set("On_Timer", yesNo(v & 0x10));
  o.set("FP", yesNo(v & 0x04));
}

// The receive record; the NMEA 2000 rows leave the J1939-only fields 0.
constexpr FieldRow<PgnReceive> kReceiveRows[] = {
    decodedBy(numberRow<PgnReceive>(0, 4, "DP, PGN, SA (SA 0 with peer to peer)",
                                    [](const PgnReceive& r) -> std::uint64_t { return r.id; }),
              decodeId),
    reservedRow<PgnReceive>(4, 4),
    decodedBy(numberRow<PgnReceive>(8, 4, "Delete (time-out from ParGen.xml)",
                                    [](const PgnReceive& r) -> std::uint64_t { return r.timeout; }),
              decodeTimeout),
    numberRow<PgnReceive>(12, 2, "start in the input area (running sum)",
                          [](const PgnReceive& r) -> std::uint64_t { return r.sum; }),
    decodedBy(numberRow<PgnReceive>(14, 2, "TP_Start",
                                    [](const PgnReceive& r) -> std::uint64_t { return r.start; }),
              TESS_NUMBER("TP_Start")),
    decodedBy(numberRow<PgnReceive>(16, 2, "TP_NByte",
                                    [](const PgnReceive& r) -> std::uint64_t { return r.count; }),
              TESS_NUMBER("TP_NByte")),
    decodedBy(
        numberRow<PgnReceive>(20, 4, "OnReq_Time",
                              [](const PgnReceive& r) -> std::uint64_t { return r.onRequestTime; }),
        TESS_NUMBER("OnReq_Time")),
    decodedBy(
        numberRow<PgnReceive>(28, 2, "TP",
                              [](const PgnReceive& r) -> std::uint64_t { return r.transportFlag; }),
        [](std::uint64_t v, std::string_view, ListRow& o) { o.set("TP", yesNo(v != 0)); }),
    decodedBy(numberRow<PgnReceive>(30, 1, "OnRequest, or TP and FP",
                                    [](const PgnReceive& r) -> std::uint64_t { return r.flags; }),
              decodeReceiveFlags),
};

// The fieldOr reads take a missing or non-numeric attribute as 0, but a number outside its field
// still throws TableError.
PgnReceive readReceive(const RowReader& r, const PgnOptions& o, std::uint32_t sum) {
  const bool j1939 = o.protocol == PgnProtocol::J1939;
  PgnReceive v;
  v.id = r.fieldOr("PGN", 0, 18) << 8;
  // With peer to peer the SA attribute is not read at all, so not even a bad value in it stops the
  // compile.
  if (!o.peerToPeer) v.id += r.fieldOr("SA", 0, 8);
  if (j1939) v.id += r.fieldOr("DP", 0, 1) << 24;
  // Without Delete the time-out is 0, which decodeTimeout reads back as Delete N.
  v.timeout = r.flag("Delete") ? o.timeout : 0;
  v.sum = sum;
  // count is used twice: it is stored in the record, and buildPgnTables adds it to the start of
  // the next group.
  const PgnGroupBytes group = pgnReceiveBytes(r, j1939);
  v.start = group.start;
  v.count = group.count;
  // The protocols place TP differently: J1939 has its own field for it, NMEA 2000 a bit in the
  // flags byte. FP is read for NMEA 2000 only, the on-request attributes for J1939 only.
  if (j1939) {
    v.onRequestTime = r.fieldOr("OnReq_Time", 0, 32);
    v.transportFlag = r.flag("TP") ? 1 : 0;
    v.flags = r.flag("OnRequest") ? 0x80 : 0;
  } else {
    if (r.flag("TP")) v.flags |= 0x02;
    if (r.flag("FP")) v.flags |= 0x04;
  }
  return v;
}

// A transmit row as its record stores it.
struct PgnTransmit {
  // period stays 0 unless the group is sent on a timer; sum is the total count of the transmit
  // rows before this one.
  std::uint32_t id = 0, period = 0, sum = 0, count = 0, transportFlag = 0, flags = 0;
};

constexpr FieldRow<PgnTransmit> kTransmitRows[] = {
    decodedBy(numberRow<PgnTransmit>(0, 4, "Priority, DP, PGN, SA",
                                     [](const PgnTransmit& t) -> std::uint64_t { return t.id; }),
              decodeId),
    decodedBy(
        numberRow<PgnTransmit>(4, 4, "SendTimer (sent on timer)",
                               [](const PgnTransmit& t) -> std::uint64_t { return t.period; }),
        TESS_NUMBER("SendTimer")),
    numberRow<PgnTransmit>(12, 2, "start in the output area (running sum)",
                           [](const PgnTransmit& t) -> std::uint64_t { return t.sum; }),
    reservedRow<PgnTransmit>(14, 2),
    decodedBy(numberRow<PgnTransmit>(16, 2, "TP_NByte",
                                     [](const PgnTransmit& t) -> std::uint64_t { return t.count; }),
              TESS_NUMBER("TP_NByte")),
    numberRow<PgnTransmit>(28, 2, "TP_NByte 9 or more",
                           [](const PgnTransmit& t) -> std::uint64_t { return t.transportFlag; }),
    decodedBy(numberRow<PgnTransmit>(30, 1, "On_Request, On_Data_Change, On_Timer or T_Type, FP",
                                     [](const PgnTransmit& t) -> std::uint64_t { return t.flags; }),
              decodeTransmitFlags),
};
#undef TESS_NUMBER

PgnTransmit readTransmit(const RowReader& r, const PgnOptions& o, std::uint32_t sum) {
  const bool j1939 = o.protocol == PgnProtocol::J1939;
  PgnTransmit v;
  // Unlike the receive side, these attributes are required: a missing one stops the compile.
  // Priority 6, PGN 65265 and SA 3 give 0x18000000 + 0xFEF100 + 3 = 0x18FEF103.
  v.id = (r.field("Priority", 3) << 26) + (r.field("PGN", 18) << 8) + r.field("SA", 8);
  if (j1939) v.id += r.field("DP", 1) << 24;
  // Bit 0 is set whatever the row says; buildPgnTables puts the same bit into the transmit slots
  // no row uses.
  v.flags = 1;
  // The mere presence of T_Type selects this layout, and the three separate send flags are then
  // ignored. Any text other than ON DATA CHANGE counts as on timer.
  if (r.has("T_Type")) {
    // Files of the older layout name one send type.
    if (r.is("T_Type", "ON DATA CHANGE")) {
      v.flags |= 0x20;
    } else {
      v.flags |= 0x10;
      v.period = r.fieldOr("SendTimer", 0, 32);
    }
  } else {
    if (r.flag("On_Request")) v.flags |= 0x40;
    if (r.flag("On_Data_Change")) v.flags |= 0x20;
    // SendTimer is looked at only for a timed group, so a leftover value in another row neither
    // reaches the record nor fails the range check.
    if (r.flag("On_Timer")) {
      v.flags |= 0x10;
      v.period = r.fieldOr("SendTimer", 0, 32);
    }
  }
  v.sum = sum;
  v.count = pgnTransmitBytes(r);
  // For J1939 the mark follows from the size alone: 8 bytes, which one CAN frame holds, give 0 and
  // 9 bytes give 1.
  if (j1939) {
    v.transportFlag = v.count >= 9 ? 1 : 0;
  } else {
    const bool fastPacket = r.flag("FP");
    if (fastPacket) v.flags |= 0x04;
    if (fastPacket ? v.count > 233 : v.count >= 9) v.flags |= 0x02;
  }
  return v;
}

} // namespace

PgnTables buildPgnTables(const ListDocument* receive, const ListDocument* transmit,
                         const PgnOptions& o) {
  PgnTables t;
  t.bytes.assign(kPgnTableSize, 0);
  // All 1024 slots get their resting pattern first; the used records are written over it
  // afterwards, so this loop must stay ahead of the two row loops.
  for (std::size_t slot = 0; slot < 2 * kPgnSlots; ++slot) {
    const std::size_t at = slot * kPgnRecordSize;
    // kTransmitRows has no field for bytes 8 to 11.
    fill(t.bytes, at, 12, 0xFF);
    if (slot >= kPgnSlots) putU8(t.bytes, at + 30, 1);
  }
  const bool j1939 = o.protocol == PgnProtocol::J1939;
  const std::string rxFile = j1939 ? "J1939_Rec_Frames.xml" : "NMEA_Rec_Frames.xml";
  const std::string txFile = j1939 ? "J1939_Send_Frames.xml" : "NMEA_Send_Frames.xml";
  const auto rx = sectionRows(receive, "");
  const auto tx = sectionRows(transmit, "");
  // Checked before any record is written, since a 513th receive row would land in the first
  // transmit slot. When both lists are too long, the receive file is the one named.
  if (rx.size() > kPgnSlots || tx.size() > kPgnSlots)
    throw TableError(
        msg::tableOverflow(rx.size() > kPgnSlots ? rxFile : txFile, kPgnSlots, "parameter groups"));
  FieldNotes* notes = o.trace ? &t.notes : nullptr;
  // Each record gets the sum before its own count is added: groups of 8, 8 and 20 bytes start at
  // 0, 8 and 16 and leave inputSize at 36.
  for (std::size_t i = 0; i < rx.size(); ++i) {
    const RowReader r(rxFile, "", static_cast<int>(i + 1), rx[i]);
    const PgnReceive v = readReceive(r, o, t.inputSize);
    writeRecord(t.bytes, i * kPgnRecordSize, kReceiveRows, v, rowSink(notes, r, i));
    t.inputSize += v.count;
  }
  for (std::size_t i = 0; i < tx.size(); ++i) {
    const RowReader r(txFile, "", static_cast<int>(i + 1), tx[i]);
    const PgnTransmit v = readTransmit(r, o, t.outputSize);
    // Transmit records start at slot 512, byte 16384, however few receive rows there are.
    writeRecord(t.bytes, (kPgnSlots + i) * kPgnRecordSize, kTransmitRows, v,
                rowSink(notes, r, kPgnSlots + i));
    t.outputSize += v.count;
  }
  t.receiveCount = static_cast<int>(rx.size());
  t.transmitCount = static_cast<int>(tx.size());

  // An empty direction still announces one byte, except in the J1939 / SNMP product.
  const std::uint32_t in = (t.inputSize == 0 && o.variant != 32) ? 1 : t.inputSize;
  const std::uint32_t out = (t.outputSize == 0 && o.variant != 32) ? 1 : t.outputSize;
  // Both blocks get the same values at the same offsets. The raised sizes go only into the
  // patches; inputSize and outputSize keep the true sums.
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

// Stops early rather than reading past a short table: a record that is not wholly inside it is
// left out. The time-out stays empty when no receive record stores a nonzero one.
RecoveredPgnTables recoverPgnTables(std::span<const std::uint8_t> table, std::size_t receiveCount,
                                    std::size_t transmitCount) {
  RecoveredPgnTables out;
  receiveCount = std::min(receiveCount, kPgnSlots);
  transmitCount = std::min(transmitCount, kPgnSlots);
  for (std::size_t i = 0; i < receiveCount && (i + 1) * kPgnRecordSize <= table.size(); ++i) {
    RecoveredRow r;
    readRecord(table, i * kPgnRecordSize, kReceiveRows, r.row);
    // Every row with Delete stores the same time-out; the first one names it.
    if (const std::string* t = r.row.find("#timeout"); t && *t != "0" && !out.timeout)
      out.timeout = static_cast<std::uint32_t>(std::stoul(*t));
    // The helper attribute must go before the row is handed out, as it is not an attribute of the
    // list file.
    std::erase_if(r.row.attributes, [](const auto& a) { return a.first == "#timeout"; });
    out.receive.push_back(std::move(r));
  }
  for (std::size_t i = 0; i < transmitCount; ++i) {
    const std::size_t at = (kPgnSlots + i) * kPgnRecordSize;
    if (at + kPgnRecordSize > table.size()) break;
    RecoveredRow r;
    readRecord(table, at, kTransmitRows, r.row);
    out.transmit.push_back(std::move(r));
  }
  return out;
}

} // namespace tess
