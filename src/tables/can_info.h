#pragma once
// The byte mapping of the CAN frames: for every frame of the receive or send table, the data
// array position of each of its eight bytes (-1: none). The mapping rows belong to the frames by
// position.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tables/list_schema.h"

namespace tess {

class Configuration;

enum class CanDirection { Receive, Send };

// TRecInfo: one frame's length and its byte positions.
struct CanFrameMap {
  std::string cobId;
  int dim = 0;
  std::array<int, 8> pos{-1, -1, -1, -1, -1, -1, -1, -1};
};

// CAN_Rec_Info.xml / CAN_Send_Info.xml: rows B1..B8 under the root.
const ListSchema& canInfoSchema(CanDirection direction);

// Num_Byte_Max: 1024 in the SNMP variants 15 and 34, else PROFINET_NB_OUT (receive) or
// PROFINET_NB_IN (send) of ParGen.xml, 1439 when missing or not a number.
int numByteMax(Variant variant, const ParGenFile& parGen, CanDirection direction);

struct CanInfoLoad {
  std::vector<CanFrameMap> frames;
  std::string error; // the frame or mapping file could not be read whole
};
// FormShow: the frames of the frame file with the positions of the mapping file, matched by row.
CanInfoLoad loadCanInfo(const std::filesystem::path& framesFile,
                        const std::filesystem::path& infoFile, CanDirection direction);
// The same on a loaded configuration.
CanInfoLoad loadCanInfo(const Configuration& config, CanDirection direction);

// Leaving an edit field: empty or "none" (any case) is -1, a number 0..max-1 itself; nullopt else.
std::optional<int> parseBytePosition(const std::string& text, int numByteMax);
// "Error Byte k!! Value have to be between 0 to " + (max-1) + " or none".
std::string bytePositionMessage(const LanguageTable& lang, CanDirection direction, int byte,
                                int numByteMax);

// The receive dialog's OK check: no array position used twice.
std::string checkCanInfoDuplicates(const LanguageTable& lang,
                                   const std::vector<CanFrameMap>& frames);

bool saveCanInfo(const std::filesystem::path& infoFile, CanDirection direction, Variant variant,
                 const std::vector<CanFrameMap>& frames, std::string* error = nullptr);

} // namespace tess
