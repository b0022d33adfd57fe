#include "compiler/list_rows.h"

#include "compiler/byte_block.h"

namespace tess {

ListDocument readCompilerList(const std::filesystem::path& folder, const char* fileName,
                              const std::vector<std::string>& sections, const char* rowElement) {
  ListDocument read = ListDocument::read(folder / fileName, sections, rowElement);
  if (!read.ok()) throw CompileError(read.error);
  return read;
}

} // namespace tess
