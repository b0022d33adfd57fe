#include "compiler/list_rows.h"

#include "compiler/byte_block.h"

namespace tess {

ListFile readCompilerList(const std::filesystem::path& folder, const char* fileName,
                          const std::vector<std::string>& sections, const char* rowElement) {
  ListReadResult read = readListFile(folder / fileName, sections, rowElement);
  if (!read.exists) return {};
  if (!read.ok()) throw CompileError(read.error);
  return std::move(read.file);
}

} // namespace tess
