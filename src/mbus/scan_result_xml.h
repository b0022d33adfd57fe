// Save_XML_Conf_Wired: the meters a scan found, written as a meter network file (M_Bus.xml).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "mbus/mbus_types.h"
#include "mbus/scan_engine.h"
#include "shell/variant_registry.h"

namespace tess::mbus {

struct SaveConfOptions {
  bool append = false; // add to the existing file's document element
  int targetCode = 11; // 11 (variant 10) or 20 (variant 21)
  int baudIndex = 0;   // passed along by the dialog; not part of these formats
  int parityIndex = 0;
  int nodeIdType = 0; // 0 primary, 1 secondary ("Scan By")
  bool sendSndNke = false;
  bool resetApp = false;
  int cutAfter = 3;      // telegrams read per meter (the scan's "Cut After")
  bool bcdToInt = false; // mark BCD records for conversion
};

// The target format code of a product's network file: 11 for variant 10, 20 for variant 21.
int scanTargetCode(Variant variant);
// The save options of a scan made with these settings, as Save Conf. passes them.
SaveConfOptions scanSaveOptions(Variant variant, const ScanSettings& settings, bool append,
                                bool bcdToInt);

// Register count of a record as the network file counts it: 1, 1, 2, 2, 2, 3, 4 for the
// 8, 16, 24, 32, 32 Real, 48 and 64 bit sizes, (length + 1) / 2 rounded half to even for
// variable length, 0 for anything else.
int registerCount(const TVariable_MBus& v);
// The network model's dimension index of a record's data-field code (255 when none).
int dimensionIndex(int dataField);

// Whether a found record starts ticked: only when the network file can hold it as the editor
// shows it and the image writes it, with a type of data and a dimension of the editor's lists.
// A manufacturer-specific block or a record of an unknown type does not.
bool tickedByDefault(const TVariable_MBus& v);
// Sets every meter ticked and every record as tickedByDefault says.
void applyDefaultTicks(std::vector<TSlave_MBus>& slaves);

// Builds the document text; empty when no meter was found. `existing` is the current file text
// when appending. On an unreadable existing file returns false with the error and builds nothing.
bool buildScanResultXml(const std::vector<TSlave_MBus>& slaves, const SaveConfOptions& options,
                        const std::string& existing, std::string& xml, std::string& error);

// Writes the file atomically; nothing is written when no meter was found (returns true).
bool Save_XML_Conf_Wired(const std::vector<TSlave_MBus>& slaves, const SaveConfOptions& options,
                         const std::filesystem::path& file, std::string& error);

} // namespace tess::mbus
