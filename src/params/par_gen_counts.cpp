#include "params/par_gen_counts.h"

#include "mbus/mbus_layout.h"
#include "shell/configuration.h"
#include "shell/file_util.h"
#include "shell/text_util.h"
#include "tables/list_file.h"

namespace tess {
namespace {

// Rows of a list file's sections, counted without keeping them; 0 when the file is missing or
// cannot be read.
long long rowCount(const ListReadResult& r) {
  if (!r.exists || !r.ok()) return 0;
  long long n = 0;
  for (const ListSection& s : r.file.sections)
    n += static_cast<long long>(s.rowsInFile);
  return n;
}

// Rows of a list file's section; 0 when the file is missing or cannot be read.
long long rowCount(const std::filesystem::path& path, const std::vector<std::string>& sections) {
  if (path.empty()) return 0;
  const ListReadResult r = readListFile(path, sections, "row", 0);
  if (!r.exists || !r.ok()) return 0;
  long long n = 0;
  for (const ListSection& s : r.file.sections)
    n += static_cast<long long>(s.rowsInFile);
  return n;
}

} // namespace

long long numCanPolls(Variant variant, const std::filesystem::path& receiveFrames,
                      const std::filesystem::path& sendFrames) {
  if (variant != 0) return 0;
  const long long rows =
      rowCount(receiveFrames, {"Receive_Frames"}) + rowCount(sendFrames, {"Send_Frames"});
  return (rows + 7) / 8;
}

long long numModbusPolls(Variant variant, const std::filesystem::path& setAccess) {
  if (variant != 4 && variant != 2004) return 0;
  return (rowCount(setAccess, {"Modbus_Read", "Modbus_Write"}) + 7) / 8;
}

ParGenCounts parGenCounts(const Configuration& config) {
  ParGenCounts c;
  if (config.variant == 0)
    c.numCanPolls = (rowCount(config.listFile(ProjectFile::CanRecFrames, 0)) +
                     rowCount(config.listFile(ProjectFile::CanSendFrames, 0)) + 7) /
                    8;
  if (config.variant == 4 || config.variant == 2004)
    c.numModbusPolls = (rowCount(config.listFile(ProjectFile::ModbusSetAccess, 0)) + 7) / 8;
  return c;
}

long long mbusBytesUsed(const std::filesystem::path& mbusFile) {
  // The count of the automatic calculation, in normal working mode (the only mode it allows):
  // the layout the network image gives the device.
  if (mbusFile.empty()) return 1;
  const mbus::NetworkReadResult read = mbus::readNetworkFile(mbusFile, 10);
  if (!read.ok()) return 1;
  return mbus::layoutNetwork(read.network, {}).bytesUsed;
}

ParGenCounts parGenCounts(Variant variant, const ActiveConfiguration& active) {
  ParGenCounts c;
  if (!active.isActive()) return c;
  c.numCanPolls = numCanPolls(variant, projectFilePath(active, ProjectFile::CanRecFrames),
                              projectFilePath(active, ProjectFile::CanSendFrames));
  c.numModbusPolls = numModbusPolls(variant, projectFilePath(active, ProjectFile::ModbusSetAccess));
  return c;
}

} // namespace tess
