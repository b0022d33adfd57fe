#pragma once
// The SNMP access grid of a meter network (variant 21, fixed map): one row per published object,
// filled from the network, checked, and copied back into the nodes' and variables' settings.

#include <string>
#include <vector>

#include "mbus/mbus_network.h"
#include "shell/language.h"

namespace tess::mbus {

// Data columns of the grid (1-based; column 0 is the row number "N").
enum SnmpAccessColumn : int {
  kSaNodeId = 1,
  kSaVarId,
  kSaNode,
  kSaVariable,
  kSaCommunity,
  kSaType,
  kSaOnChange,
  kSaOnTimer,
  kSaTime,
  kSaBits,
  kSaDescription,
  kSaIpAddress,
  kSaMnemonic,
  kSaColumns = kSaMnemonic
};

// V ID of the node-state and identification-number rows.
constexpr int kNodeStateVarId = -1;
constexpr int kIdentNumVarId = -2;

using SnmpAccessRow = std::vector<std::string>; // kSaColumns cells, column 1 first

// Populate_SNMP_Table: a row per node state, identification number and enabled variable of every
// enabled node.
std::vector<SnmpAccessRow> Populate_SNMP_Table(const MBusNetwork& network);

// The grid's OK check (the trap dialog's M-Bus rules): the first failure message, empty when
// every row passes.
std::string checkSnmpAccessRows(const LanguageTable& lang, const std::vector<SnmpAccessRow>& rows);

// Copy_SNMP_Values: rows whose N ID and V ID still name a node or variable give it their values.
void Copy_SNMP_Values(const std::vector<SnmpAccessRow>& rows, MBusNetwork& network);

} // namespace tess::mbus
