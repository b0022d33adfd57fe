#pragma once
// Tesselator.xml: the last configuration, the last device address, the language and four switches.

#include <filesystem>
#include <string>

namespace tess {

struct Settings {
  std::string projectName;             // lastproj/projectname
  std::string ipAddress = "192.168.2.205"; // lastipadd/ipaddress
  std::string language = "English";    // lastlang/language
  bool enableInternet = false;         // lastinternet/enable_internet
  bool enableUpdate = false;           // lastinternet/enable_update
  bool enableJumpFieldTables = false;  // lastinternet/enable_jump_field_tables
  bool doubleClickAutoSize = false;    // lastinternet/Double_Click_Auto_Size

  // The update notice runs only while both internet switches are on.
  bool updateTimerEnabled() const { return enableInternet && enableUpdate; }
  bool operator==(const Settings&) const = default;
};

// Reads the settings; a missing or unreadable file, or a missing element, gives the defaults.
Settings readSettings(const std::filesystem::path& file);
Settings parseSettings(std::string_view xml);
// The whole file as Save_Setting writes it.
std::string settingsXml(const Settings& settings);
bool saveSettings(const std::filesystem::path& file, const Settings& settings,
                  std::string* error = nullptr);

} // namespace tess
