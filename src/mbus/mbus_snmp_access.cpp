#include "mbus/mbus_snmp_access.h"

#include "shell/text_util.h"
#include "tables/snmp_trap.h"

namespace tess::mbus {
namespace {

const char* yn(bool on) { return on ? "Y" : "N"; }

SnmpAccessRow makeRow(std::size_t node, int varId, const TNodo& n, const std::string& variable,
                      const SnmpSettings& s, const char* bits, const std::string& emptyDesc) {
  SnmpAccessRow r(kSaColumns);
  r[kSaNodeId - 1] = std::to_string(node);
  r[kSaVarId - 1] = std::to_string(varId);
  r[kSaNode - 1] = n.Description;
  r[kSaVariable - 1] = variable;
  r[kSaCommunity - 1] = s.CommName;
  r[kSaType - 1] = "String";
  r[kSaOnChange - 1] = yn(s.OnChange);
  r[kSaOnTimer - 1] = yn(s.OnTimer);
  r[kSaTime - 1] = std::to_string(s.Timer);
  r[kSaBits - 1] = bits;
  r[kSaDescription - 1] = s.Desc.empty() ? emptyDesc : s.Desc;
  r[kSaIpAddress - 1] = s.IP_Add;
  r[kSaMnemonic - 1] = s.Mnemonic;
  return r;
}

void copyBack(const SnmpAccessRow& r, SnmpSettings& s) {
  s.CommName = r[kSaCommunity - 1];
  s.OnChange = r[kSaOnChange - 1] == "Y";
  s.OnTimer = r[kSaOnTimer - 1] == "Y";
  s.Timer = toIntDef(r[kSaTime - 1], 0);
  s.Desc = r[kSaDescription - 1];
  s.IP_Add = r[kSaIpAddress - 1];
  s.Mnemonic = r[kSaMnemonic - 1];
}

} // namespace

std::vector<SnmpAccessRow> Populate_SNMP_Table(const MBusNetwork& network) {
  std::vector<SnmpAccessRow> rows;
  for (std::size_t n = 0; n < network.nodes.size(); ++n) {
    const TNodo& node = network.nodes[n];
    if (!node.Enable) continue;
    if (node.Node_State)
      rows.push_back(makeRow(n, kNodeStateVarId, node, "Node State", node.NS, "3",
                             node.Description + "NodeState"));
    if (node.Ident_Num)
      rows.push_back(makeRow(n, kIdentNumVarId, node, "Identification Number", node.IN, "8",
                             node.Description + "IdentNum"));
    for (std::size_t v = 0; v < node.Var_List.size(); ++v) {
      const TVariabile& var = node.Var_List[v];
      if (!var.Enable) continue;
      rows.push_back(makeRow(n, static_cast<int>(v), node, Get_Var_Desc(var), var.Var, "20",
                             node.Description + var.Description));
    }
  }
  return rows;
}

std::string checkSnmpAccessRows(const LanguageTable& lang, const std::vector<SnmpAccessRow>& rows) {
  // The trap dialog's rules for the M-Bus list, on the cells they read.
  std::vector<TrapRow> trapRows;
  trapRows.reserve(rows.size());
  for (const SnmpAccessRow& r : rows) {
    TrapRow t;
    t.enable = "Y";
    t.community = r[kSaCommunity - 1];
    t.type = r[kSaType - 1];
    t.onTimer = r[kSaOnTimer - 1];
    t.time = r[kSaTime - 1];
    t.numBits = r[kSaBits - 1];
    t.description = r[kSaDescription - 1];
    t.ipAddress = r[kSaIpAddress - 1];
    trapRows.push_back(std::move(t));
  }
  return checkMBusTrapRows(lang, trapRows);
}

void Copy_SNMP_Values(const std::vector<SnmpAccessRow>& rows, MBusNetwork& network) {
  for (const SnmpAccessRow& r : rows) {
    const std::optional<long long> n = parseInteger(r[kSaNodeId - 1]);
    const std::optional<long long> v = parseInteger(r[kSaVarId - 1]);
    if (!n || !v || *n < 0 || *n >= static_cast<long long>(network.nodes.size())) continue;
    TNodo& node = network.nodes[static_cast<std::size_t>(*n)];
    if (*v == kNodeStateVarId)
      copyBack(r, node.NS);
    else if (*v == kIdentNumVarId)
      copyBack(r, node.IN);
    else if (*v >= 0 && *v < static_cast<long long>(node.Var_List.size()))
      copyBack(r, node.Var_List[static_cast<std::size_t>(*v)].Var);
  }
}

} // namespace tess::mbus
