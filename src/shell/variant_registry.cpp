#include "shell/variant_registry.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "build_settings.h"
#include "shell/variant_sets.h"

namespace tess {
namespace {

constexpr StepInfo kSteps[] = {
    {Step::New, "Btn_New", 17, nullptr},
    {Step::Open, "Btn_Open", 18, nullptr},
    {Step::ParGen, "Btn_Prm_Gen", 19, nullptr},
    {Step::CreateBin, "Btn_CreateBin", 20, nullptr},
    {Step::ProfinetXml, "Btn_PROFINET_XML", 21, nullptr},
    {Step::CanRecFrame, "Btn_CAN_Rec_Frame", 22, nullptr},
    {Step::CanSendFrame, "Btn_CAN_Send_Frame", 23, nullptr},
    {Step::CanRecInfo, "Btn_CAN_Rec_Info", 24, nullptr},
    {Step::CanSendInfo, "Btn_CAN_Send_Info", 25, nullptr},
    {Step::DNetNet, "Btn_DNet_Net", 26, nullptr},
    {Step::DNetOffset, "Btn_DNet_Offset", 27, nullptr},
    {Step::ModMSetAccess, "Btn_ModM_SetAccess", 28, nullptr},
    {Step::J1939RecFrame, "Btn_J1939_Rec_Frame", 29, nullptr},
    {Step::J1939SendFrame, "Btn_J1939_Send_Frame", 30, nullptr},
    {Step::NmeaRecFrame, "Btn_NMEA_Rec_Frame", 31, nullptr},
    {Step::NmeaSendFrame, "Btn_NMEA_Send_Frame", 32, nullptr},
    {Step::SdoServer, "Btn_SDO_Server_CANopen", 33, nullptr},
    {Step::SdoClient, "Btn_SDO_Client_CANopen", 34, nullptr},
    {Step::Pdo, "Btn_PDO_CANopen", 35, nullptr},
    {Step::NodeGuard, "Btn_NodeGuard_CANopen", -1, "Set Node Guarding"},
    {Step::ReStartDevices, "Btn_ReStart_Devices_CANopen", -1, "ReStart Devices"},
    {Step::MBus, "Btn_MBus", 36, nullptr},
    {Step::ProfibusGsd, "Btn_PROFIBUS_GSD", 37, nullptr},
    {Step::CanopenEds, "Btn_CANopen_EDS", 899, nullptr},
    {Step::DmxDefault, "Btn_DMX_Default", 940, nullptr},
    {Step::SnmpTrap, "Btn_SNMP_Trap", 961, nullptr},
    {Step::SnmpMib, "Btn_SNMP_MIB", 962, nullptr},
    {Step::ScanDecode, "Btn_ScanDecode", 972, nullptr},
};

using S = Step;
using F = ProjectFile;

// Rows 3 and up of each step table; rows 1 and 2 are the same for every product.
const std::vector<StepRow> kRowsCan = {{S::CanRecFrame, S::CanRecInfo},
                                       {S::CanSendFrame, S::CanSendInfo},
                                       {S::ProfinetXml, {}},
                                       {S::CreateBin, {}}};
const std::vector<StepRow> kRowsDnetMaster = {
    {S::DNetNet, S::DNetOffset}, {S::ProfinetXml, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsPlain = {{S::ProfinetXml, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsProfibus = {{S::ProfinetXml, S::ProfibusGsd}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsModbusMaster = {
    {S::ModMSetAccess, {}}, {S::ProfinetXml, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsJ1939 = {
    {S::J1939RecFrame, {}}, {S::J1939SendFrame, {}}, {S::ProfinetXml, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsNmea = {
    {S::NmeaRecFrame, {}}, {S::NmeaSendFrame, {}}, {S::ProfinetXml, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsCanopen8 = {{S::SdoServer, {}},       {S::SdoClient, {}},
                                            {S::Pdo, {}},             {S::NodeGuard, {}},
                                            {S::ReStartDevices, {}},  {S::ProfinetXml, S::CanopenEds},
                                            {S::CreateBin, {}}};
const std::vector<StepRow> kRowsCanopen24 = {{S::SdoServer, {}},
                                             {S::SdoClient, {}},
                                             {S::Pdo, {}},
                                             {S::ProfinetXml, S::CanopenEds},
                                             {S::CreateBin, {}}};
const std::vector<StepRow> kRowsMBus10 = {{S::MBus, {}}, {S::ProfinetXml, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsCanSnmp = {{S::CanRecFrame, S::CanRecInfo},
                                           {S::CanSendFrame, S::CanSendInfo},
                                           {S::SnmpTrap, {}},
                                           {S::SnmpMib, {}},
                                           {S::CreateBin, {}}};
const std::vector<StepRow> kRowsSnmp = {{S::SnmpTrap, {}}, {S::SnmpMib, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsModbusSnmp = {
    {S::ModMSetAccess, {}}, {S::SnmpTrap, {}}, {S::SnmpMib, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsProfinetSnmp = {
    {S::SnmpTrap, {}}, {S::ProfinetXml, {}}, {S::SnmpMib, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsMBusSnmp = {
    {S::MBus, {}}, {S::SnmpTrap, {}}, {S::SnmpMib, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsDmx = {{S::DmxDefault, {}}, {S::ProfinetXml, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsGsdOnly = {{S::ProfibusGsd, {}}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsJ1939Snmp = {{S::J1939RecFrame, {}},
                                             {S::J1939SendFrame, {}},
                                             {S::SnmpTrap, {}},
                                             {S::SnmpMib, {}},
                                             {S::CreateBin, {}}};
const std::vector<StepRow> kRowsCanopenSnmp = {{S::SdoServer, {}},      {S::SdoClient, {}},
                                               {S::Pdo, {}},            {S::NodeGuard, {}},
                                               {S::ReStartDevices, {}}, {S::SnmpTrap, {}},
                                               {S::SnmpMib, S::CanopenEds}, {S::CreateBin, {}}};
const std::vector<StepRow> kRowsUpdateOnly = {{S::CreateBin, {}}};

const std::vector<ProjectFile> kFilesCan = {F::CanRecFrames, F::CanSendFrames, F::CanRecInfo,
                                            F::CanSendInfo};
const std::vector<ProjectFile> kFilesDnet = {F::DnetNet, F::DnetDefOff};
const std::vector<ProjectFile> kFilesNone = {};
const std::vector<ProjectFile> kFilesModbus = {F::ModbusSetAccess};
const std::vector<ProjectFile> kFilesJ1939 = {F::J1939RecFrames, F::J1939SendFrames};
const std::vector<ProjectFile> kFilesNmea = {F::NmeaRecFrames, F::NmeaSendFrames};
const std::vector<ProjectFile> kFilesCanopen = {F::SdoServer, F::SdoClient, F::Pdo, F::ReStart,
                                                F::NodeGuard};
const std::vector<ProjectFile> kFilesMBus = {F::MBus};
const std::vector<ProjectFile> kFilesModbusTcp = {F::ModbusTcpSetAccess};
const std::vector<ProjectFile> kFilesDmx = {F::DmxDefaultValues};

struct Row {
  Variant v;
  const char* model;
  const char* pair;
  const char* desc;
  const char* version;
  const std::vector<StepRow>& rows;
  int labels;
  const std::vector<ProjectFile>& files;
  const char* group;
};

// clang-format off
const Row kRows[] = {
  {0, "X00", "PROFINET / CAN ", "PROFINET / CAN - Converter", "1.115", kRowsCan, 6, kFilesCan, "GB_CAN"},
  {1, "X01", "PROFINET / DeviceNet m ", "PROFINET / DeviceNet Master - Converter", "1.102", kRowsDnetMaster, 5, kFilesDnet, "GB_DNET_Master"},
  {2, "X02", "PROFINET / DeviceNet s ", "PROFINET / DeviceNet Slave - Converter", "1.104", kRowsPlain, 4, kFilesNone, "GB_DNET_Slave"},
  {3, "X03", "PROFINET / PROFIBUS s ", "PROFINET / PROFIBUS Slave - Converter", "1.205", kRowsProfibus, 4, kFilesNone, "GB_PROFIBUS_Slave"},
  {4, "X04", "PROFINET / Modbus m ", "PROFINET / Modbus Master - Converter", "1.817", kRowsModbusMaster, 5, kFilesModbus, "GB_Modbus_Master"},
  {5, "X05", "PROFINET / Modbus s ", "PROFINET / Modbus Slave - Converter", "1.207", kRowsPlain, 4, kFilesNone, "GB_Modbus_Slave"},
  {6, "X06", "PROFINET / J1939 ", "PROFINET / J1939 - Converter", "1.209", kRowsJ1939, 6, kFilesJ1939, "GB_J1939"},
  {7, "X07", "PROFINET / NMEA 2000 ", "PROFINET / NMEA 2000 - Converter", "1.004", kRowsNmea, 6, kFilesNmea, "GB_NMEA2000"},
  {8, "X08", "PROFINET / CANopen ", "PROFINET / CANopen - Converter", "1.512", kRowsCanopen8, 9, kFilesCanopen, "GB_CANopen"},
  {9, "X09", "PROFINET / Serial ", "PROFINET / Serial - Converter", "1.100", kRowsPlain, 4, kFilesNone, "GB_Serial"},
  {10, "X10", "PROFINET / M-Bus ", "PROFINET / M-Bus - Converter", "1.310", kRowsMBus10, 5, kFilesMBus, "GB_MBus"},
  {11, "X11", "PROFINET / Modbus TCP Master ", "PROFINET / Modbus TCP Master - Converter", "1.205", kRowsModbusMaster, 5, kFilesModbusTcp, "GB_Modbus_TCP_Master"},
  {12, "X12", "PROFINET / Modbus TCP Slave ", "PROFINET / Modbus TCP Slave - Converter", "1.301", kRowsPlain, 4, kFilesNone, "GB_Modbus_TCP_Slave"},
  {13, "X13", "PROFINET / EtherNet/IP ", "PROFINET / EtherNet/IP - Converter", "1.101", kRowsPlain, 4, kFilesNone, "GB_EtherNetIP"},
  {14, "X14", "PROFINET / J1939 ", "PROFINET / J1939 - Converter", "1.100", kRowsJ1939, 6, kFilesJ1939, "GB_J1939"},
  {15, "X15", "CAN / SNMP ", "CAN / SNMP - Converter", "1.202", kRowsCanSnmp, 7, kFilesCan, "GB_CAN"},
  {16, "X16", "Modbus Slave / SNMP ", "Modbus Slave / SNMP - Converter", "1.103", kRowsSnmp, 5, kFilesNone, "GB_Modbus_Slave"},
  {17, "X17", "Modbus TCP Slave / SNMP ", "Modbus TCP Slave / SNMP - Converter", "1.200", kRowsSnmp, 5, kFilesNone, "GB_Modbus_TCP_Slave"},
  {18, "X18", "Modbus Master / SNMP ", "Modbus Master / SNMP - Converter", "1.700", kRowsModbusSnmp, 6, kFilesModbus, "GB_Modbus_Master"},
  {19, "X19", "Modbus TCP Master / SNMP ", "Modbus TCP Master / SNMP - Converter", "1.505", kRowsModbusSnmp, 6, kFilesModbusTcp, "GB_Modbus_TCP_Master"},
  {20, "X20", "PROFINET Slave / SNMP ", "PROFINET Slave / SNMP - Converter", "1.200", kRowsProfinetSnmp, 6, kFilesNone, "GB_SNMP"},
  {21, "X21", "M-Bus Master / SNMP Agent ", "M-Bus Master / SNMP Agent - Converter", "1.202", kRowsMBusSnmp, 6, kFilesMBus, "GB_MBus"},
  {22, "X22", "DMX / PROFINET ", "DMX / PROFINET - Converter", "1.002", kRowsDmx, 5, kFilesDmx, "GB_DMX"},
  {23, "X23", "PROFIBUS slave / SNMP Agent ", "PROFIBUS slave / SNMP Agent - Converter", "1.000", kRowsGsdOnly, 4, kFilesNone, "GB_PROFIBUS_Slave"},
  {24, "X24", "PROFINET / CANopen ", "PROFINET / CANopen - Converter", "1.000", kRowsCanopen24, 7, kFilesCanopen, "GB_CANopen"},
  {25, "X25", "PROFINET / Modbus m ", "PROFINET / Modbus Master - Converter", "1.003", kRowsModbusMaster, 5, kFilesModbus, "GB_Modbus_Master"},
  {26, "X26", "PROFINET / Modbus s ", "PROFINET / Modbus Slave - Converter", "1.000", kRowsPlain, 4, kFilesNone, "GB_Modbus_Slave"},
  {27, "X27", "PROFINET / CAN ", "PROFINET / CAN - Converter", "1.000", kRowsCan, 6, kFilesCan, "GB_CAN"},
  {28, "X28", "PROFINET / NMEA 2000 ", "PROFINET / NMEA 2000 - Converter", "1.002", kRowsNmea, 6, kFilesNmea, "GB_NMEA2000"},
  {29, "X29", "DMX / PROFINET ", "DMX / PROFINET - Converter", "1.000", kRowsDmx, 5, kFilesDmx, "GB_DMX"},
  {30, "X30", "Modbus Master / SNMP Agent ", "Modbus Master / SNMP Agent - Converter", "1.002", kRowsModbusSnmp, 6, kFilesModbus, "GB_Modbus_Master"},
  {31, "X31", "Ethernet / PROFINET ", "Ethernet / PROFINET - Converter", "1.005", kRowsPlain, 4, kFilesNone, "GB_Ethernet"},
  {32, "X32", "J1939 / SNMP Agent ", "J1939 / SNMP Agent - Converter", "1.001", kRowsJ1939Snmp, 7, kFilesJ1939, "GB_J1939"},
  {33, "X33", "CANopen / SNMP Agent ", "CANopen / SNMP Agent - Converter", "1.001", kRowsCanopenSnmp, 10, kFilesCanopen, "GB_CANopen"},
  {34, "X34", "CAN / SNMP Agent ", "CAN / SNMP Agent - Converter", "1.000", kRowsCanSnmp, 7, kFilesCan, "GB_CAN"},
  {35, "X35", "SNMP Agent / EtherNet/IP Slave ", "SNMP Agent / EtherNet/IP Slave - Converter", "1.000", kRowsSnmp, 5, kFilesNone, "GB_EtherNetIP"},
  {36, "X36", "PROFINET / Serial ", "PROFINET / Serial - Converter", "1.000", kRowsPlain, 4, kFilesNone, "GB_Serial"},
  {37, "X37", "Modbus Slave / SNMP Agent ", "Modbus Slave / SNMP Agent - Converter", "1.000", kRowsSnmp, 5, kFilesNone, "GB_Modbus_Slave"},
  {1018, "X90", "Modbus Master / SNMP ", "Modbus Master / SNMP - Converter", "1.700", kRowsModbusSnmp, 6, kFilesModbus, "GB_Modbus_Master"},
  {2004, "X91", "PROFINET / Modbus m ", "PROFINET / Modbus Master - Converter", "1.817", kRowsUpdateOnly, 3, kFilesModbus, nullptr},
};
// clang-format on

std::vector<VariantInfo> buildRegistry() {
  std::vector<VariantInfo> out;
  for (const Row& r : kRows) {
    VariantInfo info{r.v, r.model, r.pair, r.desc, r.version, {}, r.labels, r.files, r.group};
    if (r.v == 2004)
      info.rows.push_back({S::Open, {}});
    else
      info.rows.push_back({S::New, S::Open});
    info.rows.push_back({S::ParGen, {}});
    info.rows.insert(info.rows.end(), r.rows.begin(), r.rows.end());
    out.push_back(std::move(info));
  }
  return out;
}

const std::vector<VariantInfo>& registry() {
  static const std::vector<VariantInfo> reg = buildRegistry();
  return reg;
}

std::string hex4(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", value & 0xFFFFu);
  return buf;
}

} // namespace

const StepInfo& stepInfo(Step step) {
  for (const StepInfo& s : kSteps)
    if (s.step == step) return s;
  throw std::out_of_range("unknown step");
}

std::span<const StepInfo> allSteps() { return kSteps; }

const char* projectFileName(ProjectFile file) {
  switch (file) {
  case F::ParGen: return "ParGen.xml";
  case F::SnmpTrap: return "SNMP_Trap.xml";
  case F::CanRecFrames: return "CAN_Rec_Frames.xml";
  case F::CanSendFrames: return "CAN_Send_Frames.xml";
  case F::CanRecInfo: return "CAN_Rec_Info.xml";
  case F::CanSendInfo: return "CAN_Send_Info.xml";
  case F::J1939RecFrames: return "J1939_Rec_Frames.xml";
  case F::J1939SendFrames: return "J1939_Send_Frames.xml";
  case F::NmeaRecFrames: return "NMEA_Rec_Frames.xml";
  case F::NmeaSendFrames: return "NMEA_Send_Frames.xml";
  case F::SdoServer: return "SDO_Server_CANopen.xml";
  case F::SdoClient: return "SDO_Client_CANopen.xml";
  case F::Pdo: return "PDO_CANopen.xml";
  case F::ReStart: return "ReStart_CANopen.xml";
  case F::NodeGuard: return "NodeGuard.xml";
  case F::DnetNet: return "DNETM_Net.xml";
  case F::DnetDefOff: return "DNETM_DefOff.xml";
  case F::ModbusSetAccess: return "ModbusM_SetAccess.xml";
  case F::ModbusTcpSetAccess: return "ModbusTCPM_SetAccess.xml";
  case F::DmxDefaultValues: return "DMX_Default_Values.xml";
  case F::MBus: return "M_Bus.xml";
  }
  return "";
}

std::span<const VariantInfo> allVariants() { return registry(); }

const VariantInfo* findVariant(Variant variant) {
  for (const VariantInfo& v : registry())
    if (v.variant == variant) return &v;
  return nullptr;
}

const VariantInfo& variantInfo(Variant variant) {
  if (const VariantInfo* v = findVariant(variant)) return *v;
  throw std::out_of_range("variant " + std::to_string(variant) + " is not a product of this family");
}

bool isValidVariant(Variant variant) { return findVariant(variant) != nullptr; }

int variantOrdinal(Variant variant) {
  const auto& reg = registry();
  for (size_t i = 0; i < reg.size(); ++i)
    if (reg[i].variant == variant) return static_cast<int>(i);
  return -1;
}

bool isOemEdition(Variant variant) { return vset::kOemEdition.has(variant); }

std::string softwareCode(Variant variant) {
  const std::string model = variantInfo(variant).model;
  return isOemEdition(variant) ? model : "SW" + model;
}

std::string hardwareCode(Variant variant) { return "HD" + std::string(variantInfo(variant).model); }

std::optional<std::string> documentCode(Variant variant) {
  if (isOemEdition(variant)) return std::nullopt;
  return "MN" + std::string(variantInfo(variant).model);
}

std::string titleFirm(Variant variant) {
  if (variant == 1018) return build::kOemAFirm;
  if (variant == 2004) return build::kOemBFirm;
  return build::kVendorName;
}

std::string windowTitle(Variant variant) {
  return titleFirm(variant) + " - Tesselator " + softwareCode(variant) + " - " +
         variantInfo(variant).titlePair;
}

std::vector<ProjectFile> projectFiles(Variant variant) {
  std::vector<ProjectFile> files = {F::ParGen, F::SnmpTrap};
  const auto& family = variantInfo(variant).familyFiles;
  files.insert(files.end(), family.begin(), family.end());
  return files;
}

bool hasStep(Variant variant, Step step) {
  if (step == S::ScanDecode) return hasScanDecode(variant);
  for (const StepRow& row : variantInfo(variant).rows)
    if (row.left == step || row.right == step) return true;
  return false;
}

std::vector<std::vector<Step>> stepRows(Variant variant) {
  std::vector<std::vector<Step>> out;
  for (const StepRow& row : variantInfo(variant).rows) {
    std::vector<Step> r{row.left};
    if (row.right) r.push_back(*row.right);
    out.push_back(std::move(r));
  }
  return out;
}

bool hasProjectFile(Variant variant, ProjectFile file) {
  const VariantInfo* info = findVariant(variant);
  return info && std::find(info->familyFiles.begin(), info->familyFiles.end(), file) !=
                     info->familyFiles.end();
}

bool hasSnmpAgentInFirstGroup(Variant v) { return vset::kSnmpAgent.has(v); }
bool readsSnmpMapType(Variant v) { return vset::kReadsSnmpMapType.has(v); }
bool readsSnmpMap(Variant v) { return vset::kReadsSnmpMap.has(v); }
bool alwaysSnmpSteps(Variant v) { return vset::kAlwaysSnmpSteps.has(v); }
bool isMBusVariant(Variant v) { return hasProjectFile(v, F::MBus); }
bool hasScanDecode(Variant v) { return isMBusVariant(v); }
bool hasVendorLink(Variant v) { return !isOemEdition(v); }
bool hasAdvancedFunctionsPage(Variant v) { return vset::kAdvancedFunctionsPage.has(v); }
bool hasSoftwareSettingsPage(Variant v) { return vset::kSoftwareSettingsPage.has(v); }
bool hasConnectionOptionsPage(Variant v) { return !isOemEdition(v); }
bool usesModbusTcpAccess(Variant v) { return hasProjectFile(v, F::ModbusTcpSetAccess); }

std::string profinetDeviceId(Variant variant) {
  return hex4(build::kProfinetDeviceIdBase + static_cast<unsigned>(variantOrdinal(variant)));
}

std::string profibusIdentNumber(Variant variant) {
  return hex4(build::kProfibusIdentBase + static_cast<unsigned>(variantOrdinal(variant)));
}

} // namespace tess
