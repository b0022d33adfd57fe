#pragma once
// The SNMP MIB module (SMIv2) of the SNMP agent products: fixed status objects, eight raw blocks
// per direction, one object per enabled row of the SNMP access table and one notification per
// enabled read row.

#include <filesystem>
#include <string>
#include <vector>

#include "describe/description_text.h"
#include "shell/configuration.h"
#include "shell/language.h"
#include "shell/variant_registry.h"
#include "tables/list_file.h"

namespace tess {

struct MibObject {
  std::string description; // UTF-8, may be empty
  bool isInteger = false;
};

struct MibObjects {
  std::vector<MibObject> read;
  std::vector<MibObject> write;
};

struct MibObjectsResult {
  MibObjects objects;
  std::string error;
};

// The enabled rows of SNMP_Trap.xml (exists=false when missing). Variant 21 has no write list.
// Their descriptions name the module's objects: one that the access table's check refuses (not
// a lower-case letter followed by letters and digits, or not unique) fails with that check's
// message.
MibObjectsResult mibObjects(Variant variant, const ListReadResult& snmpTrapFile,
                            const LanguageTable& lang);
MibObjectsResult readMibObjects(Variant variant, const std::filesystem::path& configFolder,
                                const LanguageTable& lang);

struct MibIdentity {
  std::string enterpriseNumber;
  std::string webAddress;
  std::vector<std::string> contactLines;
  std::string rootName; // lower-case vendor word
};
MibIdentity mibIdentity(); // from the build settings

// The file's bytes (8-bit text, CR LF), or why it cannot be written: a setting that would break
// its quoted text or that the 8-bit code page cannot write, or a description that is no valid
// object name or names an object the module already defines.
DescribeResult mibFile(const MibObjects& objects, const MibIdentity& identity);

DescribeResult generateMib(Variant variant, const std::filesystem::path& configFolder,
                           const LanguageTable& lang);
// The same on a loaded configuration; a configuration the checks refuse is refused with the
// checks' message.
DescribeResult generateMib(const Configuration& config, const LanguageTable& lang);

} // namespace tess
