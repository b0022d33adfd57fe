#include "shell/settings.h"

#include <pugixml.hpp>
#include <sstream>

#include "shell/file_util.h"
#include "shell/xml_budget.h"

namespace tess {
namespace {

// The text of root/group/element, or nullptr when either is missing.
const char* findSetting(const pugi::xml_node& root, const char* group, const char* element) {
  const pugi::xml_node g = root.child(group);
  if (!g) return nullptr;
  const pugi::xml_node e = g.child(element);
  if (!e) return nullptr;
  return e.text().get();
}

bool readSwitch(const pugi::xml_node& root, const char* element) {
  const char* text = findSetting(root, "lastinternet", element);
  return text && std::string_view(text) == "1";
}

} // namespace

Settings parseSettings(std::string_view xml) {
  Settings s;
  pugi::xml_document doc;
  // A settings file no program wrote reads as the defaults.
  if (!xmlDensityRefusal(xml, {}).empty() || !doc.load_buffer(xml.data(), xml.size())) return s;
  const pugi::xml_node root = doc.document_element();
  if (!root) return s;
  if (const char* t = findSetting(root, "lastproj", "projectname")) s.projectName = t;
  if (const char* t = findSetting(root, "lastipadd", "ipaddress")) s.ipAddress = t;
  if (const char* t = findSetting(root, "lastlang", "language")) s.language = t;
  s.enableInternet = readSwitch(root, "enable_internet");
  s.enableUpdate = readSwitch(root, "enable_update");
  s.enableJumpFieldTables = readSwitch(root, "enable_jump_field_tables");
  s.doubleClickAutoSize = readSwitch(root, "Double_Click_Auto_Size");
  return s;
}

Settings readSettings(const std::filesystem::path& file) {
  std::string bytes;
  if (!readFileBytes(file, bytes)) return Settings{};
  return parseSettings(bytes);
}

std::string settingsXml(const Settings& s) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("Conf_Settings");
  root.append_child("lastproj").append_child("projectname").text().set(s.projectName.c_str());
  root.append_child("lastipadd").append_child("ipaddress").text().set(s.ipAddress.c_str());
  root.append_child("lastlang").append_child("language").text().set(s.language.c_str());
  pugi::xml_node net = root.append_child("lastinternet");
  net.append_child("enable_internet").text().set(s.enableInternet ? "1" : "0");
  net.append_child("enable_update").text().set(s.enableUpdate ? "1" : "0");
  net.append_child("enable_jump_field_tables").text().set(s.enableJumpFieldTables ? "1" : "0");
  net.append_child("Double_Click_Auto_Size").text().set(s.doubleClickAutoSize ? "1" : "0");
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

bool saveSettings(const std::filesystem::path& file, const Settings& settings, std::string* error) {
  return writeFileAtomic(file, settingsXml(settings), error);
}

} // namespace tess
