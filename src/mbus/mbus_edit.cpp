#include "mbus/mbus_edit.h"

#include "mbus/messages.h"
#include "shell/text_util.h"

namespace tess::mbus {
namespace {

bool inRange(const std::string& text, long long low, long long high) {
  const std::optional<long long> v = parseInteger(text);
  return v && *v >= low && *v <= high;
}

} // namespace

long long addressValue(const std::string& text, long long fallback) {
  return parseInteger(text).value_or(fallback);
}

bool Check_Node_ID(const MBusNetwork& network, long long address, int skip) {
  for (std::size_t i = 0; i < network.nodes.size(); ++i)
    if (static_cast<int>(i) != skip && network.nodes[i].activeAddress() == address) return true;
  return false;
}

bool Check_Node_ID2(const MBusNetwork& network, long long address, int idType, int skip) {
  for (std::size_t i = 0; i < network.nodes.size(); ++i) {
    const TNodo& n = network.nodes[i];
    if (static_cast<int>(i) != skip && n.Node_ID_Type == idType && n.activeAddress() == address)
      return true;
  }
  return false;
}

long long nextFreePrimaryId(const MBusNetwork& network) {
  for (long long id = 1; id <= 250; ++id)
    if (!Check_Node_ID(network, id)) return id;
  return 1;
}

std::string checkNodeAddressRange(const LanguageTable& lang, const NodeAddressInput& input,
                                  int primaryError, int secondaryError) {
  if (input.idType == 0 && !inRange(input.primary, 0, 255)) return lang[primaryError];
  if (input.idType == 1 && !inRange(input.secondary, 0, 99999999)) return lang[secondaryError];
  return {};
}

std::string Controllo_Dati_New_Nodo(const LanguageTable& lang, const MBusNetwork& network,
                                    const NodeAddressInput& input, int skip) {
  std::string error = checkNodeAddressRange(lang, input);
  if (!error.empty()) return error;
  const long long address = addressValue(input.idType == 1 ? input.secondary : input.primary, -1);
  if (Check_Node_ID(network, address, skip)) return lang[789];
  return {};
}

NetworkAddressCheck checkPrimaryAddresses(const LanguageTable& lang, const MBusNetwork& network) {
  NetworkAddressCheck out;
  for (std::size_t i = 0; i < network.nodes.size(); ++i) {
    const TNodo& n = network.nodes[i];
    if (n.Node_ID_Type == 1) continue; // polled by its secondary address
    const long long a = n.Node_ID_Primary;
    const std::string node = "node " + std::to_string(i + 1) + " (\"" + n.Description + "\")";
    if (a < 0 || a > 255) {
      out.error = lang[787] + "(M_Bus.xml " + node + ": " + std::to_string(a) + ")";
      return out;
    }
    if (a > 250 && out.warning.empty()) out.warning = msg::reservedPrimaryAddress(node, a);
  }
  return out;
}

std::string Controllo_Dati_New_Var(const LanguageTable& lang, const VariableInput& input) {
  if (!inRange(input.storage, 0, 0xFFFFFFFFLL)) return lang[783];
  if (!inRange(input.tariff, 0, 0xFFFFF)) return lang[784];
  if (input.dimension == kDimVariable && !inRange(input.length, 0, 191)) return lang[785];
  if (!inRange(input.position, 1, 100)) return lang[786];
  return {};
}

} // namespace tess::mbus
