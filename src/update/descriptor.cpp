#include "update/descriptor.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <pugixml.hpp>
#include <sstream>

#include "build_settings.h"
#include "shell/file_util.h"
#include "shell/text_util.h"

namespace tess {
namespace {

using K = OperationKind;
namespace fs = std::filesystem;

bool isOneOf(Variant v, std::initializer_list<Variant> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

std::string hexCode(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// How many processors of the product carry a protection code.
std::size_t protectionCount(Variant v) {
  if (!isDescriptorStyle(v)) return 0;
  if (v == 10) return 3;
  if (isOneOf(v, {0, 4, 6, 8, 9, 11, 12, 13, 17, 18, 21, 36, 1018, 2004})) return 2;
  return 1;
}

// Codes named in the build settings for this product; empty when it derives its own.
std::vector<std::string> configuredCodes(Variant v) {
  for (const std::string& entry : split(build::kProtectionCodes, ' ')) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    const auto number = parseInteger(std::string_view(entry).substr(0, eq));
    if (number && *number == v) return split(std::string_view(entry).substr(eq + 1), ',');
  }
  return {};
}

// Which protection code an operation names: none, the first or the second processor's.
enum class Proc { None, P1, P2 };

struct OpRow {
  K kind;
  const char* file; // banks only
  const char* address;
  Proc proc;
};

struct OpTable {
  std::vector<OpRow> firmware;
  std::vector<OpRow> banks;
};

// The write steps of each product (the M-Bus products have their own function).
OpTable operationTable(Variant v) {
  const OpRow f1{K::F, nullptr, nullptr, Proc::P1};
  const OpRow fk2{K::FK, nullptr, nullptr, Proc::P2};
  const OpRow f0{K::F, nullptr, nullptr, Proc::None};
  switch (v) {
  case 0:
    return {{f1, fk2},
            {{K::C, "bank1.bin", "0x68000", Proc::P1},
             {K::CK, "bank3.bin", nullptr, Proc::P2},
             {K::T, "bank2.bin", "0x50000", Proc::P1},
             {K::T, "bank2.bin", "0x80000", Proc::P2}}};
  case 4:
  case 2004:
    return {{f1, fk2},
            {{K::C, "bank.bin", "0x68000", Proc::P1},
             {K::CK, "bank1.bin", nullptr, Proc::P2},
             {K::T, "bank2.bin", "0x80000", Proc::P2}}};
  case 6:
  case 11:
    return {{f1, fk2},
            {{K::C, "bank1.bin", "0x68000", Proc::P1},
             {K::CK, "bank3.bin", nullptr, Proc::P2},
             {K::T, "bank2.bin", "0x58000", Proc::P1},
             {K::T, "bank2.bin", "0x80000", Proc::P2}}};
  case 8:
    return {{f1, fk2},
            {{K::C, "bank1.bin", "0x68000", Proc::P1},
             {K::CK, "bank3.bin", nullptr, Proc::P2},
             {K::T, "bank2.bin", "0x56000", Proc::P1},
             {K::T, "bank4.bin", "0x80000", Proc::P2}}};
  case 9:
  case 36: // compiles with the family of 9, so it is written as 9 is
    return {{f1, fk2},
            {{K::C, "bank.bin", "0x68000", Proc::P1}, {K::CK, "bank_K64.bin", nullptr, Proc::P2}}};
  case 12:
  case 13:
    return {{f1, fk2},
            {{K::C, "bank.bin", "0x68000", Proc::P1}, {K::CK, "bank1.bin", nullptr, Proc::P2}}};
  case 15:
  case 34:
    return {
        {f0},
        {{K::C, "bank1.bin", "0x68000", Proc::None}, {K::T, "bank2.bin", "0x50000", Proc::None}}};
  case 16:
  case 20:
  case 25:
  case 26:
  case 37: return {{f0}, {{K::C, "bank.bin", "0x68000", Proc::None}}};
  case 17:
    return {{f1, fk2},
            {{K::C, "bank.bin", "0x68000", Proc::P1},
             {K::CK, "bank1_K64.bin", nullptr, Proc::P2},
             {K::T, "bank2_K64.bin", "0x80000", Proc::P2}}};
  case 18:
  case 1018:
    return {{f1, fk2},
            {{K::C, "bank.bin", "0x62000", Proc::P1},
             {K::CK, "bank1.bin", nullptr, Proc::P2},
             {K::T, "bank2.bin", "0x80000", Proc::P2}}};
  case 19:
  case 30: return {{f0}, {{K::C, "bank.bin", "0x62000", Proc::None}}};
  case 27:
    return {
        {f0},
        {{K::C, "bank1.bin", "0x68000", Proc::None}, {K::T, "bank2.bin", "0x50000", Proc::None}}};
  case 28:
  case 32:
    return {
        {f0},
        {{K::C, "bank1.bin", "0x68000", Proc::None}, {K::T, "bank2.bin", "0x58000", Proc::None}}};
  case 33:
    return {
        {f0},
        {{K::C, "bank1.bin", "0x68000", Proc::None}, {K::T, "bank2.bin", "0x56000", Proc::None}}};
  case 35:
    return {{{K::FK, nullptr, nullptr, Proc::P1}},
            {{K::CK, "bank1.bin", nullptr, Proc::P1}, {K::T, "bank2.bin", "0x80000", Proc::P1}}};
  case 29:
    return {
        {{K::NF, nullptr, nullptr, Proc::None}},
        {{K::NC, "bank1.bin", "0x07000", Proc::None}, {K::NC, "bank2.bin", "0x68800", Proc::None}}};
  case 31:
    return {{{K::NF, nullptr, nullptr, Proc::None}}, {{K::NC, "bank.bin", "0x07000", Proc::None}}};
  default: return {};
  }
}

// Ope_GoToApp_After of a bank step: "1" ends its processor's sequence.
bool bankGoesToApp(Variant v, K kind, std::size_t bankIndex) {
  switch (kind) {
  case K::C: return !isOneOf(v, {0, 6, 8, 11, 15, 27, 28, 32, 33, 34});
  case K::CK: return !isOneOf(v, {0, 4, 6, 8, 11, 17, 18, 35, 1018, 2004});
  case K::NC: return !(v == 29 && bankIndex == 0);
  default: return true;
  }
}

// The values that differ between the kinds.
void setKindValues(UpdateOperation& op) {
  static const char* const kNData = "0x00, 0x00, 0x00, 0x01";
  auto set = [&](const char* css, const char* cmd, const char* widAddress, const char* widCommand,
                 const char* widData) {
    op.addressCss = css;
    op.commandCss = cmd;
    op.widAddress = widAddress;
    op.widCommand = widCommand;
    op.widData = widData;
  };
  switch (op.kind) {
  case K::F: set("0x78100", "0x0B", "0x78300", "0x0B", ""); break;
  case K::FK: set("0x7A00", "0x02", "0x78300", "0x0B", ""); break;
  case K::C:
  case K::CK:
  case K::T:
  case K::MBusBank: set("0x50100", "0x0B", "0x78300", "0x0B", ""); break;
  case K::NF:
  case K::NC: set("0x07A00", "0x02", "0x07810", "0x02", kNData); break;
  case K::MBusFirmware: set("0x78100", "0x0B", "0x78200", "0x0B", ""); break;
  case K::Stm32Firmware:
    set("0x08020400", "0x02", "", "", "");
    op.internalData = false;
    break;
  case K::Stm32Bank: set("0x50100", "0x0B", "0x07810", "0x02", kNData); break;
  }
}

std::string joined(const std::vector<std::string>& codes) {
  std::string out;
  for (const std::string& code : codes) {
    if (!out.empty()) out += ", ";
    out += code;
  }
  return out;
}

struct Builder {
  const UpdateInputs& in;
  fs::path bin() const { return in.configFolder / "bin"; }

  UpdateOperation firmware(K kind, std::string protection, fs::path file,
                           const char* address = "0x8000") const {
    UpdateOperation op;
    op.kind = kind;
    op.protection = std::move(protection);
    op.file = pathIgnoringCase(file);
    op.startAddress = address;
    op.firmware = true;
    op.readBack = in.boxes.readFirmware;
    op.goToAppAfter = !in.boxes.configuration;
    setKindValues(op);
    return op;
  }
  UpdateOperation bank(K kind, std::string protection, const char* file, const char* address,
                       bool goToApp) const {
    UpdateOperation op;
    op.kind = kind;
    op.protection = std::move(protection);
    op.file = bin() / file;
    op.startAddress = address;
    op.firmware = false;
    op.readBack = in.boxes.readConfiguration;
    op.goToAppAfter = goToApp;
    setKindValues(op);
    return op;
  }
};

void addMBusOperations(const Builder& b, UpdateDescriptor& d) {
  const Variant v = b.in.variant;
  const std::vector<std::string> c10 = protectionCodes(10);
  const std::vector<std::string> c21 = protectionCodes(21);
  // Both products name the codes of both, so one firmware serves either board.
  const std::string mainText = joined({c10[0], c10[1], c21[0]});
  const std::string secondText = joined({c10[2], c21[1]});
  const std::string model = variantInfo(v).model;
  if (b.in.boxes.firmware) {
    d.operations.push_back(
        b.firmware(K::MBusFirmware, mainText, b.in.masterFolder / mainFirmwareFile(v, 0)));
    UpdateOperation second =
        b.firmware(K::MBusFirmware, secondText, b.in.masterFolder / ("Sim" + model + "_B244.sim"));
    second.widAddress = "0x78300";
    d.operations.push_back(std::move(second));
  }
  if (b.in.boxes.configuration) {
    d.operations.push_back(b.bank(K::MBusBank, mainText, "bank.bin", "0x50000", true));
    d.operations.push_back(b.bank(K::MBusBank, secondText, "bank1.bin", "0x68000", false));
    d.operations.push_back(b.bank(K::MBusBank, secondText, "bank2.bin", "0x50800", v == 10));
    if (v == 21) d.operations.push_back(b.bank(K::MBusBank, c21[1], "bank3.bin", "0x80000", true));
  }
}

void addStm32Operations(const Builder& b, UpdateDescriptor& d) {
  d.hasStm32 = true;
  if (b.in.boxes.firmware)
    d.stm32Operations.push_back(
        b.firmware(K::Stm32Firmware, "", b.in.masterFolder / "SimX12_STM32.sim", "0x08040000"));
  if (b.in.boxes.configuration)
    d.stm32Operations.push_back(b.bank(K::Stm32Bank, "", "bank1.bin", "0x08020800", true));
}

std::string title(Variant v) {
  const std::string tail = " Ethernet Update";
  if (v == 1018) return std::string(build::kOemAFirm) + " - " + build::kOemAModel + tail;
  if (v == 2004) return std::string(build::kOemBFirm) + " - " + build::kOemBModel + tail;
  return std::string(build::kVendorName) + " - " + softwareCode(v) + tail;
}

void addText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node node = parent.append_child(name);
  node.text().set(text.c_str());
}

void writeOperation(pugi::xml_node operations, const UpdateOperation& op) {
  pugi::xml_node n = operations.append_child("Operation");
  addText(n, "Ope_Protection_Enabled", op.protection);
  addText(n, "Ope_GoToBoot_Before", "0");
  addText(n, "Ope_GoToApp_Before", "0");
  addText(n, "Ope_IP_Address", "");
  addText(n, "Ope_Port", "2008");
  addText(n, "Ope_Port_Sec", "2007");
  addText(n, "Ope_Erase_Memory", "0");
  addText(n, "Ope_FileName", pathText(op.file));
  addText(n, "Ope_Start_Address", op.startAddress);
  addText(n, "Ope_Memory_Type", "0");
  addText(n, "Ope_Bank_Type", op.firmware ? "1" : "2");
  addText(n, "Ope_Read_Back", op.readBack ? "1" : "0");
  addText(n, "Ope_Write_CSS", op.firmware ? "1" : "0");
  addText(n, "Ope_Address_CSS", op.addressCss);
  addText(n, "Ope_Command_CSS", op.commandCss);
  if (op.internalData) {
    addText(n, "Ope_Write_Internal_Data", "0");
    addText(n, "Ope_WID_Address", op.widAddress);
    addText(n, "Ope_WID_Command", op.widCommand);
    addText(n, "Ope_WID_Data", op.widData);
  }
  addText(n, "Ope_GoToApp_After", op.goToAppAfter ? "1" : "0");
}

} // namespace

bool isDescriptorStyle(Variant v) {
  return isValidVariant(v) && !isOneOf(v, {1, 2, 3, 5, 7, 14, 22, 23, 24});
}

std::vector<std::string> protectionCodes(Variant v) {
  const std::size_t count = protectionCount(v);
  if (count == 0) return {};
  std::vector<std::string> codes = configuredCodes(v);
  if (codes.size() == count) return codes;
  codes.clear();
  const unsigned first = build::kProtectionCodeBase + 4u * static_cast<unsigned>(variantOrdinal(v));
  for (std::size_t i = 0; i < count; ++i)
    codes.push_back(hexCode(first + static_cast<unsigned>(i)));
  return codes;
}

std::string mainFirmwareFile(Variant v, int mapType) {
  const std::string model = variantInfo(v == 1018 ? 18 : v).model;
  if (isOneOf(v, {16, 17, 18, 19, 1018}) && mapType != 1) return "Sim" + model + "_FixMap.sim";
  return "Sim" + model + ".sim";
}

std::string k64FirmwareFile(Variant v) {
  const Variant owner = v == 2004 ? 4 : v == 1018 ? 18 : v;
  return "Sim" + std::string(variantInfo(owner).model) + "_K64.sim";
}

UpdateDescriptor buildDescriptor(const UpdateInputs& in) {
  const Variant v = in.variant;
  UpdateDescriptor d;
  d.title = title(v);
  d.address = in.address.text();
  d.applicationPort =
      isOneOf(v, {0, 4, 6, 11, 12, 13, 20, 25, 26, 27, 28, 29, 31, 2004}) ? "5000" : "10000";
  d.addressProtection = (v == 29 || v == 31) ? "0x07800" : "0x78000";
  if (isOneOf(v, {0, 4, 6, 8, 9, 11, 12, 13, 17, 18, 35, 36, 1018, 2004}))
    d.addressProtectionSec = "0x07800";
  d.protections = protectionCodes(v);
  const Builder b{in};
  if (v == 10 || v == 21) {
    addMBusOperations(b, d);
    return d;
  }
  auto code = [&](Proc proc) -> std::string {
    switch (proc) {
    case Proc::P1: return d.protections.at(0);
    case Proc::P2: return d.protections.at(1);
    case Proc::None: break;
    }
    return {};
  };
  const OpTable table = operationTable(v);
  if (in.boxes.firmware)
    for (const OpRow& row : table.firmware) {
      const std::string file =
          row.kind == K::FK ? k64FirmwareFile(v) : mainFirmwareFile(v, in.mapType);
      d.operations.push_back(b.firmware(row.kind, code(row.proc), in.masterFolder / file));
    }
  if (in.boxes.configuration)
    for (std::size_t i = 0; i < table.banks.size(); ++i) {
      const OpRow& row = table.banks[i];
      d.operations.push_back(b.bank(row.kind, code(row.proc), row.file,
                                    row.kind == K::CK ? "0x07000" : row.address,
                                    bankGoesToApp(v, row.kind, i)));
    }
  if (v == 12) addStm32Operations(b, d);
  return d;
}

std::string descriptorXml(const UpdateDescriptor& d) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("Ethernet_Update");
  addText(root, "Version", "1000");
  addText(root, "Title", d.title);
  addText(root, "IP_Address_Dev", d.address);
  addText(root, "Application_Port", d.applicationPort);
  addText(root, "Boot_Port", "2008");
  addText(root, "Boot_Port_Sec", "2007");
  addText(root, "Address_Protection", d.addressProtection);
  if (!d.addressProtectionSec.empty())
    addText(root, "Address_Protection_Sec", d.addressProtectionSec);
  pugi::xml_node protections = root.append_child("Protections");
  for (const std::string& code : d.protections)
    addText(protections, "Protection", code);
  pugi::xml_node operations = root.append_child("Operations");
  for (const UpdateOperation& op : d.operations)
    writeOperation(operations, op);
  if (d.hasStm32) {
    pugi::xml_node stm32 = root.append_child("STM32");
    addText(stm32, "Address_Protection", "0x08020000");
    pugi::xml_node stmOps = stm32.append_child("Operations");
    for (const UpdateOperation& op : d.stm32Operations)
      writeOperation(stmOps, op);
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

} // namespace tess
