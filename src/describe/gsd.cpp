/*
 * Builds the text of a PROFIBUS GSD file for the two variants that have one. generateGsd refuses a
 * wrong variant, an unusable ParGen file or a configuration the checks reject, in that order, and
 * then passes two byte counts and the build's identity to gsdFile. That function appends lines in
 * file order to one vector and encodes them at the end. Module count, module list and slot list
 * all derive from the same two byte counts through moduleCount, so they have to change together.
 */
#include "describe/gsd.h"

#include "build_settings.h"
#include "describe/messages.h"
#include "shell/messages.h"
#include "shell/text_util.h"

namespace tess {
namespace {

constexpr int kBoxWidth = 85;
// Most bytes one module entry carries; larger sizes are spread over several modules.
constexpr long long kModuleSize = 64;

const char* functionText(Variant v) {
  return v == 3 ? "PROFINET / PROFIBUS Slave - Converter"
                : "PROFIBUS Slave / SNMP Agent - Converter";
}

const char* titleLine(Variant v) {
  return v == 3 ? ";********************* PROFINET / PROFIBUS Slave - Converter "
                  "************************"
                : ";******************** PROFIBUS Slave / SNMP Agent - Converter "
                  "***********************";
}

// ";* " + text, padded with blanks so the closing "*" is the 85th character.
std::string boxLine(const std::string& text) {
  // A 20-character text gives a 23-character line, 61 blanks and the star in column 85. Text too
  // long for the box is not cut: it gets one blank and the star moves to the right.
  std::string line = ";* " + text;
  // Width counts characters; every character here is one byte once in the 8-bit code page.
  const auto chars = toWindows1252(line).value_or(line).size();
  line.append(chars < kBoxWidth - 1 ? kBoxWidth - 1 - chars : 1, ' ');
  return line + "*";
}

// Two leading characters, 82 blanks and the closing star make 85, the same width as boxLine.
std::string emptyBoxLine() { return ";*" + std::string(kBoxWidth - 3, ' ') + "*"; }

// Rounds up, so 64 bytes need one module and 65 need two. Zero or a negative size needs none.
long long moduleCount(long long size) {
  return size <= 0 ? 0 : (size + kModuleSize - 1) / kModuleSize;
}

// The caller owns the running number, which advances by one per module, so a second call continues
// where the first stopped.
void addModules(std::vector<std::string>& out, long long size, const char* label, const char* id,
                int& number) {
  const long long count = moduleCount(size);
  for (long long k = 0; k < count; ++k, ++number) {
    const std::string hh = hexUpper(static_cast<unsigned>(number), 2);
    // All modules but the last are full, and the length is written minus one. 130 bytes give three
    // modules of 64, 64 and 2 bytes, written as 0x3F, 0x3F and 0x01.
    const long long length = k + 1 < count ? kModuleSize : size - kModuleSize * (count - 1);
    const std::string rr = hexUpper(static_cast<unsigned long long>(length - 1), 2);
    out.push_back(std::string("Module= \"") + label + std::to_string(number) + ")    \" " + id +
                  ",0x" + rr + ",0x00,0x" + hh);
    // This line is the module's reference number, which the slot definitions cite, so it must be
    // unique across inputs and outputs.
    out.push_back(std::to_string(number));
    out.push_back("EndModule");
  }
}

} // namespace

// Has to be asked before gsdFile, because functionText and titleLine treat any variant other than
// 3 as 23.
bool hasGsdGenerator(Variant variant) { return variant == 3 || variant == 23; }

GsdIdentity gsdIdentity(Variant variant) {
  GsdIdentity id;
  id.vendorName = build::kVendorName;
  // The contact address is one comma-separated setting; blank parts are dropped so they leave no
  // empty line in the header box.
  for (const std::string& part : split(build::kContactAddress, ','))
    if (!trim(part).empty()) id.addressLines.push_back(trimmed(part));
  id.phone = build::kContactPhone;
  id.fax = build::kContactFax;
  id.email = build::kContactEmail;
  id.identNumber = profibusIdentNumber(variant);
  return id;
}

// Variant 23 swaps the two keys. With NB_IN 100 and NB_OUT 20, variant 3 gets input 100 and output
// 20, while variant 23 gets input 20 and output 100.
GsdSizes gsdSizes(Variant variant, const ParGenFile& parGen) {
  const long long in = parGen.integer("PROFIBUS_SLAVE_NB_IN", 0);
  const long long out = parGen.integer("PROFIBUS_SLAVE_NB_OUT", 0);
  return variant == 23 ? GsdSizes{out, in} : GsdSizes{in, out};
}

DescribeResult gsdFile(Variant variant, const GsdSizes& sizes, const GsdIdentity& id) {
  // The vendor name ends up between quotes in Vendor_Name and Info_Text, so it is checked before
  // any line is built.
  if (std::string e = checkQuotedText(id.vendorName, "The vendor name"); !e.empty())
    return DescribeResult::failure(e);
  const std::string model = hardwareCode(variant);
  const std::string function = functionText(variant);
  const long long ki = moduleCount(sizes.input);
  const long long ko = moduleCount(sizes.output);
  const std::string sep85 = ";" + std::string(84, '=');
  const std::string sep86 = ";" + std::string(85, '=');
  const std::string sep79 = ";" + std::string(78, '=');

  std::vector<std::string> l;
  // The order of calls is the order of the file; computed single lines are pushed between them on
  // the same vector.
  auto add = [&l](std::initializer_list<std::string> lines) { l.insert(l.end(), lines); };

  // 1. header box
  add({";", titleLine(variant), ";* " + std::string(80, '=') + " *", emptyBoxLine()});
  // Ten blanks match the length of "Vendor:   ", which lines the address up under the vendor name.
  const std::string indent(10, ' ');
  l.push_back(boxLine("Vendor:   " + id.vendorName));
  for (const std::string& a : id.addressLines)
    l.push_back(boxLine(indent + a));
  l.push_back(boxLine("Tel. : " + id.phone));
  l.push_back(boxLine("FAX. : " + id.fax));
  l.push_back(boxLine("eMail: " + id.email));
  add({emptyBoxLine(), ";* " + std::string(80, '=') + " *", emptyBoxLine()});
  l.push_back(boxLine("Function:       " + function));
  add({emptyBoxLine(), emptyBoxLine()});
  l.push_back(boxLine("Order Number : " + model + "-A1"));
  add({emptyBoxLine(), emptyBoxLine(), ";" + std::string(84, '*'), "", ""});

  // 2., 3. parameter texts
  add({"#Profibus_DP", "", ""});
  add({sep85,
       ";==== Prm-Text-Def-List =============================================================",
       sep85, ""});
  // The PrmText numbers are what Prm_Text_Ref cites further down; text 1 serves both alarm
  // parameters.
  add({"PrmText=1", "Text(0)=\"disable\"", "Text(1)=\"enable\"", "EndPrmText", ""});
  add({"PrmText  = 2", "Text(0)  = \"clock up\"", "Text(1)  = \"clock down\"", "EndPrmText", ""});
  // Keys 1 to 5 match the range of the counter timebase parameter, whose default of 1 therefore
  // reads as "10".
  add({"PrmText  = 3", "Text(1)  = \"10\"", "Text(2)  = \"20\"", "Text(3)  = \"30\"",
       "Text(4)  = \"40\"", "Text(5)  = \"50\"", "EndPrmText", "", ""});

  // 4. extended user parameters
  add({sep86,
       ";==== Ext-User-Prm-Data-Def-List =====================================================",
       sep86, ""});
  add({"ExtUserPrmData=1 \"[SlotNumber]\"", "Unsigned8 0 0-32", "EndExtUserPrmData", ""});
  // The two alarms are bits 0 and 1, each with its own definition and a default of 0, shown as
  // "disable".
  add({"ExtUserPrmData=2 \"Diagnostic Alarm\"", "Bit(0) 0 0-1", "Prm_Text_Ref=1",
       "EndExtUserPrmData", ""});
  add({"ExtUserPrmData=3 \"Process Alarm\"", "Bit(1) 0 0-1", "Prm_Text_Ref=1", "EndExtUserPrmData",
       ""});
  add({"ExtUserPrmData=4 \"Counter mode\"", "Unsigned8 0 0-1", "Prm_Text_Ref=2",
       "EndExtUserPrmData", ""});
  add({"ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3",
       "EndExtUserPrmData", ""});
  add({"ExtUserPrmData=6 \"Counter high-limit\"", "Unsigned16 65535 0-65535", "EndExtUserPrmData",
       ""});
  add({"ExtUserPrmData=7 \"Counter low-limit\"", "Unsigned16 0 0-65535", "EndExtUserPrmData", "",
       ""});

  // 5. general keywords
  add({sep86,
       ";==== General DP Keywords ============================================================",
       sep86, ""});
  add({"GSD_Revision = 5", "Vendor_Name = \"" + id.vendorName + "\"",
       "Model_Name = \"" + model + "\"", "Revision = \"1.00\"", "Ident_Number = " + id.identNumber,
       "Protocol_Ident = 0", "Station_Type = 0", "FMS_supp = 0", "Hardware_Release = \"V1.00\"",
       "Software_Release = \"V1.00\"", "Redundancy = 0", "Repeater_Ctrl_Sig = 2", "24V_Pins = 0",
       "", ""});

  // 6. baud rates
  add({sep79, ";==== Supported baudrates =====================================================",
       sep79, ""});
  add({"9.6_supp = 1", "19.2_supp = 1", "45.45_supp = 1", "93.75_supp = 1", "187.5_supp = 1",
       "500_supp = 1", "1.5M_supp = 1", "3M_supp = 1", "6M_supp = 1", "12M_supp = 1", ""});
  // Each baud rate declared above has its MaxTsdr entry here, so a rate is added or removed in
  // both lists.
  add({"MaxTsdr_9.6=15", "MaxTsdr_19.2=15", "MaxTsdr_45.45=15", "MaxTsdr_93.75=15",
       "MaxTsdr_187.5=15", "MaxTsdr_500=15", "MaxTsdr_1.5M=20", "MaxTsdr_3M=35", "MaxTsdr_6M=50",
       "MaxTsdr_12M=95", "", ""});

  // 7. slave values
  add({sep79, ";==== Slave specific values ===================================================",
       sep79, ""});
  add({"OrderNumber=\"" + model + "\"", "Slave_Family = 9@" + id.vendorName + "@" + model,
       "Implementation_Type = \"VPC3+\"", "Info_Text=\"" + id.vendorName + ": " + function + "\"",
       "Bitmap_Device = \"DPV0_1N\"", "Bitmap_SF=\"DPV0_1S\"", ""});
  add({"Freeze_Mode_supp=1", "Sync_Mode_supp=1", "Fail_Safe=1", "Auto_Baud_supp=1",
       "Set_Slave_Add_supp=0", "", "Min_Slave_Intervall=6", ""});
  // Max_Module equals the number of modules and slots written below. Input 100 and output 20 give
  // 2 + 1 = 3 modules and a Max_Data_Len of 120.
  add({"Modular_Station=1", "Max_Module=" + std::to_string(ki + ko), "Modul_Offset=1",
       "Max_Input_Len=" + std::to_string(sizes.input),
       "Max_Output_Len=" + std::to_string(sizes.output),
       "Max_Data_Len=" + std::to_string(sizes.input + sizes.output), "Max_Diag_Data_Len=15", ""});
  add({"WD_Base_1ms_supp = 1", "Publisher_supp = 1", ""});

  // 8. user parameters
  add({sep79, ";==== User-Prm-Data ===========================================================",
       sep79, ""});
  add({"Max_User_Prm_Data_Len = 12", "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00", ""});

  // 9. module status
  add({sep79, ";==== Modulstatus =============================================================",
       sep79, ""});
  // Each area spans two bits, enough for values 0 to 3; value 0 has no text.
  add({"Unit_Diag_Area = 24 - 25", "Value(1)= \"Slot 1: Module error\"",
       "Value(2)= \"Slot 1: Wrong module\"", "Value(3)= \"Slot 1: No module\"",
       "Unit_Diag_Area_End", "Unit_Diag_Area = 26 - 27", "Value(1)= \"Slot 2: Module error\"",
       "Value(2)= \"Slot 2: Wrong module\"", "Value(3)= \"Slot 2: No module\"",
       "Unit_Diag_Area_End", "", ""});

  // 10. modules, input first, numbered on across both directions
  add({sep79, ";==== Module-Definition-List ==================================================",
       sep79, ""});
  // Shared by both calls. With input 100 and output 20, modules 1 and 2 are inputs of 64 and 36
  // bytes, and module 3 is an output of 20.
  int number = 1;
  addModules(l, sizes.input, "DI  (PORT", "0x42", number);
  addModules(l, sizes.output, "DO  (PORT", "0x82", number);
  add({"", "", ""});

  // 11. slots
  l.push_back("SlotDefinition");
  // Slot n names module n as both its default and its permitted module, which works because
  // modules are numbered from 1 to ki + ko without gaps. When both sizes are zero the list stays
  // empty.
  for (long long s = 1; s <= ki + ko; ++s) {
    const std::string n = std::to_string(s);
    l.push_back("Slot(" + n + ") = \"Slot " + n + "\" " + n + " " + n);
  }
  add({"EndSlotDefinition", "", "", "", ""});
  return eightBitFile(l);
}

// Reads only the ParGen file, so the question can be answered without loading the whole
// configuration.
std::string gsdPrecondition(const std::filesystem::path& configFolder, const LanguageTable& lang) {
  return gsdPrecondition(readParGenFile(configFolder / projectFileName(ProjectFile::ParGen)), lang);
}

std::string gsdPrecondition(const ParGenFile& parGen, const LanguageTable& lang) {
  if (!parGen.exists) return lang[336];
  if (!parGen.wellFormed) return msg::parGenNotWellFormed(parGen.parseError) + msg::kGsdNotWritten;
  return {};
}

std::string gsdFileName(const std::string& chosen) {
  // The length test keeps the subtraction from wrapping on short names. "slave.GSD" stays as it
  // is, and "slave.txt" becomes "slave.txt.gsd".
  if (chosen.size() >= 4 &&
      equalsIgnoreCase(std::string_view(chosen).substr(chosen.size() - 4), ".gsd"))
    return chosen;
  return chosen + ".gsd";
}

DescribeResult generateGsd(Variant variant, const std::filesystem::path& configFolder,
                           const LanguageTable& lang) {
  return generateGsd(loadConfiguration(variant, configFolder), lang);
}

DescribeResult generateGsd(const Configuration& config, const LanguageTable& lang) {
  const Variant variant = config.variant;
  if (!hasGsdGenerator(variant))
    return DescribeResult::failure("This product has no PROFIBUS GSD description.");
  // Runs before the general checks, so a missing or malformed ParGen file is reported with its own
  // message.
  if (std::string e = gsdPrecondition(config.parGen, lang); !e.empty())
    return DescribeResult::failure(e);
  if (std::string e = describeRefusal(config, &lang); !e.empty())
    return DescribeResult::failure(e);
  return gsdFile(variant, gsdSizes(variant, config.parGen), gsdIdentity(variant));
}

} // namespace tess
