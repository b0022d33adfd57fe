#pragma once
// A plain-text account of compiled banks: every block with its place, length and checksum, and
// every named field with its place in the file, width, value and source. Pass phrases are hidden.

#include <string>

#include "compiler/compiler.h"

namespace tess {

std::string explainText(const CompileOutput& output);

} // namespace tess
