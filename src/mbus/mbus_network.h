#pragma once
// The meter network: nodes (meters) that own their variables (values copied from each answer),
// the fixed lists the editor offers, and M_Bus.xml read and written as one document.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/variant_registry.h"

namespace tess::mbus {

// SNMP settings of one published object (variant 21).
struct SnmpSettings {
  std::string CommName;
  bool OnChange = false;
  bool OnTimer = false;
  long long Timer = 0; // milliseconds
  std::string Desc;
  std::string IP_Add;
  std::string Mnemonic;
  bool operator==(const SnmpSettings&) const = default;
};

struct TVariabile {
  bool Enable = true;
  std::string Description;
  int Type_Of_Data = 0;   // index into typeOfDataList()
  int Function_Field = 0; // index into functionFieldList()
  int Dimension = 0;      // index into dimensionList()
  int Unita = 0;
  bool Scale = false;
  long long Storage_Number = 0;
  long long Tariff = 0;
  int VIFE = 0; // index into vifeList()
  bool BCDtoINT = false;
  int SWAP = 0;
  int Length = 0; // bytes when Dimension is "Variable Length"
  std::string VIF_ASCII;
  bool TP_Mod_Regs = false;
  int Position = 1;
  bool ForceInteger32 = false;
  int Post_Operation = 0; // index into postOperationList()
  bool Conv_Float = false;
  SnmpSettings Var; // Var_CommName ... Var_Mnemonic
  bool operator==(const TVariabile&) const = default;
};

struct TNodo {
  bool Enable = true;
  std::string Description;
  long long Node_ID_Primary = 1;
  long long Node_ID_Secondary = 1;
  bool Send_SNK = false;
  bool Reset_App = false;
  std::vector<TVariabile> Var_List;
  bool Node_State = false;
  bool Ident_Num = false;
  bool BCDtoINT_IN = false;
  int Swap_Ident = 0;
  int Node_ID_Type = 0;  // 0 primary, 1 secondary
  int Var_List_Type = 0; // 0 "By Type", 1 "By Position"
  int Cut_After = 0;     // read at most Cut_After + 1 frames
  SnmpSettings NS;       // node-state object
  SnmpSettings IN;       // identification-number object
  bool operator==(const TNodo&) const = default;

  // The address the node is polled by: secondary for type 1, else primary.
  long long activeAddress() const {
    return Node_ID_Type == 1 ? Node_ID_Secondary : Node_ID_Primary;
  }
};

struct MBusNetwork {
  std::vector<TNodo> nodes;
  bool operator==(const MBusNetwork&) const = default;
};

// Dimension indexes.
enum Dim : int { kDim8, kDim16, kDim32, kDim64, kDim24, kDim48, kDim32Real, kDimVariable };
constexpr int kTypeTimePoint = 20;
constexpr int kTypeVifAscii = 21;

// The fixed lists, stored by index.
const std::array<std::string_view, 26>& typeOfDataList();
const std::array<std::string_view, 126>& vifeList();
const std::array<std::string_view, 4>& functionFieldList();
const std::array<std::string_view, 8>& dimensionList();
const std::array<std::string_view, 13>& postOperationList();

// Get_Node_Desc / Get_Var_Desc.
std::string Get_Node_Desc(const TNodo& node);
std::string Get_Var_Desc(const TVariabile& var);
// The tree texts of the editor.
std::string nodeTreeText(const TNodo& node);
std::string variableTreeText(const TVariabile& var);

// Copies for "Paste": every field, the SNMP settings left empty.
TVariabile pastedVariable(const TVariabile& var);
TNodo pastedNode(const TNodo& node, int idType, long long primary, long long secondary);

// Reading M_Bus.xml. SNMP attributes are read only by variant 21; attributes the format does not
// know are ignored. A variable without integer Type, Fun_Field or Dim is an error naming the node,
// the variable and the attribute.
struct NetworkReadResult {
  bool exists = false;
  MBusNetwork network;
  std::string error; // empty: read
  bool ok() const { return error.empty(); }
};
NetworkReadResult parseNetworkXml(std::string_view xml, Variant variant);
// A missing file is an empty network (exists false); a file that cannot be read is an error.
NetworkReadResult readNetworkFile(const std::filesystem::path& path, Variant variant);

// Writing: the document text, and the file written whole and atomically.
std::string networkXml(const MBusNetwork& network, Variant variant);
bool writeNetworkFile(const std::filesystem::path& path, const MBusNetwork& network,
                      Variant variant, std::string* error = nullptr);

// Stores the output size into ParGen.xml's PROFINET_NB_OUT (created when missing), keeping every
// other element; atomically. False with the reason when the file cannot be read or written.
bool storeOutputSize(const std::filesystem::path& parGen, long long bytes, std::string* error);

} // namespace tess::mbus
