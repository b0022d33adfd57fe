#pragma once
// The list files of the configuration as the compiler takes them: a missing file is an empty
// table, a malformed one stops the compile.

#include "shell/configuration.h"
#include "tables/list_document.h"

namespace tess {

// The configuration's document of the file; throws CompileError when it could not be read.
const ListDocument& compilerList(const Configuration& config, ProjectFile file);

} // namespace tess
