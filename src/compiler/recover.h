#pragma once
// A configuration read back from its bank files: every layout read backwards through the rows
// that wrote it, then compiled again and compared, so that nothing comes back guessed silently.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "shell/config_store.h"
#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess {

struct RecoveredConfiguration {
  std::string error; // refused (which file, what is wrong): nothing is recovered
  // The files of the configuration as the product writes them.
  std::map<ProjectFile, std::string> files;
  // What the banks do not hold: left at their defaults, or read back as one of the values a field
  // stores alike ("ParGen.xml: ...", "SNMP_Trap.xml: ...").
  std::vector<std::string> notInBanks;
  // Fields whose bytes the recovered files do not make again (explain's source of each), or the
  // check that refuses them: empty when compiling the files gives the banks byte for byte.
  std::vector<std::string> notRecovered;
  bool ok() const { return error.empty(); }
};

// Reads the banks of the variant's family from bankFolder: every file must be there with a size
// its layout allows and every parameter block's checksum must match.
RecoveredConfiguration recoverConfiguration(Variant variant,
                                            const std::filesystem::path& bankFolder);
// The same on banks already read (file names and bytes; blocks are placed here).
RecoveredConfiguration recoverConfiguration(Variant variant, std::vector<BankImage> banks);

// Creates PROJECTS/name as `new` does and writes the files into it; on any failure the folder is
// removed again, so that nothing half-written stays. Returns the message (empty when written).
std::string writeRecoveredConfiguration(const HomePaths& home, const std::string& name,
                                        const RecoveredConfiguration& recovered,
                                        const LanguageTable& lang,
                                        ActiveConfiguration* created = nullptr);

} // namespace tess
