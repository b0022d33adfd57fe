// updater-sim: a stand-in for the device updaters. It reads the update descriptor
// (Ethernet_Update.xml in the folder it runs in, or --descriptor FILE) or, when started with
// arguments, the command line of the TCP updaters; checks that every file it names exists and that
// addresses, ports and kinds agree; prints the plan (which file goes to which flash address of
// which processor, in order) and exits 0, or prints the reason and exits 1 (2 for a wrong call).

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/text_util.h"
#include "update/updater_address.h"

namespace fs = std::filesystem;

namespace {

struct Refused {
  int code;
  std::string reason;
};

[[noreturn]] void refuse(const std::string& reason, int code = 1) { throw Refused{code, reason}; }

bool isProtectionCode(const std::string& code) {
  if (code.size() < 4 || code.size() > 5 || code.compare(0, 2, "0x") != 0) return false;
  for (std::size_t i = 2; i < code.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(code[i])) ||
        std::islower(static_cast<unsigned char>(code[i])))
      return false;
  return true;
}

std::optional<unsigned long long> hexNumber(const std::string& text) {
  if (text.size() < 3 || text.compare(0, 2, "0x") != 0) return std::nullopt;
  const auto v = tess::parseInteger(text);
  if (!v || *v < 0) return std::nullopt;
  return static_cast<unsigned long long>(*v);
}

std::string child(const pugi::xml_node& node, const char* name, const std::string& where) {
  const pugi::xml_node c = node.child(name);
  if (!c) refuse(where + ": element " + name + " is missing");
  return c.text().get();
}

void expect(const std::string& value, const char* wanted, const std::string& what) {
  if (value != wanted) refuse(what + " is \"" + value + "\", expected \"" + wanted + "\"");
}

std::uintmax_t fileSize(const std::string& path, const std::string& where) {
  std::error_code ec;
  if (path.empty()) refuse(where + ": no file named");
  if (!fs::is_regular_file(path, ec)) refuse(where + ": file not found: " + path);
  return fs::file_size(path, ec);
}

struct Step {
  std::string where;
  bool firmware = false;
  std::string file;
  std::uintmax_t size = 0;
  std::string address;
  unsigned long long start = 0;
  std::string protection;
  std::set<std::string> codes;
  bool stm32 = false;
  bool readBack = false;
  bool goToApp = false;
  int processor = -1;
};

const std::vector<std::string> kOrderFull = {"Ope_Protection_Enabled",
                                             "Ope_GoToBoot_Before",
                                             "Ope_GoToApp_Before",
                                             "Ope_IP_Address",
                                             "Ope_Port",
                                             "Ope_Port_Sec",
                                             "Ope_Erase_Memory",
                                             "Ope_FileName",
                                             "Ope_Start_Address",
                                             "Ope_Memory_Type",
                                             "Ope_Bank_Type",
                                             "Ope_Read_Back",
                                             "Ope_Write_CSS",
                                             "Ope_Address_CSS",
                                             "Ope_Command_CSS",
                                             "Ope_Write_Internal_Data",
                                             "Ope_WID_Address",
                                             "Ope_WID_Command",
                                             "Ope_WID_Data",
                                             "Ope_GoToApp_After"};

Step readStep(const pugi::xml_node& op, const std::string& where, const std::string& device,
              const std::set<std::string>& protections, bool stm32) {
  std::vector<std::string> names;
  for (const pugi::xml_node& c : op.children())
    if (c.type() == pugi::node_element) names.push_back(c.name());
  std::vector<std::string> shortOrder(kOrderFull.begin(), kOrderFull.begin() + 15);
  shortOrder.push_back("Ope_GoToApp_After");
  if (names != kOrderFull && names != shortOrder)
    refuse(where + ": the elements are not those of an operation, in order");
  Step s;
  s.where = where;
  s.stm32 = stm32;
  s.protection = child(op, "Ope_Protection_Enabled", where);
  for (const std::string& part : tess::split(s.protection, ',')) {
    const std::string code = tess::trimmed(part);
    if (s.protection.empty()) break;
    if (!isProtectionCode(code)) refuse(where + ": \"" + code + "\" is not a protection code");
    s.codes.insert(code);
  }
  if (!s.codes.empty()) {
    bool known = false;
    for (const std::string& code : s.codes)
      known = known || protections.count(code);
    if (!known) refuse(where + ": none of " + s.protection + " is among the Protections");
  }
  const std::string ip = child(op, "Ope_IP_Address", where);
  if (!ip.empty() && ip != device) refuse(where + ": Ope_IP_Address " + ip + " is not the device");
  expect(child(op, "Ope_Port", where), "2008", where + ": Ope_Port");
  expect(child(op, "Ope_Port_Sec", where), "2007", where + ": Ope_Port_Sec");
  const std::string bankType = child(op, "Ope_Bank_Type", where);
  if (bankType != "1" && bankType != "2") refuse(where + ": Ope_Bank_Type must be 1 or 2");
  s.firmware = bankType == "1";
  expect(child(op, "Ope_Write_CSS", where), s.firmware ? "1" : "0",
         where + ": Ope_Write_CSS of a " + (s.firmware ? "firmware" : "bank") + " write");
  s.address = child(op, "Ope_Start_Address", where);
  const auto start = hexNumber(s.address);
  if (!start)
    refuse(where + ": Ope_Start_Address \"" + s.address + "\" is not a hexadecimal address");
  s.start = *start;
  for (const char* css : {"Ope_Address_CSS", "Ope_Command_CSS"})
    if (!hexNumber(child(op, css, where))) refuse(where + ": " + css + " is not hexadecimal");
  for (const char* flag : {"Ope_Read_Back", "Ope_GoToApp_After"}) {
    const std::string v = child(op, flag, where);
    if (v != "0" && v != "1") refuse(where + ": " + flag + " must be 0 or 1");
  }
  s.readBack = child(op, "Ope_Read_Back", where) == "1";
  s.goToApp = child(op, "Ope_GoToApp_After", where) == "1";
  s.file = child(op, "Ope_FileName", where);
  s.size = fileSize(s.file, where);
  if (s.firmware && s.size == 0) refuse(where + ": the firmware file is empty: " + s.file);
  return s;
}

std::string processorName(const Step& s) {
  if (s.stm32) return "STM32";
  return s.protection.empty() ? "(unprotected)" : s.protection;
}

int runDescriptor(const fs::path& path) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (!parsed) refuse("cannot read " + path.string() + ": " + parsed.description(), 2);
  const pugi::xml_node root = doc.child("Ethernet_Update");
  if (!root) refuse(path.string() + " has no Ethernet_Update root", 2);
  expect(child(root, "Version", "descriptor"), "1000", "Version");
  const std::string device = child(root, "IP_Address_Dev", "descriptor");
  const auto address = tess::parseDeviceAddress(device);
  if (!address || address->text() != device)
    refuse("IP_Address_Dev \"" + device + "\" is not an address");
  const std::string appPort = child(root, "Application_Port", "descriptor");
  if (appPort != "5000" && appPort != "10000")
    refuse("Application_Port " + appPort + " is unknown");
  expect(child(root, "Boot_Port", "descriptor"), "2008", "Boot_Port");
  expect(child(root, "Boot_Port_Sec", "descriptor"), "2007", "Boot_Port_Sec");
  if (!hexNumber(child(root, "Address_Protection", "descriptor")))
    refuse("Address_Protection is not hexadecimal");
  std::set<std::string> protections;
  std::vector<std::string> protectionOrder;
  for (const pugi::xml_node& p : root.child("Protections").children("Protection")) {
    const std::string code = p.text().get();
    if (!isProtectionCode(code)) refuse("Protection \"" + code + "\" is not a protection code");
    protections.insert(code);
    protectionOrder.push_back(code);
  }
  if (protections.empty()) refuse("the descriptor lists no Protection");

  std::vector<Step> steps;
  int n = 0;
  for (const pugi::xml_node& op : root.child("Operations").children("Operation"))
    steps.push_back(readStep(op, "operation " + std::to_string(++n), device, protections, false));
  if (const pugi::xml_node stm32 = root.child("STM32")) {
    if (!hexNumber(child(stm32, "Address_Protection", "STM32")))
      refuse("STM32 Address_Protection is not hexadecimal");
    for (const pugi::xml_node& op : stm32.child("Operations").children("Operation"))
      steps.push_back(
          readStep(op, "STM32 operation " + std::to_string(++n), device, protections, true));
  }

  // Processors: steps naming a common code write the same one; unprotected steps the only one.
  std::vector<std::vector<std::size_t>> processors;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (std::size_t p = 0; p < processors.size() && steps[i].processor < 0; ++p) {
      const Step& first = steps[processors[p].front()];
      bool same = first.stm32 == steps[i].stm32;
      if (same && !first.stm32) {
        bool common = first.codes.empty() && steps[i].codes.empty();
        for (const std::string& code : steps[i].codes)
          common = common || first.codes.count(code);
        same = common;
      }
      if (same) {
        steps[i].processor = static_cast<int>(p);
        processors[p].push_back(i);
      }
    }
    if (steps[i].processor < 0) {
      steps[i].processor = static_cast<int>(processors.size());
      processors.push_back({i});
    }
  }
  for (const auto& members : processors) {
    for (std::size_t k = 0; k < members.size(); ++k) {
      const Step& s = steps[members[k]];
      const bool last = k + 1 == members.size();
      if (s.goToApp != last)
        refuse(s.where + ": Ope_GoToApp_After is " + (s.goToApp ? "1" : "0") + " but it is " +
               (last ? "" : "not ") + "the last write of processor " + processorName(s));
      for (std::size_t j = 0; j < k; ++j) {
        const Step& o = steps[members[j]];
        if (s.start < o.start + o.size && o.start < s.start + s.size)
          refuse(s.where + " (" + s.address + ", " + std::to_string(s.size) + " bytes) overlaps " +
                 o.where + " (" + o.address + ", " + std::to_string(o.size) +
                 " bytes) on processor " + processorName(s));
      }
    }
  }

  std::cout << "Device " << device << ", application port " << appPort
            << ", boot ports 2008 and 2007\n";
  std::cout << "Protections:";
  for (const std::string& code : protectionOrder)
    std::cout << " " << code;
  std::cout << "\n";
  if (steps.empty()) std::cout << "Nothing to write.\n";
  int k = 0;
  for (const Step& s : steps)
    std::cout << ++k << ". " << (s.firmware ? "firmware " : "bank ") << s.file << " (" << s.size
              << " bytes) at " << s.address << " on processor " << processorName(s)
              << (s.readBack ? ", read back" : "")
              << (s.goToApp ? ", then start the application" : "") << "\n";
  return 0;
}

int runCommandLine(const std::vector<std::string>& a) {
  if (a.size() != 8)
    refuse("expected 8 arguments (address 2007 FW|NO FR|NO PW|NO PR|NO FIRMWARE BANKS), got " +
               std::to_string(a.size()),
           2);
  const auto address = tess::parseDeviceAddress(a[0]);
  if (!address || address->text() != a[0]) refuse("\"" + a[0] + "\" is not an address");
  expect(a[1], "2007", "the boot port");
  const char* flags[4][2] = {{"FW", "NO"}, {"FR", "NO"}, {"PW", "NO"}, {"PR", "NO"}};
  for (int i = 0; i < 4; ++i)
    if (a[2 + i] != flags[i][0] && a[2 + i] != flags[i][1])
      refuse("argument " + std::to_string(3 + i) + " is \"" + a[2 + i] + "\", expected " +
             flags[i][0] + " or NO");
  std::cout << "Device " << a[0] << ", boot port 2007\n";
  int k = 0;
  if (a[2] == "FW") {
    const auto size = fileSize(a[6], "firmware");
    if (size == 0) refuse("the firmware file is empty: " + a[6]);
    std::cout << ++k << ". firmware " << a[6] << " (" << size << " bytes)"
              << (a[3] == "FR" ? ", read back" : "") << "\n";
  }
  if (a[4] == "PW") {
    const std::string& banks = a[7];
    std::vector<std::string> files;
    if (!banks.empty() && (banks.back() == '/' || banks.back() == '\\')) {
      std::error_code ec;
      if (!fs::is_directory(banks, ec)) refuse("bank folder not found: " + banks);
      std::map<std::string, std::string> sorted;
      for (const auto& entry : fs::directory_iterator(banks, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".bin")
          sorted[entry.path().filename().string()] = entry.path().string();
      if (sorted.empty()) refuse("no bank file in " + banks);
      for (const auto& [name, full] : sorted)
        files.push_back(full);
    } else {
      files.push_back(banks);
    }
    for (const std::string& f : files) {
      const auto size = fileSize(f, "bank");
      std::cout << ++k << ". bank " << f << " (" << size << " bytes)"
                << (a[5] == "PR" ? ", read back" : "") << "\n";
    }
  }
  if (k == 0) std::cout << "Nothing to write.\n";
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << "usage: updater-sim [--descriptor FILE]   reads Ethernet_Update.xml\n"
                   "       updater-sim ADDRESS 2007 FW|NO FR|NO PW|NO PR|NO FIRMWARE BANKS\n";
      return 0;
    }
    if (args.empty()) return runDescriptor(fs::current_path() / "Ethernet_Update.xml");
    if (args.size() == 2 && args[0] == "--descriptor") return runDescriptor(args[1]);
    return runCommandLine(args);
  } catch (const Refused& r) {
    std::cout.flush();
    std::cerr << "updater-sim: " << r.reason << "\n";
    return r.code;
  } catch (const std::exception& e) {
    std::cerr << "updater-sim: " << e.what() << "\n";
    return 2;
  }
}
