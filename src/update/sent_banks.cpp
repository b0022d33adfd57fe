#include "update/sent_banks.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <pugixml.hpp>
#include <sstream>

#include "compiler/compiler.h"
#include "shell/file_util.h"
#include "shell/messages.h"
#include "update/messages.h"

namespace tess {

namespace {

constexpr const char* kSentJournal = "sent-set.journal";

std::vector<std::string> knownNames() {
  std::vector<std::string> names = bankFileNames();
  names.push_back(kSentManifest);
  return names;
}

bool isBankName(const std::string& name) {
  const auto& names = bankFileNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::filesystem::path sentBanksFolder(const std::filesystem::path& configFolder) {
  return configFolder / "bin" / kSentFolder;
}

std::string utcTimeText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

std::string keepSentBanks(const std::filesystem::path& configFolder,
                          const std::vector<std::filesystem::path>& files, SentManifest manifest) {
  const std::filesystem::path dir = sentBanksFolder(configFolder);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return msg::folderCannotBeCreated(pathText(dir), ec.message());
  recoverFileSet(dir, kSentJournal, knownNames());
  std::vector<std::string> contents;
  contents.reserve(files.size());
  manifest.files.clear();
  for (const std::filesystem::path& file : files) {
    const std::string name = file.filename().string();
    if (std::find(manifest.files.begin(), manifest.files.end(), name) != manifest.files.end())
      continue; // one bank may be written to two places
    std::string bytes, why;
    if (!readFileBytes(file, bytes, &why)) return msg::bankFileCannotBeRead(pathText(file), why);
    manifest.files.push_back(name);
    contents.push_back(std::move(bytes));
  }
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Sent_Banks");
  root.append_child("Time").text().set(manifest.time.c_str());
  root.append_child("Device").text().set(manifest.device.c_str());
  root.append_child("Updater").text().set(manifest.updater.c_str());
  for (std::size_t i = 0; i < manifest.files.size(); ++i) {
    pugi::xml_node bank = root.append_child("Bank");
    bank.append_attribute("file").set_value(manifest.files[i].c_str());
    bank.append_attribute("size").set_value(static_cast<unsigned long long>(contents[i].size()));
  }
  std::ostringstream xml;
  doc.save(xml, "  ");
  const std::string manifestText = xml.str();
  std::vector<FileSetEntry> entries;
  for (std::size_t i = 0; i < manifest.files.size(); ++i)
    entries.push_back({manifest.files[i], contents[i]});
  entries.push_back({kSentManifest, manifestText});
  std::string error;
  if (!replaceFileSet(dir, kSentJournal, entries, &error)) {
    recoverFileSet(dir, kSentJournal, knownNames());
    return msg::kSentBanksNotKept + error;
  }
  // Banks of an earlier update that this one did not send are no longer part of the set.
  for (const std::string& name : bankFileNames())
    if (std::find(manifest.files.begin(), manifest.files.end(), name) == manifest.files.end())
      std::filesystem::remove(dir / name, ec);
  return {};
}

SentBanks readSentBanks(const std::filesystem::path& configFolder) {
  SentBanks out;
  out.folder = sentBanksFolder(configFolder);
  std::error_code ec;
  if (!std::filesystem::is_directory(out.folder, ec)) return out;
  const FileSetRecovery r = recoverFileSet(out.folder, kSentJournal, knownNames());
  const std::filesystem::path path = out.folder / kSentManifest;
  if (!std::filesystem::exists(path, ec)) return out;
  out.known = true;
  std::string text, why;
  if (!readFileBytes(path, text, &why)) {
    out.error = msg::sentRecordCannotBeRead(pathText(path), why);
    return out;
  }
  pugi::xml_document doc;
  const pugi::xml_node root =
      doc.load_buffer(text.data(), text.size()) ? doc.child("Sent_Banks") : pugi::xml_node();
  if (!root) {
    out.error = msg::sentRecordDamaged(pathText(path));
    return out;
  }
  out.manifest.time = root.child("Time").text().get();
  out.manifest.device = root.child("Device").text().get();
  out.manifest.updater = root.child("Updater").text().get();
  for (const pugi::xml_node bank : root.children("Bank")) {
    const std::string name = bank.attribute("file").value();
    // Only the product's bank names: the record never leads outside its folder.
    if (!isBankName(name)) {
      out.error = msg::sentRecordUnknownFile(pathText(path), name);
      return out;
    }
    out.manifest.files.push_back(name);
  }
  if (!r.error.empty()) out.error = msg::kSentBanksIncomplete + r.error;
  return out;
}

} // namespace tess

#include "update/updater_plan.h"

namespace tess {

std::string keepUpdateBanks(const UpdateInputs& inputs, const std::string& updaterName) {
  std::vector<std::filesystem::path> banks;
  for (const UpdateFile& f : updateFiles(inputs))
    if (!f.firmware) banks.push_back(f.path);
  if (banks.empty()) return {};
  SentManifest manifest;
  manifest.time = utcTimeText();
  manifest.device = inputs.address.text();
  manifest.updater = updaterName;
  return keepSentBanks(inputs.configFolder, banks, std::move(manifest));
}

} // namespace tess
