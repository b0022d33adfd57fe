#pragma once
// The device image compiler: turns a configuration's XML files into the bank images of the
// product's compile family, entirely in memory; the banks are written only when all compiled.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/byte_block.h"
#include "shell/configuration.h"
#include "compiler/field_note.h"
#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess {

enum class BlockKind {
  Main,
  K64,
  Profibus,
  Ethernet,
  CanFrames,
  PgnTables,
  CanopenTables,
  CanopenNodes,
  DeviceNetTables,
  Modbus,
  ModbusTcp,
  Traps,
  Dmx,
  MBusParams,
  MBusAux,
  MBusNetwork,
  MBusTraps,
};

const char* blockName(BlockKind kind);
bool isParameterBlock(BlockKind kind);

struct BlockInfo {
  BlockKind kind;
  std::size_t offset = 0; // in the bank file
  std::size_t length = 0;
  std::size_t slotSize = 0;  // tables: bytes per slot (0 for irregular tables)
  std::size_t usedSlots = 0; // tables: slots filled from the list files
  FieldNotes notes;          // offsets inside the block
};

struct BankImage {
  std::string file; // "bank1.bin"
  Bytes bytes;
  std::vector<BlockInfo> blocks;
};

struct CompileOutput {
  std::vector<BankImage> banks;
  std::vector<std::string> remarks; // facts the user should know (shared families, unbuilt images)
};

struct CompileResult {
  std::string error; // empty: compiled
  CompileOutput output;
  bool ok() const { return error.empty(); }
};

struct CompileOptions {
  bool trace = false; // record the source of every field for `explain`
  // The language of the check messages (English when not given).
  const LanguageTable* lang = nullptr;
  // False only to look at the layout of values the checks refuse (tests of the encoding rules);
  // values that do not fit their fields are refused either way.
  bool runChecks = true;
};

// Compiles the configuration folder for the variant. The configuration's OK checks run first: a
// configuration the dialogs or `check` refuse is refused with the same message. Never throws for
// bad input: the first error (a check's message; file, row and attribute of a value that does not
// fit its field; or an image that does not fit) is returned and no bank is produced.
CompileResult compileConfiguration(const Configuration& config, const CompileOptions& options = {});
// The same on the folder, loaded once for it.
CompileResult compileConfiguration(Variant variant, const std::filesystem::path& folder,
                                   const CompileOptions& options = {});

// Writes the banks into binFolder (created when missing) as one set: each to a flushed temporary
// file, then a journal of the set, then all renamed into place; when any write fails every old
// bank stays as it was, and a kill at any instant leaves the journal that recoverBankSet finishes.
// Returns the error (empty when all were written); written receives the paths once all are in
// place.
std::string writeBanks(const CompileOutput& output, const std::filesystem::path& binFolder,
                       std::vector<std::filesystem::path>* written = nullptr);

// The journal of a bank set being replaced, in the bin folder while the renames run.
inline constexpr const char* kBankJournal = "bank-set.journal";
// Every bank file name a family may write.
const std::vector<std::string>& bankFileNames();

struct BankSetRecovery {
  std::string error; // the set could not be finished: its files were removed (why, what to do)
  std::string note;  // an interrupted replacement was finished (which files)
};
// Settles what a killed compile left in binFolder, before anything reads the banks: finishes an
// interrupted replacement from its journal, or removes the half-replaced set when it cannot, and
// removes leftover temporary files.
BankSetRecovery recoverBankSet(const std::filesystem::path& binFolder);

} // namespace tess
