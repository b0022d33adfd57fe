#pragma once
// Every list-file table the configurator knows, and the checks a whole configuration runs
// (the same checks the dialogs' OK buttons run).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tables/list_schema.h"

namespace tess {

class Configuration;

// The grid tables by file; a new table dialog adds its schema here.
std::vector<const ListSchema*> tableSchemas();
const ListSchema* findTableSchema(ProjectFile file);
// Any list file with a schema, the grid tables and the frame mapping files.
const ListSchema* findListSchema(ProjectFile file);

struct TableFileCheck {
  ProjectFile file = ProjectFile::ParGen;
  bool exists = false;
  int rows = 0;        // rows up to the end of the table (frames for a mapping file)
  std::string message; // the first failure (or the loading error); empty when it passes
};

// Checks each list file of the variant that this subsystem owns, in the variant's file order.
std::vector<TableFileCheck> checkTableFiles(const Configuration& config, const LanguageTable& lang);

// The first failure of checkTableFiles, exactly as its dialog shows it; empty when all pass.
std::string firstTableFailure(const Configuration& config, const LanguageTable& lang);

} // namespace tess
