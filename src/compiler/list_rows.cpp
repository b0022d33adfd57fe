/*
 * Fetches a list file's document from the configuration and turns its read error into a
 * CompileError.
 */
#include "compiler/list_rows.h"

#include "compiler/byte_block.h"

namespace tess {

const ListDocument& compilerList(const Configuration& config, ProjectFile file) {
  const ListDocument& read = config.list(file);
  if (!read.ok()) throw CompileError(read.error);
  return read;
}

} // namespace tess
