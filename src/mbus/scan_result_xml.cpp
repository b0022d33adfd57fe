#include "mbus/scan_result_xml.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

#include "mbus/mbus_network.h"
#include "mbus/messages.h"
#include "shell/file_util.h"
#include "shell/xml_budget.h"

namespace tess::mbus {
namespace {

const char* flag(bool on) { return on ? "1" : "0"; }

// The network file keeps the index of the editor's 1..250 choice, and the device reads that
// index + 1 telegrams: a scan that read N telegrams per meter stores N - 1.
int storedCutAfter(int telegrams) { return std::clamp(telegrams, 1, 250) - 1; }

} // namespace

int scanTargetCode(Variant variant) { return variant == 21 ? 20 : 11; }

SaveConfOptions scanSaveOptions(Variant variant, const ScanSettings& s, bool append,
                                bool bcdToInt) {
  static constexpr std::uint32_t kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
  SaveConfOptions o;
  o.append = append;
  o.targetCode = scanTargetCode(variant);
  const auto rate = std::find(std::begin(kRates), std::end(kRates), s.Baudrate);
  o.baudIndex = rate == std::end(kRates) ? 3 : static_cast<int>(rate - std::begin(kRates));
  o.parityIndex = static_cast<int>(s.parity);
  o.nodeIdType = s.ScanType == ScanBy::saSecondaryAddress ? 1 : 0;
  o.sendSndNke = s.Send_SND_NKE;
  o.resetApp = s.App_Reset;
  o.cutAfter = s.Cut_After;
  o.bcdToInt = bcdToInt;
  return o;
}

int dimensionIndex(int dataField) {
  switch (dataField) {
  case 1:
  case 9: return 0; // "8"
  case 2:
  case 10: return 1; // "16"
  case 3:
  case 11: return 4; // "24"
  case 4:
  case 12: return 2; // "32"
  case 5: return 6;  // "32 Real"
  case 6:
  case 14: return 5; // "48"
  case 7: return 3;  // "64"
  case 13: return 7; // "Variable Length"
  default: return 255;
  }
}

bool tickedByDefault(const TVariable_MBus& v) {
  return v.type_data >= 0 && v.type_data < static_cast<int>(typeOfDataList().size()) &&
         dimensionIndex(v.dimension) != 255;
}

void applyDefaultTicks(std::vector<TSlave_MBus>& slaves) {
  for (TSlave_MBus& m : slaves) {
    m.Enable = true;
    for (TVariable_MBus& v : m.List_Var)
      v.Enable = tickedByDefault(v);
  }
}

int registerCount(const TVariable_MBus& v) {
  switch (dimensionIndex(v.dimension)) {
  case 0:
  case 1: return 1;
  case 4:
  case 2:
  case 6: return 2;
  case 5: return 3;
  case 3: return 4;
  case 7: return static_cast<int>(std::nearbyint((v.nbyte + 1) / 2.0)); // half to even
  default: return 0;
  }
}

bool buildScanResultXml(const std::vector<TSlave_MBus>& slaves, const SaveConfOptions& o,
                        const std::string& existing, std::string& xml, std::string& error) {
  xml.clear();
  if (slaves.empty()) return true;
  pugi::xml_document doc;
  pugi::xml_node root;
  if (o.append) {
    if (std::string refusal = xmlDensityRefusal(existing, "M_Bus.xml"); !refusal.empty()) {
      error = std::move(refusal);
      return false;
    }
    const pugi::xml_parse_result parsed = doc.load_string(existing.c_str());
    root = doc.document_element();
    if (!parsed || !root) {
      error = msg::kExistingFileUnreadable + std::string(parsed.description());
      return false;
    }
  } else {
    root = doc.append_child("M-Bus_Network");
  }
  for (const TSlave_MBus& m : slaves) {
    pugi::xml_node node = root.append_child("Nodo");
    // The network editor reads Enable_Node; Node_Enable stays for readers of older scan files.
    node.append_attribute("Enable_Node") = flag(m.Enable);
    node.append_attribute("Node_Enable") = flag(m.Enable);
    node.append_attribute("ID_Primary") = static_cast<unsigned>(m.Primary_Addresss);
    node.append_attribute("ID_Secondary") = m.Secondary_Addresss.c_str();
    node.append_attribute("Node_ID_Type") = o.nodeIdType;
    node.append_attribute("Descrizione") = m.descManufacture.c_str();
    node.append_attribute("Send_SND_NKE") = flag(o.sendSndNke);
    node.append_attribute("Reset_App") = flag(o.resetApp);
    node.append_attribute("Cut_After") = storedCutAfter(o.cutAfter);
    int reg = 1;
    for (std::size_t i = 0; i < m.List_Var.size(); ++i) {
      const TVariable_MBus& v = m.List_Var[i];
      pugi::xml_node var = node.append_child("Variabile");
      const std::string desc = v.Description + " (U" + std::to_string(v.device) + "S" +
                               std::to_string(v.storage_number) + "T" + std::to_string(v.tarif) +
                               ")";
      // The editor lists "Minimum" before "Maximum": function fields 1 and 2 swap.
      int function = v.function_fild;
      if (function == 1 || function == 2) function = 3 - function;
      const int dim = dimensionIndex(v.dimension);
      var.append_attribute("Enable") = flag(v.Enable);
      var.append_attribute("Position") = static_cast<unsigned>(i + 1);
      var.append_attribute("Desc") = desc.c_str();
      var.append_attribute("Type") = v.type_data;
      var.append_attribute("VIF_ASCII") = v.type_data == 21 ? v.VIF_ASCII.c_str() : "";
      var.append_attribute("Fun_Field") = function;
      var.append_attribute("Length") = dim == 7 ? v.nbyte : 0;
      var.append_attribute("ModReg") = reg;
      var.append_attribute("Dim") = dim;
      var.append_attribute("Unit") = v.device;
      var.append_attribute("StoNumber") = static_cast<unsigned long long>(v.storage_number);
      var.append_attribute("Tariff") = v.tarif;
      var.append_attribute("VIFE") = v.Type_Data_Vife;
      var.append_attribute("ModScale") = "0";
      var.append_attribute("BCDtoINT") = flag(v.Is_BCD && o.bcdToInt);
      var.append_attribute("SWAP") = "0";
      reg += registerCount(v);
    }
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  xml = out.str();
  return true;
}

bool Save_XML_Conf_Wired(const std::vector<TSlave_MBus>& slaves, const SaveConfOptions& options,
                         const std::filesystem::path& file, std::string& error) {
  if (slaves.empty()) return true;
  std::string existing;
  std::string why;
  if (options.append && !readFileBytes(file, existing, &why)) {
    error = msg::cannotReadFile(pathText(file), why);
    return false;
  }
  std::string xml;
  if (!buildScanResultXml(slaves, options, existing, xml, error)) return false;
  return writeFileAtomic(file, xml, &error);
}

} // namespace tess::mbus
