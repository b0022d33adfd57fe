#pragma once
// The PROFINET device description (GSDML 2.31): the file name parts of the file-name dialog, the
// sizes and station name read from the configuration, and the file's exact bytes.

#include <filesystem>
#include <string>

#include "describe/description_text.h"
#include "shell/configuration.h"
#include "params/par_gen_file.h"
#include "shell/variant_registry.h"
#include "tables/list_file.h"

namespace tess {

// The products with a GSDML writer. Variant 36 shows the step but has none.
bool hasGsdmlGenerator(Variant variant);

// The file-name dialog's fixed parts and its rule for joining the user part.
std::string gsdmlFixedPart1(Variant variant);              // "GSDML-V2.31-Tessera-HDX24"
std::string gsdmlFixedPart2(int year, int month, int day); // "-20261214.xml"
std::string gsdmlFileName(const std::string& fixed1, const std::string& userPart,
                          const std::string& fixed2);

// Values filled into the template.
struct GsdmlValues {
  long long input = 0;  // Length of the Input data item
  long long output = 0; // Length of the Output data item
  std::string station;  // ImplementationType and DNS_CompatibleName (UTF-8)
};

struct GsdmlIdentity {
  std::string vendorId;   // "0x" + four hex digits
  std::string deviceId;   // "0x" + four hex digits, per product
  std::string vendorName; // both VendorName elements
  std::string vendorWord; // "<word> Gateways"
};
GsdmlIdentity gsdmlIdentity(Variant variant); // from the build settings

// The sizes and station name from the configuration's files. parGen: ParGen.xml (exists=false
// when missing); receive/send: the J1939 or NMEA 2000 frame tables (only read by those products).
// Fails when a table row lacks the byte count it must carry, or a file is not well-formed.
struct GsdmlValuesResult {
  GsdmlValues values;
  std::string error;
};
GsdmlValuesResult gsdmlValues(Variant variant, const ParGenFile& parGen,
                              const ListReadResult& receive, const ListReadResult& send);
// Reads the files from the configuration folder and calls gsdmlValues.
GsdmlValuesResult readGsdmlValues(Variant variant, const std::filesystem::path& configFolder);
GsdmlValuesResult readGsdmlValues(const Configuration& config);

// The station name as a PROFINET name of station for DNS_CompatibleName: lower case, letters,
// digits and hyphens in dot-separated labels of at most 63 characters, no hyphen at a label's
// ends, at most 240 characters; other characters become hyphens. A text that leaves no valid name
// (nothing left, "port-xyz" or "port-xyz-abcde" as first label, the form n.n.n.n) gives the
// fallback's form.
std::string gsdmlDnsName(const std::string& station, const std::string& fallback);

// The file: UTF-8 with byte-order mark, CR LF line ends. An Input or Output data item is written
// only for a length above 0.
std::string gsdmlFile(Variant variant, const GsdmlValues& values, const GsdmlIdentity& identity);

// readGsdmlValues + gsdmlFile with the build's identity.
DescribeResult generateGsdml(Variant variant, const std::filesystem::path& configFolder);
// The same on a loaded configuration; a configuration the checks refuse is refused with the
// checks' message (lang: their language, English when not given).
DescribeResult generateGsdml(const Configuration& config, const LanguageTable* lang = nullptr);

} // namespace tess
