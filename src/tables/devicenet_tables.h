#pragma once
// The DeviceNet master's tables: the network (one row per slave) and, for every byte of every
// slave, its position in the PROFINET array or none. The offset file's slaves belong to the
// network rows by position.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tables/list_schema.h"
#include "tables/row_tools.h"

namespace tess {

class Configuration;

const ListSchema& dnetNetSchema(); // TFDNet, DNETM_Net.xml
std::string checkDnetNet(const CheckContext& context, const TableCells& data);

// Offset entries one direction of the device's tables holds, and the bytes of one slave its
// entry keys can tell apart (key = ID * 1024 + byte).
inline constexpr int kDnetOffsetSlots = 1536;
inline constexpr int kDnetBytesPerKey = 1024;

// TSlave_DN: a network row with the offset (-1: "None") and mnemonic of each of its bytes.
struct DnetSlave {
  int id = 0;
  int byteIn = 0;
  int byteOut = 0;
  std::string mnemonic;
  std::vector<int> offsetIn, offsetOut; // byteIn / byteOut entries
  // Mnemonics per byte; shorter than the byte count when the last ones are empty.
  std::vector<std::string> mnemonicIn, mnemonicOut;

  std::vector<int>& offsets(bool input) { return input ? offsetIn : offsetOut; }
  const std::vector<int>& offsets(bool input) const { return input ? offsetIn : offsetOut; }
  std::vector<std::string>& mnemonics(bool input) { return input ? mnemonicIn : mnemonicOut; }
  const std::string& byteMnemonic(bool input, int byte) const;
  void setByteMnemonic(bool input, int byte, const std::string& text);
};

// N_IN / N_OUT of the offset lists: PROFINET_NB_IN / PROFINET_NB_OUT, 1438 when missing or not a
// number.
int dnetArraySize(const ParGenFile& parGen, bool input);

// "None" or the decimal position, as the offset lists and the file hold it.
std::string dnetOffsetText(int offset);
// -1 for "None" (or anything that is not a number), else the number.
int dnetOffsetValue(const std::string& text);

struct DnetOffsetLoad {
  std::vector<DnetSlave> slaves;
  bool offsetsExist = false; // DNETM_DefOff.xml is there
  int nodesRead = 0;         // Nodo_DNET elements matched to a slave
  std::string error;         // not empty: a file could not be read whole; what was read stays
};
// FormShow of the offset dialog: the slaves of the network file, their bytes from the offset file.
DnetOffsetLoad loadDnetOffsets(const std::filesystem::path& netFile,
                               const std::filesystem::path& offsetFile);
// The same on a loaded configuration.
DnetOffsetLoad loadDnetOffsets(const Configuration& config);

// Check_Data and the limits of the device's tables: the first failure, empty when all pass.
std::string checkDnetOffsets(const LanguageTable& lang, const std::vector<DnetSlave>& slaves,
                             int arrayIn, int arrayOut);

std::string dnetOffsetsXml(const std::vector<DnetSlave>& slaves, const std::string& version);
bool saveDnetOffsets(const std::filesystem::path& path, Variant variant,
                     const std::vector<DnetSlave>& slaves, std::string* error = nullptr);
// The version comment of both DeviceNet files.
std::string dnetVersion(Variant variant);

// The network dialog's inserts and deletes applied to the offset file, whose Nodo_DNET elements
// belong to the network rows by position: an insert adds an empty node, a delete removes one, so
// every slave keeps its own offsets. A missing file is left alone. Returns an error text.
std::string followDnetRowOps(Variant variant, const std::filesystem::path& path,
                             const std::vector<RowOp>& ops, int capacity);

} // namespace tess
