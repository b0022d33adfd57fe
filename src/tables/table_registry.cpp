#include "tables/table_registry.h"

#include <algorithm>
#include <pugixml.hpp>

#include "shell/configuration.h"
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

bool isRow(const char* name) {
  return std::string_view(name) == "row" || std::string_view(name) == "Row";
}

TableFileCheck checkGridFile(const ListSchema& schema, const TableEnv& env,
                             const LanguageTable& lang, const Configuration& config) {
  TableFileCheck out;
  out.file = schema.file;
  // A file of a table's size is read once for the check and the compile by the compiler's
  // reader, and checked in place. A far larger one (refused for its rows anyway) is read by the
  // row reader, which keeps only the rows the table holds, so that memory does not grow with the
  // file.
  constexpr std::size_t kDocumentBytes = std::size_t{1} << 20;
  const bool large = config.file(schema.file).bytes.size() > kDocumentBytes;
  const ListDocument empty;
  const ListDocument& doc = large ? empty : config.list(schema.file);
  out.exists = config.file(schema.file).exists;
  std::string error;
  TableData data;
  TableCells cells;
  if (!large && doc.ok()) {
    error = fillCells(schema, env, doc, pathText(config.path(schema.file)), cells);
  } else {
    data = emptyTable(schema, env);
    // The dialog keeps the rows read before a fault; they count as its rows.
    size_t keep = 0;
    for (const GridData& gd : data)
      keep = std::max(keep, gd.rows.size());
    const ListReadResult read = config.listFile(schema.file, keep + 1);
    const std::string fillError =
        fillTable(schema, env, read.file, pathText(config.path(schema.file)), data);
    error = read.ok() ? fillError : read.error;
    cells = TableCells(data);
  }
  // Rows of every page the product shows (read and write pages together); the rows read count
  // even when the loading stopped (they stay in the dialog's grid).
  for (size_t i = 0; i < schema.grids.size() && i < cells.size(); ++i)
    if (!schema.grids[i].pageHidden(env)) out.rows += tableEnd(schema.grids[i], cells[i]) - 1;
  if (!error.empty()) {
    out.message = error;
    return out;
  }
  if (schema.check) out.message = schema.check(CheckContext{lang, env}, cells);
  return out;
}

TableFileCheck checkInfoFile(CanDirection direction, const LanguageTable& lang,
                             const Configuration& config) {
  const bool rec = direction == CanDirection::Receive;
  TableFileCheck out;
  out.file = rec ? ProjectFile::CanRecInfo : ProjectFile::CanSendInfo;
  out.exists = config.file(out.file).exists;
  const CanInfoLoad load = loadCanInfo(config, direction);
  out.rows = out.exists ? static_cast<int>(load.frames.size()) : 0;
  if (!load.error.empty())
    out.message = load.error;
  else if (const ListReadResult read = config.listFile(out.file, 0); !read.ok())
    out.message = read.error; // a broken file is reported even when no frame reads it
  else if (rec)
    out.message = checkCanInfoDuplicates(lang, load.frames);
  return out;
}

// Every configuration has a path for SNMP_Trap.xml; only an enabled "Set SNMP Access" step
// makes it part of the configuration.
bool snmpTrapInUse(const Configuration& config) {
  if (!hasStep(config.variant, Step::SnmpTrap)) return false;
  return snmpStepsEnabled(config.variant, config.parGen).value_or(true);
}

// The DeviceNet offsets: read over the network's slaves, checked as the offset dialog's OK does.
TableFileCheck checkDnetOffsetFile(const TableEnv& env, const LanguageTable& lang,
                                   const Configuration& config) {
  TableFileCheck out;
  out.file = ProjectFile::DnetDefOff;
  const DnetOffsetLoad load = loadDnetOffsets(config);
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
TableFileCheck checkPlainListFile(ProjectFile file, const Configuration& config) {
  TableFileCheck out;
  out.file = file;
  const ConfigurationFile& read = config.file(file);
  out.exists = read.exists;
  if (!out.exists) return out;
  if (!read.readError.empty()) {
    out.message = read.readMessage();
    return out;
  }
  const std::string label = pathText(config.path(file));
  if (std::string refusal = xmlDensityRefusal(read.bytes, label); !refusal.empty()) {
    out.message = std::move(refusal);
    return out;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(read.bytes.data(), read.bytes.size());
  if (!parsed) out.message = listParseError(label, read.bytes, parsed);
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

std::vector<TableFileCheck> checkTableFiles(const Configuration& config,
                                            const LanguageTable& lang) {
  const Variant variant = config.variant;
  TableEnv env;
  env.variant = variant;
  env.parGen = config.parGen;
  std::vector<TableFileCheck> out;
  for (ProjectFile file : projectFiles(variant)) {
    if (file == ProjectFile::SnmpTrap && !snmpTrapInUse(config)) continue;
    const ListSchema* schema = findTableSchema(file);
    // A dialog made for other products does not judge this one's file; it is parsed below.
    if (schema && !schema->variants.empty() &&
        std::find(schema->variants.begin(), schema->variants.end(), variant) ==
            schema->variants.end())
      schema = nullptr;
    if (schema) {
      out.push_back(checkGridFile(*schema, env, lang, config));
    } else if (file == ProjectFile::CanRecInfo) {
      out.push_back(checkInfoFile(CanDirection::Receive, lang, config));
    } else if (file == ProjectFile::CanSendInfo) {
      out.push_back(checkInfoFile(CanDirection::Send, lang, config));
    } else if (file == ProjectFile::DnetDefOff) {
      out.push_back(checkDnetOffsetFile(env, lang, config));
    } else if (file != ProjectFile::ParGen && file != ProjectFile::MBus) {
      // M_Bus.xml has the network editor's own check (see the configuration checks).
      out.push_back(checkPlainListFile(file, config));
    }
  }
  return out;
}

std::string firstTableFailure(const Configuration& config, const LanguageTable& lang) {
  for (const TableFileCheck& r : checkTableFiles(config, lang))
    if (!r.message.empty()) return r.message;
  return {};
}

} // namespace tess
