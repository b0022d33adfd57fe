#pragma once
// The OK checks of a whole configuration, as `check` runs them and as every compile runs them
// before it writes anything: ParGen.xml first, then the list files in the variant's file order.

#include <filesystem>
#include <string>

#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess {

// Set Communication's check of ParGen.xml (a configuration without it has the new values).
std::string parGenFailure(Variant variant, const LanguageTable& lang,
                          const std::filesystem::path& folder);

// The first failure of every check, exactly as its dialog shows it; empty when all pass.
std::string firstConfigurationFailure(Variant variant, const LanguageTable& lang,
                                      const std::filesystem::path& folder);

} // namespace tess
