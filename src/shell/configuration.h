#pragma once
// One configuration folder, loaded once: every file of the variant is read from the disk once
// and parsed by the one reader of its format. The checks, the compiler, the description
// generators, `explain` and `tables` take this value instead of a folder, so they all judge the
// same bytes and cannot disagree about what a file says.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mbus/mbus_network.h"
#include "params/par_gen_file.h"
#include "params/par_gen_values.h"
#include "shell/variant_registry.h"
#include "tables/list_document.h"
#include "tables/list_file.h"

namespace tess {

// One file of the folder as it was read.
struct ConfigurationFile {
  std::filesystem::path path;
  bool exists = false;
  std::string readError; // the file is there but could not be read: why
  std::string bytes;
  // "The file PATH cannot be read (why)."
  std::string readMessage() const;
};

class Configuration {
public:
  Variant variant = 0;
  std::string name;             // the folder's name
  std::filesystem::path folder; // empty for a configuration made in memory

  ParGenFile parGen;          // the elements of ParGen.xml (readError, exists, wellFormed)
  ParGenValues values;        // the parameter model's values: a new configuration's without a file
  bool parGenExists() const { return parGen.exists; }

  std::filesystem::path path(ProjectFile file) const;
  // The file's bytes; a file the folder does not hold reads as missing.
  const ConfigurationFile& file(ProjectFile file) const;
  // A list file parsed with its table's sections (once; later calls return the same document).
  // A missing file is a document with exists false; a broken one carries its error.
  const ListDocument& list(ProjectFile file) const;
  // The same file through the dialogs' row reader (rows as editable texts, and after a parse
  // error the rows read before it), on the bytes read at load: for the few readers that keep
  // what a broken file held.
  ListReadResult listFile(ProjectFile file, std::size_t maxRows = kAllListRows) const;
  // M_Bus.xml, parsed once.
  const mbus::NetworkReadResult& network() const;

  Configuration();
  Configuration(Configuration&&) noexcept;
  Configuration& operator=(Configuration&&) noexcept;
  ~Configuration();

private:
  friend Configuration loadConfiguration(Variant, const std::filesystem::path&);
  friend Configuration configurationFromFiles(Variant, const std::string&,
                                              std::map<ProjectFile, std::string>);
  friend std::map<ProjectFile, std::string> takeFiles(Configuration&&);
  std::map<ProjectFile, ConfigurationFile> m_files;
  mutable std::map<ProjectFile, std::unique_ptr<ListDocument>> m_lists;
  mutable std::unique_ptr<mbus::NetworkReadResult> m_network;
};

// Reads every file of the variant's configuration in the folder (each once).
Configuration loadConfiguration(Variant variant, const std::filesystem::path& folder);
// A configuration whose files are given as bytes (tests, fuzzing); files not given are missing.
Configuration configurationFromFiles(Variant variant, const std::string& name,
                                     std::map<ProjectFile, std::string> files);
// The bytes of the files the configuration holds, moved out (a large configuration checked in
// memory need not be copied to be kept).
std::map<ProjectFile, std::string> takeFiles(Configuration&& config);

// The sections and the row element a list file is read with: its table's, the same for the
// dialogs, the checks and the compiler.
struct ListShape {
  std::vector<std::string> sections;
  const char* rowElement = "row";
};
ListShape listShape(ProjectFile file);

} // namespace tess
