#pragma once
// The update descriptor Ethernet_Update.xml: what the descriptor-driven updater writes to which
// processor of the gateway, built as a pure function of the product, the device address, the four
// boxes of the update dialog, the SNMP map type and the folders.

#include <filesystem>
#include <string>
#include <vector>

#include "shell/variant_registry.h"
#include "update/updater_address.h"

namespace tess {

// The four check boxes of the update dialog's second step.
struct UpdateBoxes {
  bool firmware = true;          // CB_Firmware
  bool readFirmware = true;      // CB_Read_Firm
  bool configuration = true;     // CB_Conf
  bool readConfiguration = true; // CB_Read_Conf
};

struct UpdateInputs {
  Variant variant = 0;
  DeviceAddress address;
  UpdateBoxes boxes;
  int mapType = 0;                    // SNMP_MapType as the update reads it (updateMapType)
  std::filesystem::path masterFolder; // firmware files
  std::filesystem::path configFolder; // the active configuration; banks are in its bin folder
};

// Products whose updater reads the descriptor (the others take a command line).
bool isDescriptorStyle(Variant variant);

// The boot-loader protection codes of a descriptor-style product, first processor first ("0x1A");
// empty for the command-line products. From the build settings.
std::vector<std::string> protectionCodes(Variant variant);

// Firmware files in MASTER. mapType matters only for 16, 17, 18, 19 and 1018.
std::string mainFirmwareFile(Variant variant, int mapType);
std::string k64FirmwareFile(Variant variant);

// Kinds of write step; the M-Bus and STM32 steps have values of their own.
enum class OperationKind {
  F,  // main firmware
  FK, // K64 firmware
  C,  // main bank
  CK, // K64 bank
  T,  // further bank
  NF, // firmware, products 29 and 31
  NC, // bank, products 29 and 31
  MBusFirmware,
  MBusBank,
  Stm32Firmware,
  Stm32Bank,
};

struct UpdateOperation {
  OperationKind kind = OperationKind::F;
  std::string protection; // Ope_Protection_Enabled
  std::filesystem::path file;
  std::string startAddress;
  bool firmware = false; // bank type 1 (else 2)
  bool readBack = false;
  std::string addressCss;
  std::string commandCss;
  bool internalData = true; // writes the Ope_Write_Internal_Data and Ope_WID_* elements
  std::string widAddress;
  std::string widCommand;
  std::string widData;
  bool goToAppAfter = false;
};

struct UpdateDescriptor {
  std::string title;
  std::string address;
  std::string applicationPort;
  std::string addressProtection;
  std::string addressProtectionSec; // empty: not written
  std::vector<std::string> protections;
  std::vector<UpdateOperation> operations;
  bool hasStm32 = false; // product 12
  std::vector<UpdateOperation> stm32Operations;
};

// The descriptor of a descriptor-style product (precondition: isDescriptorStyle).
UpdateDescriptor buildDescriptor(const UpdateInputs& inputs);
// The document as written to Ethernet_Update.xml.
std::string descriptorXml(const UpdateDescriptor& descriptor);

inline constexpr const char* kDescriptorFileName = "Ethernet_Update.xml";

} // namespace tess
