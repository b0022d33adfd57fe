#include "compiler/configuration_check.h"

#include "params/par_gen_check.h"
#include "params/par_gen_counts.h"
#include "params/par_gen_file.h"
#include "params/par_gen_model.h"
#include "shell/config_store.h"
#include "tables/table_registry.h"

namespace tess {

namespace {

ActiveConfiguration configurationAt(const std::filesystem::path& folder) {
  return {folder.filename().string(), folder};
}

} // namespace

std::string parGenFailure(Variant variant, const LanguageTable& lang,
                          const std::filesystem::path& folder) {
  const ActiveConfiguration active = configurationAt(folder);
  const std::filesystem::path path = projectFilePath(active, ProjectFile::ParGen);
  if (const ParGenFile file = readParGenFile(path); !file.readError.empty()) return file.readError;
  const LoadedParGen loaded = loadParGen(variant, path);
  if (loaded.exists && !loaded.wellFormed)
    return "The file " + path.string() + " is not well-formed XML.";
  return controlloDati(variant, loaded.values, lang, parGenCounts(variant, active));
}

std::string firstConfigurationFailure(Variant variant, const LanguageTable& lang,
                                      const std::filesystem::path& folder) {
  std::string message = parGenFailure(variant, lang, folder);
  if (message.empty())
    message = firstTableFailure(variant, lang, projectFilePaths(variant, configurationAt(folder)));
  return message;
}

} // namespace tess
