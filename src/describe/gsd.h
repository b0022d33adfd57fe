#pragma once
// The PROFIBUS DP slave description (GSD revision 5) of the two PROFIBUS slave products.

#include <filesystem>
#include <string>
#include <vector>

#include "describe/description_text.h"
#include "shell/configuration.h"
#include "params/par_gen_file.h"
#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess {

bool hasGsdGenerator(Variant variant); // 3, 23

struct GsdIdentity {
  std::string vendorName;
  std::vector<std::string> addressLines;
  std::string phone;
  std::string fax;
  std::string email;
  std::string identNumber; // "0x" + four upper-case hex digits
};
GsdIdentity gsdIdentity(Variant variant); // from the build settings

// Input: bytes the slave sends to the master; output: bytes it receives.
struct GsdSizes {
  long long input = 0;
  long long output = 0;
};
GsdSizes gsdSizes(Variant variant, const ParGenFile& parGen);

// The file's bytes (8-bit text, CR LF), or why it cannot be written.
DescribeResult gsdFile(Variant variant, const GsdSizes& sizes, const GsdIdentity& identity);

// What stops the step before its save dialog: no ParGen.xml (language entry 336) or one that is
// not well-formed. Empty when the file can be generated.
std::string gsdPrecondition(const std::filesystem::path& configFolder, const LanguageTable& lang);
std::string gsdPrecondition(const ParGenFile& parGen, const LanguageTable& lang);

// The chosen name with ".gsd" appended unless it already ends so (in any letter case).
std::string gsdFileName(const std::string& chosen);

// Precondition, sizes and file with the build's identity.
DescribeResult generateGsd(Variant variant, const std::filesystem::path& configFolder,
                           const LanguageTable& lang);
// The same on a loaded configuration; a configuration the checks refuse is refused with the
// checks' message.
DescribeResult generateGsd(const Configuration& config, const LanguageTable& lang);

} // namespace tess
