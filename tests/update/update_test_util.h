#pragma once
// Helpers for the update tests: descriptors read back element by element.

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "build_settings.h"
#include "update/descriptor.h"

namespace tess::test {

// The protection codes below are worked out from the default build settings (base 0x100, four
// codes per product in registry order); a build with other codes skips the tests that use them.
inline bool defaultProtectionCodes() {
  return std::string(build::kProtectionCodes).empty() && build::kProtectionCodeBase == 0x100;
}

// Whether this process may open a raw ICMP socket (CAP_NET_RAW among its effective capabilities).
// Without it, and without unprivileged ICMP sockets, the presence check rightly cannot run.
inline bool mayOpenRawSocket() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 13) & 1;
  return false;
}

inline std::string text(const pugi::xml_node& node, const char* name) {
  return node.child(name).text().get();
}

// A path as the cases write it, folders joined by "/" (Windows joins them with "\\").
inline std::string slashed(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return path;
}

// The values that tell operations apart: protection, file, start address, bank type, read back,
// Address_CSS and GoToApp_After.
inline std::string shortOp(const pugi::xml_node& op) {
  std::string out = text(op, "Ope_Protection_Enabled");
  for (const char* name : {"Ope_FileName", "Ope_Start_Address", "Ope_Bank_Type", "Ope_Read_Back",
                           "Ope_Address_CSS", "Ope_GoToApp_After"})
    out += std::string("|") +
           (name == std::string("Ope_FileName") ? slashed(text(op, name)) : text(op, name));
  return out;
}

// Every value of the operation after the file name, in document order, "|" between.
inline std::string kindValues(const pugi::xml_node& op) {
  std::string out;
  bool after = false, first = true;
  for (const pugi::xml_node& c : op.children()) {
    if (after) {
      out += std::string(first ? "" : "|") + c.text().get();
      first = false;
    }
    if (std::string(c.name()) == "Ope_FileName") after = true;
  }
  return out;
}

inline std::vector<std::string> shortOps(const pugi::xml_node& operations) {
  std::vector<std::string> out;
  for (const pugi::xml_node& op : operations.children("Operation"))
    out.push_back(shortOp(op));
  return out;
}

struct ParsedDescriptor {
  pugi::xml_document doc;
  pugi::xml_node root;
};

inline void parseDescriptor(const std::string& xml, ParsedDescriptor& out) {
  out.doc.load_string(xml.c_str());
  out.root = out.doc.child("Ethernet_Update");
}

inline UpdateInputs inputsFor(Variant v, UpdateBoxes boxes = {}, int mapType = 0) {
  UpdateInputs in;
  in.variant = v;
  in.address = DeviceAddress{{192, 168, 0, 5}};
  in.boxes = boxes;
  in.mapType = mapType;
  in.masterFolder = "/M";
  in.configFolder = "/C";
  return in;
}

} // namespace tess::test
