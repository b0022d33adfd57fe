/*
 * Loads, checks and saves the data array position that each byte of a CAN frame maps to, with -1
 * for none. Both loadCanInfo overloads end in matchInfo, which takes the frame list first, then
 * asks for that many mapping rows and pairs the two by index. Row order is thus the link between
 * the files, and saveCanInfo writes its rows in frame order to keep it. parseBytePosition judges
 * one edited text, checkCanInfoDuplicates the whole list.
 */
#include "tables/can_info.h"
#include "shell/configuration.h"

#include <map>

#include "params/par_gen_sizes.h"
#include "shell/file_util.h"
#include "shell/text_util.h"
#include "tables/can_frames.h"
#include "tables/messages.h"
#include "tables/table_text.h"

namespace tess {

namespace {

ListSchema makeInfoSchema(CanDirection direction) {
  ListSchema s;
  const bool rec = direction == CanDirection::Receive;
  s.dialogName = rec ? "TF_Rec_Info" : "TF_Sen_Info";
  s.file = rec ? ProjectFile::CanRecInfo : ProjectFile::CanSendInfo;
  s.root = rec ? "Receive_Frames_Info" : "Send_Frames_Info";
  s.versions = {{0, "1.115"}, {15, "1.202"}, {27, "1.000"}, {34, "1.000"}};
  s.variants = {0, 15, 27, 34};
  s.texts = rec ? DialogTexts{.caption = 337, .description = 338, .ok = 339, .cancel = 340}
                : DialogTexts{.caption = 367, .description = 368, .ok = 369, .cancel = 370};
  GridDef g;
  g.rows = 500;
  g.noKey = true;
  g.insertDelete = false;
  for (int k = 1; k <= 8; ++k) {
    ColumnDef c;
    c.attribute = "B" + std::to_string(k);
    // A missing attribute reads as -1, the same value that marks an unmapped byte, so a short row
    // is valid.
    c.optional = true;
    c.missingDefault = "-1";
    c.preset = "-1";
    g.columns.push_back(c);
  }
  s.grids = {g};
  return s;
}

} // namespace

const ListSchema& canInfoSchema(CanDirection direction) {
  static const ListSchema rec = makeInfoSchema(CanDirection::Receive);
  static const ListSchema send = makeInfoSchema(CanDirection::Send);
  return direction == CanDirection::Receive ? rec : send;
}

// Returns a count, so the highest usable position is one less. A configured 0 leaves no valid
// number at all, and parseBytePosition then accepts just an empty text or "none".
int numByteMax(Variant variant, const ParGenFile& parGen, CanDirection direction) {
  if (variant == 15 || variant == 34) return 1024;
  const char* name = direction == CanDirection::Receive ? "PROFINET_NB_OUT" : "PROFINET_NB_IN";
  const long long v = parGen.integer(name, sizes::kCan.dialog);
  // A value that does not fit an int is replaced by the default; a plain cast could turn it into
  // an unrelated size.
  return v < INT32_MIN || v > INT32_MAX ? static_cast<int>(sizes::kCan.dialog)
                                        : static_cast<int>(v);
}

namespace {

// The frames with their positions; `readInfo` reads the mapping file for that many frames.
template <typename ReadInfo>
CanInfoLoad matchInfo(const ListReadResult& read, const std::string& framesLabel,
                      ReadInfo readInfo) {
  // Frames and error can both be set: the rows read before a failure are kept, and the first error
  // wins over later ones. Callers have to look at error even when frames is filled.
  CanInfoLoad out;
  const std::string framesFile = framesLabel;
  if (!read.ok()) out.error = read.error;
  if (!read.file.sections.empty()) {
    const auto& rows = read.file.sections[0].rows;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string* cob = rows[i].find("Cob_Id");
      const std::string* dim = rows[i].find("Dimension");
      if (!cob || !dim) {
        if (out.error.empty())
          out.error =
              msg::rowHasNoAttribute(framesFile, i + 1, " of <" + read.file.sections[0].name + ">",
                                     cob ? "Dimension" : "Cob_Id");
        // Reading stops here because skipping the row would shift every later frame onto the
        // mapping row of its predecessor.
        break;
      }
      CanFrameMap f;
      f.cobId = *cob;
      // Dim is an 8-bit length; a text that is no number maps no byte.
      const std::int32_t d = cellInt(*dim, 0);
      // The length may exceed the eight entries of pos, which is why loops over the bytes are
      // bounded by 8 as well as by dim.
      f.dim = d < 0 ? 0 : (d > 255 ? 255 : d);
      out.frames.push_back(std::move(f));
    }
  }
  if (out.frames.empty()) return out;
  const ListReadResult info = readInfo(out.frames.size());
  if (!info.ok() && out.error.empty()) out.error = info.error;
  if (info.file.sections.empty()) return out;
  const auto& rows = info.file.sections[0].rows;
  // Surplus mapping rows are ignored, and frames without a row keep the -1 entries they were
  // created with.
  for (size_t i = 0; i < rows.size() && i < out.frames.size(); ++i) {
    CanFrameMap& f = out.frames[i];
    // Bytes past the frame's length are forced to -1 whatever the file says: with a length of 3,
    // values stored in B4 to B8 are dropped.
    for (int k = 1; k <= 8; ++k)
      f.pos[static_cast<size_t>(k - 1)] =
          k <= f.dim ? cellInt(rows[i].value("B" + std::to_string(k), "-1"), -1) : -1;
  }
  return out;
}

const ListSchema& framesSchema(CanDirection direction) {
  return direction == CanDirection::Receive ? canRecFramesSchema() : canSendFramesSchema();
}

} // namespace

CanInfoLoad loadCanInfo(const std::filesystem::path& framesFile,
                        const std::filesystem::path& infoFile, CanDirection direction) {
  const ListSchema& frames = framesSchema(direction);
  // Only the frames the table holds map bytes; a longer file is the frames check's report.
  const ListReadResult read = readListFile(framesFile, frames.sectionNames(), "row",
                                           static_cast<size_t>(frames.grids[0].rows));
  return matchInfo(read, pathText(framesFile),
                   [&](std::size_t n) { return readListFile(infoFile, {}, "row", n); });
}

CanInfoLoad loadCanInfo(const Configuration& config, CanDirection direction) {
  const bool rec = direction == CanDirection::Receive;
  const ListReadResult read =
      config.listFile(rec ? ProjectFile::CanRecFrames : ProjectFile::CanSendFrames,
                      static_cast<size_t>(framesSchema(direction).grids[0].rows));
  return matchInfo(read, pathText(config.path(rec ? ProjectFile::CanRecFrames
                                                  : ProjectFile::CanSendFrames)),
                   [&](std::size_t n) {
                     return config.listFile(rec ? ProjectFile::CanRecInfo
                                                : ProjectFile::CanSendInfo,
                                            n);
                   });
}

// -1 is a successful result meaning "none", while nullopt means rejected. Typing "-1" is rejected,
// as a number has to be 0 or more. With numByteMax 1024, "1023" is accepted and "1024" is not.
std::optional<int> parseBytePosition(const std::string& text, int numByteMax) {
  const std::string t = trimmed(text);
  if (t.empty() || toUpper(t) == "NONE") return -1;
  if (!parseInteger(t)) return std::nullopt;
  const std::int32_t v = cellInt(t, -1);
  if (v < 0 || v > numByteMax - 1) return std::nullopt;
  return v;
}

std::string bytePositionMessage(const LanguageTable& lang, CanDirection direction, int byte,
                                int numByteMax) {
  const bool rec = direction == CanDirection::Receive;
  // The eight bytes have consecutive language entries, so byte 3 takes 355 for receive and 385 for
  // send.
  return lang[(rec ? 353 : 383) + byte - 1] + std::to_string(numByteMax - 1) +
         lang[rec ? 361 : 391];
}

std::string checkCanInfoDuplicates(const LanguageTable& lang,
                                   const std::vector<CanFrameMap>& frames) {
  struct Use {
    size_t frame;
    int byte;
  };
  // Maps a position to the first byte that claimed it, across all frames, so a repeat within one
  // frame is found too.
  std::map<int, Use> used;
  for (size_t i = 0; i < frames.size(); ++i) {
    for (int k = 1; k <= 8 && k <= frames[i].dim; ++k) {
      const int p = frames[i].pos[static_cast<size_t>(k - 1)];
      // Unmapped bytes all share -1 and must not count as duplicates of each other.
      if (p < 0) continue;
      // try_emplace leaves an existing entry alone, so on a clash `it` still points to the earlier
      // user. If frame 0 byte 2 and frame 3 byte 1 both use position 10, the message names frame 3
      // first, then frame 0.
      const auto [it, fresh] = used.try_emplace(p, Use{i, k});
      if (!fresh)
        return lang[362] + std::to_string(p) + lang[363] + frames[i].cobId + lang[364] +
               std::to_string(k) + lang[365] + frames[it->second.frame].cobId + lang[366] +
               std::to_string(it->second.byte);
    }
  }
  return {};
}

bool saveCanInfo(const std::filesystem::path& infoFile, CanDirection direction, Variant variant,
                 const std::vector<CanFrameMap>& frames, std::string* error) {
  const ListSchema& schema = canInfoSchema(direction);
  ListFile file;
  file.root = schema.root;
  ListSection section;
  // A row is written for every frame, even one with no mapped byte, since leaving it out would
  // move the following rows to the wrong frames on the next load.
  for (const CanFrameMap& f : frames) {
    ListRow row;
    for (int k = 1; k <= 8; ++k)
      row.attributes.emplace_back(
          "B" + std::to_string(k),
          std::to_string(k <= f.dim ? f.pos[static_cast<size_t>(k - 1)] : -1));
    section.rows.push_back(std::move(row));
  }
  file.sections.push_back(std::move(section));
  // The variant affects just the version passed to the writer; the rows are the same for any
  // variant.
  return writeListFile(infoFile, file, schema.version(variant), error);
}

} // namespace tess
