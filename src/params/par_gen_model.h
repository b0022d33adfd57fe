#pragma once
// Reading and writing ParGen.xml through the parameter descriptors.

#include <filesystem>
#include <string>

#include "params/par_gen_file.h"
#include "params/par_gen_values.h"
#include "shell/variant_registry.h"

namespace tess {

// The values of a configuration without ParGen.xml.
ParGenValues newConfigurationValues(Variant variant);
// The values read from a file: an element that is missing or cannot be read gives its default;
// elements the variant does not use are not read.
ParGenValues readParGenValues(Variant variant, const ParGenFile& file);

struct LoadedParGen {
  ParGenValues values;
  bool exists = false;     // ParGen.xml was there
  bool wellFormed = false; // and parsed; a broken file reads as defaults
};
// FormShow's loading: the file when it exists, else a new configuration's values.
LoadedParGen loadParGen(Variant variant, const std::filesystem::path& path);

// The document as the dialog saves it: root Par_Gen, the version comment after it, then every
// element of the variant in table order.
std::string parGenXml(Variant variant, const ParGenValues& values);
bool writeParGen(const std::filesystem::path& path, Variant variant, const ParGenValues& values,
                 std::string* error = nullptr);

} // namespace tess
