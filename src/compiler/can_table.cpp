// CAN frame table: receive frames, then send frames, 32 bytes each, with the byte positions of
// the info files matched to the frames by row.

#include "compiler/compile_state.h"

namespace tess {

namespace {

constexpr const char* kTableName = "CAN frame table";

void readFrames(CompileState& s, ProjectFile source, const std::string& section, bool send) {
  const std::string fileName = projectFileName(source);
  const ListDocument& file = compilerList(s.config, source);
  const auto rows = sectionRows(&file, section);
  TableImage& t = s.canFrames;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowReader row(fileName, section, static_cast<int>(i + 1), rows[i]);
    const RowRef ref{fileName, section, static_cast<int>(i + 1)};
    const std::size_t slot = t.used;
    t.slotOffset(slot, kTableName);
    std::uint64_t cobId = row.field("Cob_Id", 31);
    if (row.is("Type", "2.0B (29 BITS)")) cobId |= 0x80000000u;
    s.put(t, slot, 0, 4, cobId, ref, "Cob_Id, Type");
    if (send) {
      const std::uint32_t timer = row.field("Timer_Send", 32);
      const bool onChange = row.is("Send_Type", "ON DATA CHANGE");
      s.put(t, slot, 4, 4, onChange ? 0 : timer, ref, "Timer_Send, Send_Type");
      s.put(t, slot, 13, 1, row.flag("RTR") ? 0x11 : 0x01, ref, "RTR (bit 4), bit 0 always");
    } else {
      s.put(t, slot, 8, 4, row.field("TimeOut", 32), ref, "TimeOut");
    }
    s.put(t, slot, 14, 1, row.field("Dimension", 8), ref, "Dimension");
    ++t.used;
  }
}

// A byte position: -1 ("none") is stored as 0xFFFF; anything else must fit the 16-bit field.
std::uint32_t bytePosition(const RowReader& row, std::string_view name) {
  const long long v = row.required(name);
  return v == -1 ? 0xFFFF : row.inField(name, v, 16);
}

// Info row k belongs to frame k of its own list (slot first + k).
void readPositions(CompileState& s, ProjectFile source, std::size_t first, std::size_t frames) {
  const std::string fileName = projectFileName(source);
  const ListDocument& file = compilerList(s.config, source);
  static const std::string noSection;
  const auto rows = sectionRows(&file, noSection);
  TableImage& t = s.canFrames;
  static constexpr std::string_view kB[] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
  for (std::size_t k = 0; k < rows.size() && k < frames; ++k) {
    const RowReader row(fileName, noSection, static_cast<int>(k + 1), rows[k]);
    const RowRef ref{fileName, noSection, static_cast<int>(k + 1)};
    const std::size_t slot = first + k;
    const std::uint32_t dimension = t.bytes[t.slotOffset(slot, kTableName) + 14];
    for (std::uint32_t b = 0; b < 8 && b < dimension; ++b)
      s.put(t, slot, 16 + 2 * b, 2, bytePosition(row, kB[b]), ref, kB[b].data());
  }
}

} // namespace

void readCanFrames(CompileState& s) {
  static const std::string recSection = "Receive_Frames", sendSection = "Send_Frames";
  readFrames(s, ProjectFile::CanRecFrames, recSection, false);
  const std::size_t receive = s.canFrames.used;
  readFrames(s, ProjectFile::CanSendFrames, sendSection, true);
  const std::size_t sent = s.canFrames.used - receive;
  readPositions(s, ProjectFile::CanRecInfo, 0, receive);
  readPositions(s, ProjectFile::CanSendInfo, receive, sent);
  s.params.put(ParamRecord::Main, 112, 4, s.canFrames.used, "number of CAN frame records");
  s.params.put(ParamRecord::K64, 112, 4, s.canFrames.used, "number of CAN frame records");
}

} // namespace tess
