// J1939 and NMEA 2000 parameter-group tables: 512 receive then 512 transmit slots, with the
// running sums that become the data sizes.

#include "compiler/compile_state.h"

namespace tess {

namespace {

constexpr ParamRecord M = ParamRecord::Main;
constexpr ParamRecord K = ParamRecord::K64;
constexpr std::size_t kDirectionSlots = 512;

} // namespace

// Fills the receive half and then the transmit half of s.pgn, one 32-byte area of fields per list
// row, and afterwards stores sizes and counts in both parameter records. J1939 and NMEA 2000 share
// the path; j1939 picks the file names, the identifier parts and the flag layout.
void readPgnTables(CompileState& s, bool j1939) {
  TableImage& t = s.pgn;
  const std::string noSection;
  // The switch is bit 0 of the main record's field at 152, so the parameter rows must have filled
  // that record before this runs.
  const bool peerToPeer = (getU32(s.params.main, 152) & 1) != 0;
  const long long timeout = s.parGen.integer(j1939 ? "J1939_TIMEOUT" : "NMEA2000_TIMEOUT", 0);

  const char* recFile = j1939 ? "J1939_Rec_Frames.xml" : "NMEA_Rec_Frames.xml";
  const ListFile rec = readCompilerList(s.folder, recFile, {});
  const auto& recRows = sectionRows(rec, noSection);
  // Checked before a receive slot is written: row 512 would otherwise land in the first transmit
  // slot.
  if (recRows.size() > kDirectionSlots)
    throw CompileError(std::string(recFile) + " has more than 512 groups.");
  long long inSum = 0;
  for (std::size_t i = 0; i < recRows.size(); ++i) {
    const RowReader row(recFile, noSection, i, recRows[i]);
    const std::uint64_t dp = static_cast<std::uint64_t>(row.withDefault("DP", 0));
    const std::uint64_t pgn = static_cast<std::uint64_t>(row.withDefault("PGN", 0));
    const std::uint64_t sa = peerToPeer ? 0 : static_cast<std::uint64_t>(row.withDefault("SA", 0));
    // With J1939, DP 1, PGN 0xFEF1 and SA 0x21 give 0x01FEF121. For NMEA 2000 the DP column is not
    // added in.
    const std::uint64_t id = (j1939 ? (dp << 24) : 0) + (pgn << 8) + sa;
    s.put(t, i, 0, 4, id, row, j1939 ? "DP, PGN, SA (SA 0 with peer to peer)" : "PGN, SA (SA 0 with peer to peer)");
    s.put(t, i, 4, 4, 0, "0");
    // The time-out is one value for the whole table, repeated in each row marked Delete. When no
    // row is marked, the table does not hold it at all, which is why recovery may find none.
    s.put(t, i, 8, 4, row.exactY("Delete") ? static_cast<std::uint64_t>(timeout) : 0, row,
          j1939 ? "Delete, ParGen.xml J1939_TIMEOUT" : "Delete, ParGen.xml NMEA2000_TIMEOUT");
    const bool tp = row.exactY("TP");
    const bool fp = !j1939 && row.exactY("FP");
    long long start = 0;
    long long count = 8;
    // With TP or FP a missing TP_NByte counts as 0 bytes. Without them both columns must be
    // integers to be used; if only one is, the pair falls back to start 0 and 8 bytes.
    if (tp || fp) {
      start = row.withDefault("TP_Start", 0);
      count = row.withDefault("TP_NByte", 0);
    } else if (row.hasInteger("TP_Start") && row.hasInteger("TP_NByte")) {
      start = row.withDefault("TP_Start", 0);
      count = row.withDefault("TP_NByte", 0);
    }
    // Written before this row's own count is added: rows of 8, 20 and 8 bytes start at 0, 8 and
    // 28.
    s.put(t, i, 12, 2, static_cast<std::uint64_t>(inSum), "start in the input area (running sum)");
    s.put(t, i, 14, 2, static_cast<std::uint64_t>(start), row, "TP_Start");
    s.put(t, i, 16, 2, static_cast<std::uint64_t>(count), row, "TP_NByte");
    inSum += count;
    if (j1939) {
      s.put(t, i, 20, 4, static_cast<std::uint64_t>(row.withDefault("OnReq_Time", 0)), row, "OnReq_Time");
      s.put(t, i, 28, 2, tp ? 1 : 0, row, "TP");
      s.put(t, i, 30, 1, row.flag("OnRequest") ? 0x80 : 0, row, "OnRequest");
    } else {
      s.put(t, i, 30, 1, (tp ? 2u : 0u) | (fp ? 4u : 0u), row, "TP, FP");
    }
  }

  const char* sendFile = j1939 ? "J1939_Send_Frames.xml" : "NMEA_Send_Frames.xml";
  const ListFile send = readCompilerList(s.folder, sendFile, {});
  const auto& sendRows = sectionRows(send, noSection);
  if (sendRows.size() > kDirectionSlots)
    throw CompileError(std::string(sendFile) + " has more than 512 groups.");
  long long outSum = 0;
  for (std::size_t i = 0; i < sendRows.size(); ++i) {
    const RowReader row(sendFile, noSection, i, sendRows[i]);
    // Transmit rows start at slot 512 however few receive rows there are.
    const std::size_t slot = kDirectionSlots + i;
    const auto priority = static_cast<std::uint64_t>(row.required("Priority"));
    const auto dp = j1939 ? static_cast<std::uint64_t>(row.required("DP")) : 0;
    const auto pgn = static_cast<std::uint64_t>(row.required("PGN"));
    const auto sa = static_cast<std::uint64_t>(row.required("SA"));
    // Priority 6, DP 0, PGN 0xFEF1 and SA 0x21 give 0x18FEF121.
    s.put(t, slot, 0, 4, (priority << 26) + (dp << 24) + (pgn << 8) + sa, row,
          j1939 ? "Priority, DP, PGN, SA" : "Priority, PGN, SA");
    std::uint64_t flags = 1;
    std::uint64_t period = 0;
    // A T_Type column overrides the three On_ switches and allows one trigger only; text other
    // than "ON DATA CHANGE" means the timer. Without it the switches combine: request and timer
    // together give 1 | 0x40 | 0x10 = 0x51.
    if (row.has("T_Type")) {
      if (row.upper("T_Type") == "ON DATA CHANGE") {
        flags |= 0x20;
      } else {
        flags |= 0x10;
        period = static_cast<std::uint64_t>(row.withDefault("SendTimer", 0));
      }
    } else {
      if (row.flag("On_Request")) flags |= 0x40;
      if (row.flag("On_Data_Change")) flags |= 0x20;
      if (row.flag("On_Timer")) {
        flags |= 0x10;
        period = static_cast<std::uint64_t>(row.withDefault("SendTimer", 0));
      }
    }
    const long long count = row.withDefault("TP_NByte", 8);
    if (!j1939) {
      const bool fp = row.exactY("FP");
      if (fp) flags |= 4;
      if (fp ? count > 233 : count >= 9) flags |= 2;
    }
    s.put(t, slot, 4, 4, period, row, "SendTimer (sent on timer)");
    s.put(t, slot, 12, 2, static_cast<std::uint64_t>(outSum), "start in the output area (running sum)");
    s.put(t, slot, 16, 2, static_cast<std::uint64_t>(count), row, "TP_NByte");
    // J1939 derives transport from the size alone: 8 bytes store 0, 9 bytes store 1.
    if (j1939) s.put(t, slot, 28, 2, count >= 9 ? 1 : 0, row, "TP_NByte 9 or more (transport)");
    s.put(t, slot, 30, 1, flags, row,
          row.has("T_Type") ? "T_Type" : (j1939 ? "On_Request, On_Data_Change, On_Timer"
                                                : "On_Request, On_Data_Change, On_Timer, FP, TP_NByte"));
    outSum += count;
  }
  // A count of filled slots, not the end of the table: 3 receive and 2 transmit rows give 5,
  // though the last one sits in slot 513.
  t.used = recRows.size() + sendRows.size();

  // The sums are the data sizes (1 when 0, except in variant 32).
  const bool keepZero = s.variant == 32;
  const auto in = static_cast<std::uint64_t>(inSum == 0 && !keepZero ? 1 : inSum);
  const auto out = static_cast<std::uint64_t>(outSum == 0 && !keepZero ? 1 : outSum);
  s.params.put(M, 116, 4, in, "input data size: sum of the receive groups' bytes");
  s.params.put(M, 120, 4, out, "output data size: sum of the transmit groups' bytes");
  // The slots carry no end mark, so recovery takes the number of rows from these two counts in the
  // main record.
  s.params.put(M, 144, 4, recRows.size(), "number of receive groups");
  s.params.put(M, 148, 4, sendRows.size(), "number of transmit groups");
  s.params.put(K, 116, 4, in, "input data size: sum of the receive groups' bytes");
  s.params.put(K, 120, 4, out, "output data size: sum of the transmit groups' bytes");
  s.params.put(K, 144, 4, recRows.size(), "number of receive groups");
  s.params.put(K, 148, 4, sendRows.size(), "number of transmit groups");
}

} // namespace tess
