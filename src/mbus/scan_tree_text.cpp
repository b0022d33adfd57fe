#include "mbus/scan_tree_text.h"

#include "mbus/mbus_frames.h"

namespace tess::mbus {

std::string meterLine(const TSlave_MBus& m) {
  return "Primary Address = " + std::to_string(m.Primary_Addresss) +
         " - Secondary Address = " + m.Secondary_Addresss + " - Manufacturer = " +
         m.descManufacture + "(" + std::to_string(m.Manufacture) +
         ") - Version = " + std::to_string(m.Version) + " - Type = " + m.descmedium;
}

std::string recordLine(const TVariable_MBus& v) {
  return "Value = " + v.ValueStr + " - Type = " + v.Description + " (U" +
         std::to_string(v.device) + "S" + std::to_string(v.storage_number) + "T" +
         std::to_string(v.tarif) + ")";
}

std::string recordDetailLine(const TVariable_MBus& v, int line) {
  switch (line) {
  case 0: return "Storage Number = " + std::to_string(v.storage_number);
  case 1: return "Tariff = " + std::to_string(v.tarif);
  case 2: return "Unit = " + std::to_string(v.device);
  case 3: return "Data Field = " + std::string(v.DataFieldStr);
  case 4: return "Function Field = " + std::string(v.FunctionFieldStr);
  case 5: return "Type = " + v.Description;
  case 6: return "Value = " + v.ValueStr;
  case 7: return "DIF = " + std::to_string(v.dif);
  case 8: return "VIF = $" + toHex(std::span(&v.vifvalue, 1));
  case 9: return "DIFE = " + v.DIFE_List;
  case 10: return "VIFE = " + v.VIFE_List;
  case 11: return "DATA = $" + v.Data_Hex;
  default: return {};
  }
}

} // namespace tess::mbus
