// CAN frame table: receive frames, then send frames, 32 bytes each, with the byte positions of
// the info files matched to the frames by row.

#include "compiler/compile_state.h"
#include "tables/can_frames.h"

namespace tess {

namespace {

constexpr const char* kTableName = "CAN frame table";

// A frame row; send frames have a timer and the RTR byte, receive frames a time-out.
struct CanFrame {
  // Borrowed from the loop in readFrames; it has to live only as long as the writeRecord call.
  const RowReader* row;
};

// Decoder for a field stored as a plain number: it puts the decimal text back under the same
// attribute. Undefined again after the row tables.
#define TESS_NUMBER(attr)                                                                          \
  [](std::uint64_t v, std::string_view, ListRow& o) { o.set(attr, std::to_string(v)); }

// The checks take any Type but the 11-bit one as 29-bit (its identifier may lie above 0x7FF), so
// such a frame is marked 29-bit here too; an 11-bit frame with a 29-bit identifier would be wrong.
constexpr FieldRow<CanFrame> kCobId =
    decodedBy(numberRow<CanFrame>(0, 4, "Cob_Id, Type",
                                  [](const CanFrame& f) -> std::uint64_t {
                                    // Read as a 31-bit value, which leaves bit 31 free for the
                                    // type mark: a 29-bit identifier 0x18FF50E5 is stored as
                                    // 0x98FF50E5.
                                    std::uint64_t cobId = f.row->field("Cob_Id", 31);
                                    if (!f.row->is("Type", "2.0A (11 BITS)")) cobId |= 0x80000000u;
                                    return cobId;
                                  }),
              [](std::uint64_t v, std::string_view, ListRow& o) {
                // Undoes the packing: the low 31 bits are the identifier, and bit 31 alone selects
                // the type text.
                o.set("Cob_Id", std::to_string(v & 0x7FFFFFFFu));
                o.set("Type", (v & 0x80000000u) ? kCanType29 : kCanType11);
              });
// Shared by both frame kinds. Byte 14 is also read back by readPositions, so moving this field
// means changing the offset there too.
constexpr FieldRow<CanFrame> kDimension =
    decodedBy(numberRow<CanFrame>(
                  14, 1, "Dimension",
                  [](const CanFrame& f) -> std::uint64_t { return f.row->field("Dimension", 8); }),
              TESS_NUMBER("Dimension"));
constexpr FieldRow<CanFrame> kReceiveRows[] = {
    kCobId,
    decodedBy(numberRow<CanFrame>(
                  8, 4, "TimeOut",
                  [](const CanFrame& f) -> std::uint64_t { return f.row->field("TimeOut", 32); }),
              TESS_NUMBER("TimeOut")),
    kDimension,
};
constexpr FieldRow<CanFrame> kSendRows[] = {
    kCobId,
    // A period of 0 is what "On Data Change" stores, whatever the timer said.
    decodedBy(numberRow<CanFrame>(4, 4, "Timer_Send, Send_Type",
                                  [](const CanFrame& f) -> std::uint64_t {
                                    // The timer is read before Send_Type is looked at, so the
                                    // attribute goes through field() even in rows whose stored
                                    // period becomes 0.
                                    const std::uint32_t timer = f.row->field("Timer_Send", 32);
                                    return f.row->is("Send_Type", "ON DATA CHANGE") ? 0 : timer;
                                  }),
              [](std::uint64_t v, std::string_view, ListRow& o) {
                // A row saved as a timer with period 0 therefore comes back as "On Data Change";
                // the record cannot tell the two apart.
                o.set("Send_Type", v == 0 ? "On Data Change" : "On Timer");
                o.set("Timer_Send", std::to_string(v));
              }),
    decodedBy(numberRow<CanFrame>(13, 1, "RTR (bit 4), bit 0 always",
                                  [](const CanFrame& f) -> std::uint64_t {
                                    // 0x11 is bit 4 plus the constant bit 0; without RTR only 0x01
                                    // remains.
                                    return f.row->flag("RTR") ? 0x11 : 0x01;
                                  }),
              [](std::uint64_t v, std::string_view, ListRow& o) { o.set("RTR", yesNo(v & 0x10)); }),
    kDimension,
};
#undef TESS_NUMBER
// Appends the section's rows at the table's current end, so the order of the calls decides which
// frames come first. A row beyond the last slot makes slotOffset throw.
void readFrames(CompileState& s, ProjectFile source, const std::string& section, bool send) {
  const std::string fileName = projectFileName(source);
  const ListDocument& file = compilerList(s.config, source);
  const auto rows = sectionRows(&file, section);
  TableImage& t = s.canFrames;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowReader row(fileName, section, static_cast<int>(i + 1), rows[i]);
    const std::size_t slot = t.used;
    const std::size_t at = t.slotOffset(slot, kTableName);
    writeRecord(t.bytes, at,
                send ? std::span<const FieldRow<CanFrame>>(kSendRows)
                     : std::span<const FieldRow<CanFrame>>(kReceiveRows),
                CanFrame{&row}, rowSink(s.trace ? &t.notes : nullptr, row, slot));
    // Counted only once the record is written. This count also sets the length of the emitted
    // table.
    ++t.used;
  }
}

// The byte positions of a frame: -1 ("none") is stored as 0xFFFF; anything else must fit the
// 16-bit field. Positions past the frame's Dimension keep their reset value 0xFFFF.
struct FramePositions {
  const RowReader* row;
  std::uint32_t dimension;
};

// B is the zero-based byte index, so bytePosition<0> reads attribute B1. The value is kept signed
// until -1 has been told apart.
template <int B> std::uint64_t bytePosition(const FramePositions& p) {
  static constexpr std::string_view kB[] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
  const long long v = p.row->required(kB[B]);
  return v == -1 ? 0xFFFF : p.row->inField(kB[B], v, 16);
}
// With a Dimension of 3 this holds for B = 0, 1 and 2: B1 to B3 are written and B4 to B8 keep
// their reset value.
template <int B> bool inFrame(const FramePositions& p) { return B < static_cast<int>(p.dimension); }
template <int B> void decodePosition(std::uint64_t v, std::string_view, ListRow& o) {
  static constexpr const char* kB[] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
  o.set(kB[B], v == 0xFFFF ? "-1" : std::to_string(v));
}

// Byte B lies at offset 16 + 2 * B, so B8 takes bytes 30 and 31, the end of the record. The
// offset, the name and the three template indexes of a row must change together.
constexpr FieldRow<FramePositions> kPositionRows[] = {
    decodedBy(numberRow<FramePositions>(16, 2, "B1", bytePosition<0>, inFrame<0>),
              decodePosition<0>),
    decodedBy(numberRow<FramePositions>(18, 2, "B2", bytePosition<1>, inFrame<1>),
              decodePosition<1>),
    decodedBy(numberRow<FramePositions>(20, 2, "B3", bytePosition<2>, inFrame<2>),
              decodePosition<2>),
    decodedBy(numberRow<FramePositions>(22, 2, "B4", bytePosition<3>, inFrame<3>),
              decodePosition<3>),
    decodedBy(numberRow<FramePositions>(24, 2, "B5", bytePosition<4>, inFrame<4>),
              decodePosition<4>),
    decodedBy(numberRow<FramePositions>(26, 2, "B6", bytePosition<5>, inFrame<5>),
              decodePosition<5>),
    decodedBy(numberRow<FramePositions>(28, 2, "B7", bytePosition<6>, inFrame<6>),
              decodePosition<6>),
    decodedBy(numberRow<FramePositions>(30, 2, "B8", bytePosition<7>, inFrame<7>),
              decodePosition<7>),
};

// Info row k belongs to frame k of its own list (slot first + k).
void readPositions(CompileState& s, ProjectFile source, std::size_t first, std::size_t frames) {
  const std::string fileName = projectFileName(source);
  const ListDocument& file = compilerList(s.config, source);
  static const std::string noSection;
  const auto rows = sectionRows(&file, noSection);
  TableImage& t = s.canFrames;
  // Stops at the shorter list: info rows without a frame are ignored, and frames without an info
  // row keep 0xFFFF in their positions.
  for (std::size_t k = 0; k < rows.size() && k < frames; ++k) {
    const RowReader row(fileName, noSection, static_cast<int>(k + 1), rows[k]);
    const std::size_t slot = first + k;
    const std::size_t at = t.slotOffset(slot, kTableName);
    // The dimension comes from byte 14 of the record just filled by readFrames, so the frames must
    // be in the table before their positions are read.
    writeRecord(t.bytes, at, kPositionRows, FramePositions{&row, t.bytes[at + 14]},
                rowSink(s.trace ? &t.notes : nullptr, row, slot));
  }
}

} // namespace

// Reads both frame lists first, then the positions, which need the slots and dimensions of the
// frames.
void readCanFrames(CompileState& s) {
  static const std::string recSection = "Receive_Frames", sendSection = "Send_Frames";
  readFrames(s, ProjectFile::CanRecFrames, recSection, false);
  // Taken between the two calls: it is the number of receive frames and at the same time the slot
  // of the first send frame.
  const std::size_t receive = s.canFrames.used;
  readFrames(s, ProjectFile::CanSendFrames, sendSection, true);
  const std::size_t sent = s.canFrames.used - receive;
  readPositions(s, ProjectFile::CanRecInfo, 0, receive);
  readPositions(s, ProjectFile::CanSendInfo, receive, sent);
  // The total of both kinds goes to the same offset in both parameter records.
  s.params.put(ParamRecord::Main, 112, 4, s.canFrames.used, "number of CAN frame records");
  s.params.put(ParamRecord::K64, 112, 4, s.canFrames.used, "number of CAN frame records");
}

// Each record is decoded twice with the row tables used for writing, once for the frame and once
// for its positions, so the result lists run in parallel.
RecoveredCanFrames recoverCanFrames(std::span<const std::uint8_t> table, std::size_t count,
                                    std::size_t receiveCount) {
  RecoveredCanFrames out;
  // Only whole records are decoded: a table of 100 bytes yields three at most, even when count is
  // larger.
  for (std::size_t slot = 0; slot < count && (slot + 1) * 32 <= table.size(); ++slot) {
    const bool send = slot >= receiveCount;
    RecoveredRow frame{send ? "Send_Frames" : "Receive_Frames", {}};
    readRecord(table, slot * 32,
               send ? std::span<const FieldRow<CanFrame>>(kSendRows)
                    : std::span<const FieldRow<CanFrame>>(kReceiveRows),
               frame.row);
    RecoveredRow positions{"", {}};
    readRecord(table, slot * 32, kPositionRows, positions.row);
    (send ? out.send : out.receive).push_back(std::move(frame));
    (send ? out.sendInfo : out.receiveInfo).push_back(std::move(positions));
  }
  return out;
}

} // namespace tess
