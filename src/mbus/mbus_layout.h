#pragma once
// The data layout of a meter network: where each published value lies in the gateway's data
// area. The editor's byte count, the address map, the network image and the output size of the
// automatic calculation all come from layoutNetwork, so they cannot disagree.

#include <cstddef>
#include <string>
#include <vector>

#include "mbus/mbus_network.h"
#include "params/par_gen_file.h"

namespace tess::mbus {

struct LayoutOptions {
  bool fixedSnmpMap = false; // variant 21 with the fixed map: 3, 8 and 20 bytes per object
  bool singleSlave = false;  // working mode 1: every node starts at position 4
  bool convFloat = false;    // Conv_Float takes part (variant 21 with the variable map)
};

// The options of a variant as ParGen.xml sets them (SNMP_MAP, Working_mode).
LayoutOptions layoutOptions(Variant variant, const ParGenFile& parGen);
// Variant 21's map choice: SNMP_MAP trimmed and upper-cased reads "VARIABLE".
bool variableSnmpMap(const ParGenFile& parGen);

struct VariablePlace {
  std::size_t index = 0; // in the node's Var_List
  int position = 0;      // first byte of the value
  int size = 0;
  int after = 0;      // first byte after the value (the scale byte when there is one)
  bool scale = false; // a scale byte follows
};

struct NodePlace {
  std::size_t index = 0; // in the network
  int statePosition = 0;
  int stateSize = 0; // 0 without Node_State
  int identPosition = 0;
  int identSize = 0;                    // 0 without Ident_Num
  std::vector<VariablePlace> variables; // enabled variables, in order
};

struct NetworkLayout {
  // Enabled nodes with at least one enabled variable, in order: the nodes the device polls.
  std::vector<NodePlace> nodes;
  int end = 0;       // highest position used + 1
  int bytesUsed = 1; // Calcola_Byte_Usati: end, 0 reported as 1
};

// Bytes a variable's value takes (without its scale byte).
int valueSize(const TVariabile& var, const LayoutOptions& options);

NetworkLayout layoutNetwork(const MBusNetwork& network, const LayoutOptions& options);

// The address map CSV (8-bit text, CR LF): header, then a line per published value.
std::string addressMapCsv(const MBusNetwork& network, const NetworkLayout& layout);

} // namespace tess::mbus
