#pragma once
// The OK checks of a whole configuration, as every compile runs them before it writes anything:
// ParGen.xml first, then the list files in the variant's file order, then the M-Bus network.

#include <filesystem>
#include <string>

#include "shell/configuration.h"
#include "shell/language.h"
#include "shell/variant_registry.h"

namespace tess {

// Set Communication's check of ParGen.xml (a configuration without it has the new values).
std::string parGenFailure(const Configuration& config, const LanguageTable& lang);

// The M-Bus network editor's check of M_Bus.xml (variants 10 and 21): the file loads and its
// bytes fit the budget. A budget warning passes (the editor saves after it); it goes to warning
// when given.
std::string mbusNetworkFailure(const Configuration& config, const LanguageTable& lang,
                               std::string* warning = nullptr);

// The first failure of every check, exactly as its dialog shows it; empty when all pass.
std::string firstConfigurationFailure(const Configuration& config, const LanguageTable& lang);

// The same on a folder, loaded once for the call.
std::string parGenFailure(Variant variant, const LanguageTable& lang,
                          const std::filesystem::path& folder);
std::string mbusNetworkFailure(Variant variant, const LanguageTable& lang,
                               const std::filesystem::path& folder, std::string* warning = nullptr);
std::string firstConfigurationFailure(Variant variant, const LanguageTable& lang,
                                      const std::filesystem::path& folder);

} // namespace tess
