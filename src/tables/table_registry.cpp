#include "tables/table_registry.h"

#include <algorithm>
#include <pugixml.hpp>

#include "shell/file_util.h"
#include "shell/snmp_steps.h"
#include "shell/xml_budget.h"
#include "tables/can_frames.h"
#include "tables/can_info.h"
#include "tables/canopen_tables.h"
#include "tables/devicenet_tables.h"
#include "tables/dmx_default.h"
#include "tables/j1939_tables.h"
#include "tables/modbus_access.h"
#include "tables/nmea_tables.h"
#include "tables/snmp_trap.h"

namespace tess {

std::vector<const ListSchema*> tableSchemas() {
  return {&canRecFramesSchema(),    &canSendFramesSchema(),      &j1939ReceiveSchema(),
          &j1939TransmitSchema(),   &nmeaReceiveSchema(),        &nmeaTransmitSchema(),
          &sdoServerSchema(),       &sdoClientSchema(),          &pdoSchema(),
          &reStartSchema(),         &nodeGuardSchema(),          &dnetNetSchema(),
          &modbusSetAccessSchema(), &modbusTcpSetAccessSchema(), &snmpTrapSchema(),
          &dmxDefaultSchema()};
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
  // Rows of every page the product shows (read and write pages together); the rows read count
  // even when the loading stopped (they stay in the dialog's grid).
  for (size_t i = 0; i < schema.grids.size() && i < data.size(); ++i)
    if (!schema.grids[i].pageHidden(env)) out.rows += tableEnd(schema.grids[i], data[i]) - 1;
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

// Every configuration has a path for SNMP_Trap.xml; only an enabled "Set SNMP Access" step
// makes it part of the configuration.
bool snmpTrapInUse(Variant variant, const std::map<ProjectFile, std::filesystem::path>& paths) {
  if (!hasStep(variant, Step::SnmpTrap)) return false;
  return snmpStepsEnabled(variant, pathOf(paths, ProjectFile::ParGen)).value_or(true);
}

// The DeviceNet offsets: read over the network's slaves, checked as the offset dialog's OK does.
TableFileCheck checkDnetOffsetFile(const TableEnv& env, const LanguageTable& lang,
                                   const std::map<ProjectFile, std::filesystem::path>& paths) {
  TableFileCheck out;
  out.file = ProjectFile::DnetDefOff;
  const DnetOffsetLoad load =
      loadDnetOffsets(pathOf(paths, ProjectFile::DnetNet), pathOf(paths, ProjectFile::DnetDefOff));
  out.exists = load.offsetsExist;
  out.rows = load.nodesRead;
  out.message = !load.error.empty()
                    ? load.error
                    : checkDnetOffsets(lang, load.slaves, dnetArraySize(env.parGen, true),
                                       dnetArraySize(env.parGen, false));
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
    out.message = "The file " + pathText(path) + " cannot be read (" + why + ").";
    return out;
  }
  if (std::string refusal = xmlDensityRefusal(bytes, pathText(path)); !refusal.empty()) {
    out.message = std::move(refusal);
    return out;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed) out.message = listParseError(pathText(path), bytes, parsed);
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
    if (file == ProjectFile::SnmpTrap && !snmpTrapInUse(variant, paths)) continue;
    const ListSchema* schema = findTableSchema(file);
    // A dialog made for other products does not judge this one's file; it is parsed below.
    if (schema && !schema->variants.empty() &&
        std::find(schema->variants.begin(), schema->variants.end(), variant) ==
            schema->variants.end())
      schema = nullptr;
    if (schema) {
      out.push_back(checkGridFile(*schema, env, lang, paths.at(file)));
    } else if (file == ProjectFile::CanRecInfo) {
      out.push_back(checkInfoFile(CanDirection::Receive, lang, paths));
    } else if (file == ProjectFile::CanSendInfo) {
      out.push_back(checkInfoFile(CanDirection::Send, lang, paths));
    } else if (file == ProjectFile::DnetDefOff) {
      out.push_back(checkDnetOffsetFile(env, lang, paths));
    } else if (file != ProjectFile::ParGen && file != ProjectFile::MBus) {
      // M_Bus.xml has the network editor's own check (see the configuration checks).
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
