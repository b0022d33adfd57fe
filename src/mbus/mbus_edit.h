#pragma once
// The editor's checks: node addresses (Controllo_Dati_New_Nodo, Check_Node_ID, Check_Node_ID2)
// and variable fields (Controllo_Dati_New_Var). Each returns the message the dialog shows, empty
// when the data passes.

#include <string>

#include "mbus/mbus_network.h"
#include "shell/language.h"

namespace tess::mbus {

// True when another node (not `skip`) is polled at `address`, whatever its address type.
bool Check_Node_ID(const MBusNetwork& network, long long address, int skip = -1);
// True when another node of address type `idType` is polled at `address`.
bool Check_Node_ID2(const MBusNetwork& network, long long address, int idType, int skip = -1);

struct NodeAddressInput {
  int idType = 0; // 0 primary, 1 secondary
  std::string primary;
  std::string secondary;
};

// Range of the chosen address (entries 787/788, or 807/808 from the new-address dialog).
// `primaryError`/`secondaryError` are the entries to use.
std::string checkNodeAddressRange(const LanguageTable& lang, const NodeAddressInput& input,
                                  int primaryError = 787, int secondaryError = 788);

// Controllo_Dati_New_Nodo: range, then Check_Node_ID against every other node.
std::string Controllo_Dati_New_Nodo(const LanguageTable& lang, const MBusNetwork& network,
                                    const NodeAddressInput& input, int skip);

// The primary addresses of a whole network, as loaded (the editor's OK, `check`): a node polled
// by primary address outside 0..255 is refused (entry 787, naming the node); 251..255, which M-Bus
// reserves or uses for broadcasts, pass with a warning.
struct NetworkAddressCheck {
  std::string error;
  std::string warning;
};
NetworkAddressCheck checkPrimaryAddresses(const LanguageTable& lang, const MBusNetwork& network);

struct VariableInput {
  std::string storage;
  std::string tariff;
  int dimension = 0;
  std::string length;
  std::string position;
};

// Controllo_Dati_New_Var: storage, tariff, length (variable length only), position.
std::string Controllo_Dati_New_Var(const LanguageTable& lang, const VariableInput& input);

// The address a new node gets: the lowest of 1..250 that no node is polled at (1 when all are).
long long nextFreePrimaryId(const MBusNetwork& network);

// An address field as a number; `fallback` when it is not one.
long long addressValue(const std::string& text, long long fallback);

} // namespace tess::mbus
