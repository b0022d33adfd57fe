#pragma once
// The forty products of the family: identity, main-window steps, project files, parameter groups.
// One build serves one product; everything below is read-only data looked up by variant number.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tess {

using Variant = std::int32_t;

// Every step button the main window can show, named as the window names them.
enum class Step {
  New,
  Open,
  ParGen,
  CreateBin,
  ProfinetXml,
  CanRecFrame,
  CanSendFrame,
  CanRecInfo,
  CanSendInfo,
  DNetNet,
  DNetOffset,
  ModMSetAccess,
  J1939RecFrame,
  J1939SendFrame,
  NmeaRecFrame,
  NmeaSendFrame,
  SdoServer,
  SdoClient,
  Pdo,
  NodeGuard,
  ReStartDevices,
  MBus,
  ProfibusGsd,
  CanopenEds,
  DmxDefault,
  SnmpTrap,
  SnmpMib,
  ScanDecode,
};

struct StepInfo {
  Step step;
  const char* objectName;   // e.g. "Btn_Prm_Gen"
  int captionEntry;         // language entry, or -1 when the caption is fixed
  const char* fixedCaption; // used when captionEntry is -1
};

const StepInfo& stepInfo(Step step);
std::span<const StepInfo> allSteps();

struct StepRow {
  Step left;
  std::optional<Step> right;
};

// The project files a configuration may hold.
enum class ProjectFile {
  ParGen,
  SnmpTrap,
  CanRecFrames,
  CanSendFrames,
  CanRecInfo,
  CanSendInfo,
  J1939RecFrames,
  J1939SendFrames,
  NmeaRecFrames,
  NmeaSendFrames,
  SdoServer,
  SdoClient,
  Pdo,
  ReStart,
  NodeGuard,
  DnetNet,
  DnetDefOff,
  ModbusSetAccess,
  ModbusTcpSetAccess,
  DmxDefaultValues,
  MBus,
};

const char* projectFileName(ProjectFile file);

struct VariantInfo {
  Variant variant;
  const char* model;       // "X00"
  const char* titlePair;   // ends with one blank
  const char* description; // "PROFINET / CAN - Converter"
  const char* version;     // "1.115"
  std::vector<StepRow> rows; // row 1 and up, as the main window places them
  int stepLabels;            // visible "Step n" labels
  std::vector<ProjectFile> familyFiles; // beyond ParGen.xml and SNMP_Trap.xml
  const char* secondGroup;              // group box below GB_PROFINET, or nullptr
};

// All forty products in registry order.
std::span<const VariantInfo> allVariants();
// nullptr for a number that is not a product.
const VariantInfo* findVariant(Variant variant);
// The registry row of a valid variant; throws std::out_of_range otherwise.
const VariantInfo& variantInfo(Variant variant);
bool isValidVariant(Variant variant);

bool isOemEdition(Variant variant);            // 1018, 2004
std::string softwareCode(Variant variant);     // "SWX00"; the model code alone for OEM editions
std::string hardwareCode(Variant variant);     // "HDX00"
std::optional<std::string> documentCode(Variant variant); // "MNX00"; none for OEM editions
// vendor (or OEM firm) + " - Tesselator " + software code + " - " + title pair
std::string windowTitle(Variant variant);
// The firm that heads the title: the vendor, or the OEM firm of an OEM edition.
std::string titleFirm(Variant variant);

// Every file of the variant: ParGen.xml, SNMP_Trap.xml, then the family's files.
std::vector<ProjectFile> projectFiles(Variant variant);
bool hasStep(Variant variant, Step step);
// Step rows as the main window shows them, row 1 first.
std::vector<std::vector<Step>> stepRows(Variant variant);

// Whether the variant's configuration holds the file (beyond ParGen.xml and SNMP_Trap.xml).
bool hasProjectFile(Variant variant, ProjectFile file);

// Named variant sets (shell/variant_sets.h); the M-Bus and Modbus TCP ones follow the list files.
bool hasSnmpAgentInFirstGroup(Variant variant);
bool readsSnmpMapType(Variant variant);  // 18, 19
bool readsSnmpMap(Variant variant);      // 21
bool alwaysSnmpSteps(Variant variant);   // 30, 1018
bool isMBusVariant(Variant variant);     // 10, 21
bool hasScanDecode(Variant variant);     // 10, 21
bool hasVendorLink(Variant variant);     // all but the OEM editions
bool hasAdvancedFunctionsPage(Variant variant); // 4, 25
bool hasSoftwareSettingsPage(Variant variant);  // 15, 34
bool hasConnectionOptionsPage(Variant variant); // all but 1018, 2004
bool usesModbusTcpAccess(Variant variant);      // 11, 19: "Set Access" opens the TCP table

// Per-variant identifiers derived from the build settings.
std::string profinetDeviceId(Variant variant); // "0x" + four hex digits, distinct per variant
std::string profibusIdentNumber(Variant variant);
// Position of the variant in registry order (0..39).
int variantOrdinal(Variant variant);

} // namespace tess
