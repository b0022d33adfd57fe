#include "mbus/telegram_report.h"

#include "shell/text_util.h"

#include <cstdio>

#include "mbus/mbus_frames.h"
#include "mbus/scan_tree_text.h"

namespace tess::mbus {
namespace {

std::string hexByte(std::uint8_t b) { return toHex(std::span(&b, 1)); }

std::string vifHex(const TVariable_MBus& v) {
  if (v.dif == 0x0F || v.dif == 0x1F) return "";
  return hexByte(v.vifvalue);
}

} // namespace

std::string telegramText(const DecodedTelegram& t) {
  std::string s;
  s += "Primary Address = " + std::to_string(t.address) + " - CI = $" + hexByte(t.ci) +
       " - Secondary Address = " + t.idText + " - Manufacturer = " + t.manufacturerLetters + "(" +
       std::to_string(t.manufacturer) + ") - Version = " + std::to_string(t.version) +
       " - Type = " + t.mediumText + " - Access Number = " + std::to_string(t.accessNumber) +
       " - Status = $" + hexByte(t.status) + (t.moreRecords ? " - More records follow" : "") + "\n";
  for (std::size_t i = 0; i < t.records.size(); ++i) {
    const TVariable_MBus& v = t.records[i];
    s += "  " + std::to_string(i + 1) + ": Value = " + v.ValueStr + " - Type = " + v.Description +
         " (U" + std::to_string(v.device) + "S" + std::to_string(v.storage_number) + "T" +
         std::to_string(v.tarif) + ")";
    s += " - ";
    s += v.FunctionFieldStr;
    s += " - ";
    s += v.DataFieldStr;
    s += " - DIF = $" + hexByte(v.dif);
    if (!vifHex(v).empty()) s += " - VIF = $" + vifHex(v);
    if (!v.DIFE_List.empty()) s += " - DIFE = " + v.DIFE_List.substr(0, v.DIFE_List.size() - 1);
    if (!v.VIFE_List.empty()) s += " - VIFE = " + v.VIFE_List.substr(0, v.VIFE_List.size() - 1);
    s += " - DATA = $" + v.Data_Hex;
    if (v.errata) {
      s += " - ERROR: ";
      s += v.sterror;
    }
    s += "\n";
  }
  return s;
}

std::string slaveText(const TSlave_MBus& m) {
  std::string s = meterLine(m) + "\n";
  for (const TVariable_MBus& v : m.List_Var) {
    s += "  " + recordLine(v);
    if (v.errata) {
      s += " - ERROR: ";
      s += v.sterror;
    }
    s += "\n";
  }
  return s;
}

std::string telegramJson(const DecodedTelegram& t) {
  std::string s = "{";
  s += "\"address\": " + std::to_string(t.address);
  s += ", \"ci\": " + std::to_string(t.ci);
  s += ", \"id\": " + jsonQuote(t.idText);
  s += ", \"manufacturer\": " + jsonQuote(t.manufacturerLetters);
  s += ", \"manufacturer_code\": " + std::to_string(t.manufacturer);
  s += ", \"version\": " + std::to_string(t.version);
  s += ", \"medium\": " + std::to_string(t.medium);
  s += ", \"medium_text\": " + jsonQuote(t.mediumText);
  s += ", \"access_number\": " + std::to_string(t.accessNumber);
  s += ", \"status\": " + std::to_string(t.status);
  s += std::string(", \"more_records\": ") + (t.moreRecords ? "true" : "false");
  s += ", \"records\": [";
  for (std::size_t i = 0; i < t.records.size(); ++i) {
    const TVariable_MBus& v = t.records[i];
    if (i) s += ", ";
    s += "{\"dif\": " + jsonQuote(hexByte(v.dif));
    s += ", \"vif\": " + jsonQuote(vifHex(v));
    s += ", \"data_field\": " + std::to_string(v.dimension);
    s += ", \"function\": " + std::to_string(v.function_fild);
    s += ", \"storage\": " + std::to_string(v.storage_number);
    s += ", \"tariff\": " + std::to_string(v.tarif);
    s += ", \"subunit\": " + std::to_string(v.device);
    s += ", \"raw\": " + jsonQuote(v.Data_Hex);
    s += ", \"value\": " + jsonQuote(v.ValueStr);
    s += ", \"quantity\": " + jsonQuote(v.Description);
    s += ", \"unit\": " + jsonQuote(v.VIF_ASCII);
    s += ", \"data_field_text\": " + jsonQuote(v.DataFieldStr);
    s += ", \"function_text\": " + jsonQuote(v.FunctionFieldStr);
    s += ", \"type_index\": " + std::to_string(v.type_data);
    s += ", \"vife_index\": " + std::to_string(v.Type_Data_Vife);
    s += std::string(", \"errata\": ") + (v.errata ? "true" : "false");
    s += ", \"error\": " + jsonQuote(v.sterror) + "}";
  }
  s += "]}";
  return s;
}

} // namespace tess::mbus
