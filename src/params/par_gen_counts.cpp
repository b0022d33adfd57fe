#include "params/par_gen_counts.h"

#include <pugixml.hpp>

#include "shell/file_util.h"
#include "shell/text_util.h"
#include "tables/list_file.h"

namespace tess {
namespace {

// Rows of a list file's section; 0 when the file is missing or cannot be read.
long long rowCount(const std::filesystem::path& path, const std::vector<std::string>& sections) {
  if (path.empty()) return 0;
  const ListReadResult r = readListFile(path, sections);
  if (!r.exists || !r.ok()) return 0;
  long long n = 0;
  for (const ListSection& s : r.file.sections)
    n += static_cast<long long>(s.rows.size());
  return n;
}

long long attrInt(const pugi::xml_node& node, const char* name, long long fallback) {
  const pugi::xml_attribute a = node.attribute(name);
  return a ? toIntDef(a.value(), fallback) : fallback;
}

bool attrIs(const pugi::xml_node& node, const char* name, const char* value) {
  const pugi::xml_attribute a = node.attribute(name);
  return a && std::string_view(a.value()) == value;
}

long long variableSize(const pugi::xml_node& var) {
  switch (attrInt(var, "Dim", -1)) {
  case 0: return 1;
  case 2:
  case 6: return 4;
  case 3: return 8;
  case 4: return 3;
  case 5: return 6;
  case 7: return attrInt(var, "Length", 0);
  default: return 2;
  }
}

} // namespace

long long numCanPolls(Variant variant, const std::filesystem::path& receiveFrames,
                      const std::filesystem::path& sendFrames) {
  if (variant != 0) return 0;
  const long long rows =
      rowCount(receiveFrames, {"Receive_Frames"}) + rowCount(sendFrames, {"Send_Frames"});
  return (rows + 7) / 8;
}

long long numModbusPolls(Variant variant, const std::filesystem::path& setAccess) {
  if (variant != 4 && variant != 2004) return 0;
  return (rowCount(setAccess, {"Modbus_Read", "Modbus_Write"}) + 7) / 8;
}

long long mbusBytesUsed(const std::filesystem::path& mbusFile) {
  std::error_code ec;
  if (mbusFile.empty() || !std::filesystem::exists(mbusFile, ec)) return 1;
  std::string bytes;
  pugi::xml_document doc;
  if (!readFileBytes(mbusFile, bytes) || !doc.load_buffer(bytes.data(), bytes.size())) return 1;
  long long total = 0;
  for (const pugi::xml_node node : doc.document_element().children("Nodo")) {
    if (attrIs(node, "Enable_Node", "0")) continue;
    if (attrInt(node, "Node_State", 0) == 1) total += 1;
    if (attrInt(node, "Ident_Num", 0) == 1) total += 4;
    const long long listType = attrInt(node, "Var_List_Type", 0);
    for (const pugi::xml_node var : node.children("Variabile")) {
      if (!attrIs(var, "Enable", "1")) continue;
      // Sizes as the device image lays the values out: a six-byte time point, a value forced
      // to a 32-bit integer or float, else the size of its dimension.
      const bool sixBytes =
          attrIs(var, "TP_Mod_Regs", "1") && (listType != 0 || attrInt(var, "Type", -1) == 20);
      if (sixBytes)
        total += 6;
      else if (attrIs(var, "ForceInteger32", "1") || attrIs(var, "Conv_Float", "1"))
        total += 4;
      else
        total += variableSize(var);
      if (attrIs(var, "Scale", "1")) total += 1;
    }
  }
  return total == 0 ? 1 : total;
}

ParGenCounts parGenCounts(Variant variant, const ActiveConfiguration& active) {
  ParGenCounts c;
  if (!active.isActive()) return c;
  c.numCanPolls = numCanPolls(variant, projectFilePath(active, ProjectFile::CanRecFrames),
                              projectFilePath(active, ProjectFile::CanSendFrames));
  c.numModbusPolls = numModbusPolls(variant, projectFilePath(active, ProjectFile::ModbusSetAccess));
  return c;
}

} // namespace tess
