#pragma once
// Bank files read back from a folder for comparison: every bank the product writes must be there
// with a size its layout allows; its blocks are placed by that layout.

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/bank_diff.h"

namespace tess {

// Blocks whose length follows the configuration: counted tables and the M-Bus network image.
bool isVariableBlock(BlockKind kind);

// Places the blocks of reference on bank's bytes. Returns what is wrong when the size does not fit
// (" holds N bytes; this product writes ... there."), empty when placed.
std::string placeBlocks(const BankImage& reference, BankImage& bank);

struct BankFolderRead {
  std::string error; // why the folder cannot be compared (a bank missing, unreadable, mis-sized)
  BankSide side;
};

// Reads the banks that layout names (only those in `files` when it is not empty) from dir. A
// bank's one variable block takes what its fixed blocks leave; a size no layout allows is an
// error naming the file, its size and what the product writes there.
BankFolderRead readBankFolder(const std::filesystem::path& dir, const CompileOutput& layout,
                              const std::vector<std::string>& files = {});

// The banks of a new configuration of the product, with their notes: the layout a folder is read
// with when no configuration is compared, and the empty slots of its tables.
CompileResult newConfigurationLayout(Variant variant);

} // namespace tess
