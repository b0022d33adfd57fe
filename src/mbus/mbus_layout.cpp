#include "mbus/mbus_layout.h"

#include <algorithm>

#include "shell/text_util.h"
#include "tables/csv_export.h"

namespace tess::mbus {

bool variableSnmpMap(const ParGenFile& parGen) {
  return toUpper(trim(parGen.text("SNMP_MAP").value_or(""))) == "VARIABLE";
}

LayoutOptions layoutOptions(Variant variant, const ParGenFile& parGen) {
  LayoutOptions o;
  if (variant == 21) {
    o.fixedSnmpMap = !variableSnmpMap(parGen);
    o.convFloat = !o.fixedSnmpMap;
  } else {
    o.singleSlave = parGen.integer("Working_mode", 0) == 1;
  }
  return o;
}

int valueSize(const TVariabile& var, const LayoutOptions& o) {
  if (o.fixedSnmpMap) return 20;
  if (var.Type_Of_Data == kTypeTimePoint && var.TP_Mod_Regs) return 6;
  if (var.ForceInteger32 || (o.convFloat && var.Conv_Float)) return 4;
  switch (var.Dimension) {
  case kDim8: return 1;
  case kDim16: return 2;
  case kDim32:
  case kDim32Real: return 4;
  case kDim64: return 8;
  case kDim24: return 3;
  case kDim48: return 6;
  case kDimVariable: return std::clamp(var.Length, 0, 255);
  default: return 2;
  }
}

NetworkLayout layoutNetwork(const MBusNetwork& network, const LayoutOptions& o) {
  NetworkLayout layout;
  const int start = o.singleSlave ? 4 : 0;
  int p = start;
  for (std::size_t n = 0; n < network.nodes.size(); ++n) {
    const TNodo& node = network.nodes[n];
    if (!node.Enable) continue;
    const bool anyVariable = std::any_of(node.Var_List.begin(), node.Var_List.end(),
                                         [](const TVariabile& v) { return v.Enable; });
    if (!anyVariable) continue;
    if (o.singleSlave) p = start;
    NodePlace place;
    place.index = n;
    place.statePosition = p;
    if (node.Node_State) p += place.stateSize = o.fixedSnmpMap ? 3 : 1;
    place.identPosition = p;
    if (node.Ident_Num) p += place.identSize = o.fixedSnmpMap ? 8 : 4;
    for (std::size_t v = 0; v < node.Var_List.size(); ++v) {
      const TVariabile& var = node.Var_List[v];
      if (!var.Enable) continue;
      VariablePlace vp;
      vp.index = v;
      vp.position = p;
      vp.size = valueSize(var, o);
      vp.after = p + vp.size;
      vp.scale = var.Scale && !o.fixedSnmpMap;
      p = vp.after + (vp.scale ? 1 : 0);
      place.variables.push_back(vp);
    }
    layout.end = std::max(layout.end, p);
    layout.nodes.push_back(std::move(place));
  }
  layout.bytesUsed = layout.end == 0 ? 1 : layout.end;
  return layout;
}

std::string addressMapCsv(const MBusNetwork& network, const NetworkLayout& layout) {
  std::string out = "ID Node; Node Description; Variable Description; Position; Length;\r\n";
  auto line = [&out](long long address, const std::string& node, const std::string& what,
                     int offset, int length) {
    out += std::to_string(address) + "; " + csvCell(node) + "; " + csvCell(what) + "; " +
           std::to_string(offset) + "; " + std::to_string(length) + ";\r\n";
  };
  for (const NodePlace& np : layout.nodes) {
    const TNodo& node = network.nodes[np.index];
    const long long address = node.activeAddress();
    if (np.stateSize) line(address, node.Description, "Node State", np.statePosition, np.stateSize);
    if (np.identSize)
      line(address, node.Description, "Identification Number", np.identPosition, np.identSize);
    for (const VariablePlace& vp : np.variables) {
      const TVariabile& var = node.Var_List[vp.index];
      line(address, node.Description, var.Description, vp.position, vp.size);
      if (vp.scale) line(address, node.Description, "Scale - " + var.Description, vp.after, 1);
    }
  }
  return toWindows1252(out);
}

} // namespace tess::mbus
