/*
 * Holds a configuration's files as bytes and parses them from memory. loadConfiguration and
 * configurationFromFiles fill m_files and parse the parameters at once; list and network parse on
 * first use and keep the result, errors included. Those caches change inside const methods, so
 * threads sharing one Configuration need a lock. Throughout, a missing file has exists false,
 * while an unreadable one has exists true and an error.
 */
#include "shell/configuration.h"

#include <algorithm>
#include <cerrno>

#include "params/par_gen_model.h"
#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/xml_budget.h"
#include "tables/table_registry.h"

namespace tess {

namespace {

// The files a configuration of the variant can hold: the variant's own and the two every
// configuration may have.
std::vector<ProjectFile> filesOf(Variant variant) {
  // ParGen, SnmpTrap and MBus are appended only where the variant's list lacks them, so no file is
  // read twice on their account.
  std::vector<ProjectFile> files = projectFiles(variant);
  for (ProjectFile f : {ProjectFile::ParGen, ProjectFile::SnmpTrap, ProjectFile::MBus})
    if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
  return files;
}

// Has three outcomes: read, absent, or present with readError set.
ConfigurationFile readOne(const std::filesystem::path& path) {
  ConfigurationFile f;
  f.path = path;
  std::string why;
  if (readFileBytes(path, f.bytes, &why)) {
    f.exists = true;
    return f;
  }
  // Drops what a failed read may have left. The test below needs errno as the read left it, so no
  // call that may change it belongs in between.
  f.bytes.clear();
  // A missing file, or a folder of that name, reads as no file.
  if (errno == ENOENT || errno == EISDIR || errno == ENOTDIR) return f;
  f.exists = true;
  f.readError = why;
  return f;
}

// Needs the variant and m_files set beforehand. The density check looks at the raw bytes before
// the parser gets them, and a refusal is recorded like a read error.
void parseParGenInto(Configuration& c) {
  const ConfigurationFile& f = c.file(ProjectFile::ParGen);
  if (!f.exists) {
    c.parGen = {};
  } else if (!f.readError.empty()) {
    c.parGen = {};
    c.parGen.exists = true;
    c.parGen.readError = f.readMessage();
  } else if (std::string refusal = xmlDensityRefusal(f.bytes, pathText(f.path));
             !refusal.empty()) {
    c.parGen = {};
    c.parGen.exists = true;
    c.parGen.readError = std::move(refusal);
  } else {
    c.parGen = parseParGen(f.bytes);
  }
  // Comes last because it depends on exists: an unreadable or refused file goes through
  // readParGenValues, and only an absent one gets a new configuration's values.
  c.values = c.parGen.exists ? readParGenValues(c.variant, c.parGen)
                             : newConfigurationValues(c.variant);
}

// file returns a reference, so the empty entry must outlive the call.
const ConfigurationFile& missingFile() {
  static const ConfigurationFile none;
  return none;
}

} // namespace

std::string ConfigurationFile::readMessage() const {
  return msg::fileCannotBeRead(pathText(path), readError);
}

Configuration::Configuration() = default;
// Moving hands over the map nodes and the heap-held documents as they are, so documents that point
// into the bytes stay valid.
Configuration::Configuration(Configuration&&) noexcept = default;
Configuration& Configuration::operator=(Configuration&&) noexcept = default;
Configuration::~Configuration() = default;

// A file without a schema keeps the default shape: no sections and the element "row".
ListShape listShape(ProjectFile file) {
  ListShape shape;
  if (const ListSchema* schema = findListSchema(file)) {
    shape.sections = schema->sectionNames();
    // Picks a literal because the shape keeps only a pointer, which must not depend on the
    // schema's string.
    shape.rowElement = schema->rowElement == "Row" ? "Row" : "row";
  }
  return shape;
}

// Prefers the path recorded at load, then the folder, then the bare file name for a configuration
// in memory.
std::filesystem::path Configuration::path(ProjectFile f) const {
  const auto it = m_files.find(f);
  if (it != m_files.end() && !it->second.path.empty()) return it->second.path;
  return folder.empty() ? std::filesystem::path(projectFileName(f))
                        : folder / projectFileName(f);
}

const ConfigurationFile& Configuration::file(ProjectFile f) const {
  const auto it = m_files.find(f);
  return it == m_files.end() ? missingFile() : it->second;
}

const ListDocument& Configuration::list(ProjectFile f) const {
  // A reference into the map, so filling it below stores the result; a missing or unreadable file
  // is stored too and not examined again.
  std::unique_ptr<ListDocument>& slot = m_lists[f];
  if (slot) return *slot;
  slot = std::make_unique<ListDocument>();
  const ConfigurationFile& read = file(f);
  if (!read.exists) return *slot;
  if (!read.readError.empty()) {
    slot->exists = true;
    slot->error = read.readMessage();
    return *slot;
  }
  const ListShape shape = listShape(f);
  *slot = ListDocument::parse(read.bytes, pathText(path(f)), shape.sections, shape.rowElement);
  return *slot;
}

// Not cached: each call parses the bytes again, as maxRows may differ.
ListReadResult Configuration::listFile(ProjectFile f, std::size_t maxRows) const {
  const ConfigurationFile& read = file(f);
  ListReadResult out;
  if (!read.exists) return out;
  if (!read.readError.empty()) {
    out.exists = true;
    out.error = read.readMessage();
    return out;
  }
  const ListShape shape = listShape(f);
  return readListBytes(read.bytes, pathText(path(f)), shape.sections, shape.rowElement, maxRows);
}

// Works like list, but reports an unreadable file in the M-Bus wording.
const mbus::NetworkReadResult& Configuration::network() const {
  if (m_network) return *m_network;
  m_network = std::make_unique<mbus::NetworkReadResult>();
  const ConfigurationFile& read = file(ProjectFile::MBus);
  if (!read.exists) return *m_network;
  if (!read.readError.empty()) {
    m_network->exists = true;
    m_network->error = msg::mbusFileCannotBeRead(read.readError, pathText(read.path));
    return *m_network;
  }
  *m_network = mbus::parseNetworkXml(read.bytes, variant);
  return *m_network;
}

Configuration loadConfiguration(Variant variant, const std::filesystem::path& folder) {
  Configuration c;
  c.variant = variant;
  c.folder = folder;
  // A folder path ending in a separator has an empty filename, and the configuration would then
  // have no name.
  c.name = pathText(folder.filename());
  for (ProjectFile f : filesOf(variant))
    c.m_files[f] = readOne(folder / projectFileName(f));
  parseParGenInto(c);
  return c;
}

Configuration configurationFromFiles(Variant variant, const std::string& name,
                                     std::map<ProjectFile, std::string> files) {
  Configuration c;
  c.variant = variant;
  c.name = name;
  // Every file given counts as existing, even with no bytes.
  for (auto& [f, bytes] : files) {
    ConfigurationFile& file = c.m_files[f];
    file.path = projectFileName(f);
    file.exists = true;
    file.bytes = std::move(bytes);
  }
  parseParGenInto(c);
  return c;
}

std::map<ProjectFile, std::string> takeFiles(Configuration&& config) {
  // Parsed documents may point into the bytes: they go first.
  config.m_lists.clear();
  config.m_network.reset();
  std::map<ProjectFile, std::string> files;
  // Missing and unreadable files are left out. Afterwards file reports each one as missing, while
  // parGen and values keep their contents.
  for (auto& [f, file] : config.m_files)
    if (file.exists && file.readError.empty()) files[f] = std::move(file.bytes);
  config.m_files.clear();
  return files;
}

} // namespace tess
