#pragma once
// The CANopen electronic data sheet (EDS 4.0) of the CANopen products: fixed communication
// objects, one set of objects per PDO of PDO_CANopen.xml and one object per index of the SDO
// server table.

#include <filesystem>
#include <string>
#include <vector>

#include "describe/description_text.h"
#include "shell/configuration.h"
#include "shell/variant_registry.h"
#include "tables/list_file.h"

namespace tess {

struct EdsSubEntry {
  int sub = 0;      // sub-index, 8 bits
  int quantity = 0; // bytes: 1, 2 or 4
  bool readOnly = false;
};

struct EdsSdoIndex {
  int index = 0; // 16 bits
  std::vector<EdsSubEntry> subs;
};

struct EdsPdo {
  long long cobId = 0;
  long long length = 8;
};

struct EdsInput {
  std::vector<EdsPdo> receive;
  std::vector<EdsPdo> transmit;
  std::vector<EdsSdoIndex> sdo; // in order of first appearance, one sorted entry per sub-index
};

struct EdsInputResult {
  EdsInput input;
  std::string error;
};

constexpr int kEdsMaxPdos = 30; // per direction

// The PDO and SDO server tables as read files (exists=false when missing). Fails on a row that is
// not a number, on one sub-index listed with two sizes, on data of more than one byte at sub-index
// 0 beside other sub-indexes, and on an index the file already uses for its own objects.
EdsInputResult edsInput(const ListReadResult& pdoFile, const ListReadResult& sdoServerFile);
EdsInputResult readEdsInput(const std::filesystem::path& configFolder);

using EdsTime = LocalDateTime;
std::string edsDate(const EdsTime& t);      // "MM-DD-YYYY"
std::string edsTimeOfDay(const EdsTime& t); // "hh:mmAM" / "hh:mmPM"

struct EdsIdentity {
  std::string vendorName;
  std::string productNumber; // three characters
};
EdsIdentity edsIdentity(Variant variant); // from the build settings

DescribeResult edsFile(Variant variant, const EdsInput& input, const EdsTime& time,
                       const EdsIdentity& identity);

DescribeResult generateEds(Variant variant, const std::filesystem::path& configFolder,
                           const EdsTime& time);
// The same on a loaded configuration; a configuration the checks refuse is refused with the
// checks' message (lang: their language, English when not given).
DescribeResult generateEds(const Configuration& config, const EdsTime& time,
                           const LanguageTable* lang = nullptr);

} // namespace tess
