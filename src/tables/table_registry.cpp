#include "tables/table_registry.h"

#include <algorithm>
#include <iterator>
#include <pugixml.hpp>

#include "shell/file_util.h"
#include "tables/can_frames.h"
#include "tables/can_info.h"

namespace tess {

std::vector<const ListSchema*> tableSchemas() {
  return {&canRecFramesSchema(), &canSendFramesSchema()};
}

const ListSchema* findTableSchema(ProjectFile file) {
  for (const ListSchema* s : tableSchemas())
    if (s->file == file) return s;
  return nullptr;
}

const ListSchema* findListSchema(ProjectFile file) {
  if (const ListSchema* s = findTableSchema(file)) return s;
  for (CanDirection d : {CanDirection::Receive, CanDirection::Send})
    if (canInfoSchema(d).file == file) return &canInfoSchema(d);
  return nullptr;
}

namespace {

std::filesystem::path pathOf(const std::map<ProjectFile, std::filesystem::path>& paths,
                             ProjectFile file) {
  const auto it = paths.find(file);
  return it == paths.end() ? std::filesystem::path() : it->second;
}

// SNMP_Trap.xml belongs to every configuration's file list, but only these products edit it.
bool usesFile(Variant variant, ProjectFile file) {
  static const Variant kTrapVariants[] = {15, 16, 17, 18, 19, 20, 21, 30, 32, 33, 34, 35, 37, 1018};
  if (file != ProjectFile::SnmpTrap) return true;
  return std::find(std::begin(kTrapVariants), std::end(kTrapVariants), variant) !=
         std::end(kTrapVariants);
}

bool isRow(const char* name) {
  return std::string_view(name) == "row" || std::string_view(name) == "Row";
}

TableFileCheck checkGridFile(const ListSchema& schema, const TableEnv& env,
                             const LanguageTable& lang, const std::filesystem::path& path) {
  TableFileCheck out;
  out.file = schema.file;
  TableData data = emptyTable(schema, env);
  const LoadResult load = loadTable(schema, env, path, data);
  out.exists = load.exists;
  // The rows read count even when the loading stopped (they stay in the dialog's grid).
  if (!data.empty() && !schema.grids.empty()) out.rows = tableEnd(schema.grids[0], data[0]) - 1;
  if (!load.ok()) {
    out.message = load.error;
    return out;
  }
  if (schema.check) out.message = schema.check(CheckContext{lang, env}, data);
  return out;
}

TableFileCheck checkInfoFile(CanDirection direction, const LanguageTable& lang,
                             const std::map<ProjectFile, std::filesystem::path>& paths) {
  const bool rec = direction == CanDirection::Receive;
  TableFileCheck out;
  out.file = rec ? ProjectFile::CanRecInfo : ProjectFile::CanSendInfo;
  const auto infoPath = pathOf(paths, out.file);
  std::error_code ec;
  out.exists = std::filesystem::exists(infoPath, ec);
  const CanInfoLoad load =
      loadCanInfo(pathOf(paths, rec ? ProjectFile::CanRecFrames : ProjectFile::CanSendFrames),
                  infoPath, direction);
  out.rows = out.exists ? static_cast<int>(load.frames.size()) : 0;
  if (!load.error.empty())
    out.message = load.error;
  else if (const ListReadResult read = readListFile(infoPath, {}); !read.ok())
    out.message = read.error; // a broken file is reported even when no frame reads it
  else if (rec)
    out.message = checkCanInfoDuplicates(lang, load.frames);
  return out;
}

// A list file whose table has no schema here: it must at least be well-formed XML, so that a
// truncated file never passes. Rows are the `row` elements under the root or a section.
TableFileCheck checkPlainListFile(ProjectFile file, const std::filesystem::path& path) {
  TableFileCheck out;
  out.file = file;
  std::error_code ec;
  out.exists = std::filesystem::exists(path, ec);
  if (!out.exists) return out;
  std::string bytes, why;
  if (!readFileBytes(path, bytes, &why)) {
    out.message = "The file " + path.string() + " cannot be read (" + why + ").";
    return out;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed) out.message = listParseError(path.string(), bytes, parsed);
  for (pugi::xml_node n : doc.document_element().children()) {
    if (isRow(n.name()))
      ++out.rows;
    else
      for (pugi::xml_node r : n.children())
        out.rows += isRow(r.name()) ? 1 : 0;
  }
  return out;
}

} // namespace

std::vector<TableFileCheck>
checkTableFiles(Variant variant, const LanguageTable& lang,
                const std::map<ProjectFile, std::filesystem::path>& paths) {
  TableEnv env;
  env.variant = variant;
  env.parGen = readParGenFile(pathOf(paths, ProjectFile::ParGen));
  std::vector<TableFileCheck> out;
  for (ProjectFile file : projectFiles(variant)) {
    if (!paths.count(file)) continue;
    if (const ListSchema* schema = findTableSchema(file)) {
      const auto& users = schema->variants;
      if (users.empty() || std::find(users.begin(), users.end(), variant) != users.end())
        out.push_back(checkGridFile(*schema, env, lang, paths.at(file)));
    } else if (file == ProjectFile::CanRecInfo) {
      out.push_back(checkInfoFile(CanDirection::Receive, lang, paths));
    } else if (file == ProjectFile::CanSendInfo) {
      out.push_back(checkInfoFile(CanDirection::Send, lang, paths));
    } else if (file != ProjectFile::ParGen && usesFile(variant, file)) {
      out.push_back(checkPlainListFile(file, paths.at(file)));
    }
  }
  return out;
}

std::string firstTableFailure(Variant variant, const LanguageTable& lang,
                              const std::map<ProjectFile, std::filesystem::path>& paths) {
  for (const TableFileCheck& r : checkTableFiles(variant, lang, paths))
    if (!r.message.empty()) return r.message;
  return {};
}

} // namespace tess
