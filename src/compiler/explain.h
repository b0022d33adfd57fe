#pragma once
// A plain-text account of compiled banks: every block with its place, length and checksum, and
// every named field with its place in the file, width, value and source. Pass phrases are hidden.

#include <string>

#include "compiler/compiler.h"

namespace tess {

std::string explainText(const CompileOutput& output);

// The same fields for programs: {"banks": [{"file", "size", "fields": [{"offset", "width",
// "bytes", "source"}]}]}; offset counts from the start of the file, bytes is the field's bytes in
// file order as hexadecimal text (two upper-case digits a byte), source the text explainText
// prints. A pass phrase's bytes are null: its source is named, its value never shown.
std::string explainJson(const CompileOutput& output);

} // namespace tess
