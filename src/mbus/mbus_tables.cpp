#include "mbus/mbus_tables.h"

#include <array>

namespace tess::mbus {
namespace {

using VifTable = std::array<VifEntry, 128>;
using VifeTable = std::array<VifeEntry, 128>;

constexpr std::array<const char*, 4> kDurationUnits{"Seconds", "Minutes", "Hours", "Days"};
constexpr std::array<const char*, 4> kLongDurationUnits{"Hours", "Days", "Months", "Years"};

VifEntry reserved() {
  VifEntry e;
  e.quantity = "Reserved";
  e.known = false;
  return e;
}

// Fills codes [first, first + count) with one quantity whose exponent is low bits + offset.
void scaledRange(VifTable& t, int first, int count, const std::string& quantity, int offset,
                 int typeIndex, int vifeIndex = 0) {
  for (int i = 0; i < count; ++i) {
    VifEntry& e = t[static_cast<std::size_t>(first + i)];
    e.quantity = quantity;
    e.exponent = i + offset;
    e.scaled = true;
    e.known = true;
    e.typeIndex = typeIndex;
    e.vifeIndex = vifeIndex;
  }
}

void single(VifTable& t, int code, const std::string& quantity, int typeIndex, int vifeIndex = 0,
            ValueForm form = ValueForm::Number) {
  VifEntry& e = t[static_cast<std::size_t>(code)];
  e.quantity = quantity;
  e.exponent = 0;
  e.scaled = false;
  e.known = true;
  e.typeIndex = typeIndex;
  e.vifeIndex = vifeIndex;
  e.form = form;
}

// Durations whose two low bits pick the unit; not scaled.
void durationRange(VifTable& t, int first, const std::string& quantity,
                   const std::array<const char*, 4>& units, int typeIndex, int vifeIndex = 0) {
  for (int i = 0; i < 4; ++i)
    single(t, first + i, quantity + units[static_cast<std::size_t>(i)], typeIndex, vifeIndex);
}

VifTable makePrimary() {
  VifTable t;
  t.fill(reserved());
  scaledRange(t, 0x00, 8, "Energy Wh", -3, 0);
  scaledRange(t, 0x08, 8, "Energy J", 0, 1);
  scaledRange(t, 0x10, 8, "Volume m3", -6, 2);
  scaledRange(t, 0x18, 8, "Mass Kg", -3, 3);
  durationRange(t, 0x20, "On Time ", kDurationUnits, 4);
  durationRange(t, 0x24, "Operating Time ", kDurationUnits, 5);
  scaledRange(t, 0x28, 8, "Power W", -3, 6);
  scaledRange(t, 0x30, 8, "Power J/h", 0, 7);
  scaledRange(t, 0x38, 8, "Volume Flow m3/h", -6, 8);
  scaledRange(t, 0x40, 8, "Volume Flow Ext. m3/min", -7, 9);
  scaledRange(t, 0x48, 8, "Volume Flow Ext. m3/s", -9, 10);
  scaledRange(t, 0x50, 8, "Mass Flow Kg/h", -3, 11);
  scaledRange(t, 0x58, 4, "Flow Temperature \u00B0C", -3, 12);
  scaledRange(t, 0x5C, 4, "Return Temperature \u00B0C", -3, 13);
  scaledRange(t, 0x60, 4, "Temperature Difference K", -3, 14);
  scaledRange(t, 0x64, 4, "External Temperature \u00B0C", -3, 15);
  scaledRange(t, 0x68, 4, "Pressure bar", -3, 16);
  single(t, 0x6C, "Time Point Date (Type G)", 20, 0, ValueForm::TimePoint);
  single(t, 0x6D, "Time Point Date and Time (Type F)", 20, 0, ValueForm::TimePoint);
  single(t, 0x6E, "Units for H.C.A.", 22);
  durationRange(t, 0x70, "Averaging Duration ", kDurationUnits, 17);
  durationRange(t, 0x74, "Actuality Duration ", kDurationUnits, 18);
  single(t, 0x78, "Fabrication No", 23);
  single(t, 0x79, "(Enhanced) Identification", 24);
  single(t, 0x7A, "Bus Address", 25);
  single(t, 0x7B, "Extension Table 0xFB", 19);
  single(t, 0x7C, "VIF is in ASCII", 21);
  single(t, 0x7D, "Extension Table 0xFD", 19);
  single(t, 0x7E, "Any VIF", -1);
  single(t, 0x7F, "Manufacturer Specific", -1);
  return t;
}

VifTable makeFD() {
  VifTable t;
  t.fill(reserved());
  scaledRange(t, 0x00, 4, "Credit of (currency units)", -3, 19, 1);
  scaledRange(t, 0x04, 4, "Debit of (currency units)", -3, 19, 2);
  const std::array<const char*, 24> plain{"Access Number (transmission count)",
                                          "Medium (as in fixed header)",
                                          "Manufacturer (as in fixed header)",
                                          "Parameter Set Identification",
                                          "Model / Version",
                                          "Hardware Version #",
                                          "Firmware Version #",
                                          "Software Version #",
                                          "Customer Location",
                                          "Customer",
                                          "Access Code User",
                                          "Access Code Operator",
                                          "Access Code System Operator",
                                          "Access Code Developer",
                                          "Password",
                                          "Error Flags (binary)",
                                          "Error Mask",
                                          "Security Key",
                                          "Digital Output (binary)",
                                          "Digital Input (binary)",
                                          "Baudrate [Baud]",
                                          "Response Delay Time [bittimes]",
                                          "Retry",
                                          "Remote Control (device specific)"};
  // VIFE list indexes of 0x08..0x1F; security key and remote control are not in the list.
  const std::array<int, 24> plainIndex{3,  4,  5,  6,  7,  8,   9,  10, 11, 12, 13, 14,
                                       15, 16, 17, 18, 19, 126, 20, 21, 22, 23, 24, 127};
  for (std::size_t i = 0; i < plain.size(); ++i)
    single(t, 0x08 + static_cast<int>(i), plain[i], 19, plainIndex[i]);
  single(t, 0x20, "First Storage # for Cyclic Storage", 19, 25);
  single(t, 0x21, "Last Storage # for Cyclic Storage", 19, 26);
  single(t, 0x22, "Size of Storage Block", 19, 27);
  durationRange(t, 0x24, "Storage Interval ", kDurationUnits, 19, 28);
  single(t, 0x28, "Storage Interval Months", 19, 29);
  single(t, 0x29, "Storage Interval Years", 19, 30);
  single(t, 0x2A, "Operator Specific Data", 19, 128);
  single(t, 0x2B, "Time Point Second", 19, 129);
  durationRange(t, 0x2C, "Duration Since Last Readout ", kDurationUnits, 19, 31);
  single(t, 0x30, "Start (date/time) of Tariff", 19, 32, ValueForm::TimePoint);
  for (int i = 1; i < 4; ++i)
    single(t, 0x30 + i,
           std::string("Duration of Tariff ") + kDurationUnits[static_cast<std::size_t>(i)], 19,
           33);
  durationRange(t, 0x34, "Period of Tariff ", kDurationUnits, 19, 34);
  single(t, 0x38, "Period of Tariff Months", 19, 35);
  single(t, 0x39, "Period of Tariff Years", 19, 36);
  single(t, 0x3A, "Dimensionless", 19, 37);
  single(t, 0x3B, "Wireless Data Container", 19, 130);
  durationRange(t, 0x3C, "Period of Nominal Data Transmissions ", kDurationUnits, 19, 131);
  scaledRange(t, 0x40, 16, "Electric Units Volts", -9, 19, 38);
  scaledRange(t, 0x50, 16, "Electric Units Ampere", -12, 19, 39);
  const std::array<const char*, 8> counters{"Reset Counter",
                                            "Cumulation Counter",
                                            "Control Signal",
                                            "Day of Week",
                                            "Week Number",
                                            "Time Point of Day Change",
                                            "State of Parameter Activation",
                                            "Special Supplier Information"};
  for (std::size_t i = 0; i < counters.size(); ++i)
    single(t, 0x60 + static_cast<int>(i), counters[i], 19, 40 + static_cast<int>(i));
  durationRange(t, 0x68, "Duration Since Last Cumulation ", kLongDurationUnits, 19, 48);
  durationRange(t, 0x6C, "Operating Time Battery ", kLongDurationUnits, 19, 49);
  single(t, 0x70, "Date and Time of Battery Change", 19, 50, ValueForm::TimePoint);
  single(t, 0x71, "RF Level dBm", 19, 132);
  single(t, 0x72, "Daylight Saving", 19, 133);
  single(t, 0x73, "Listening Window Management", 19, 134);
  single(t, 0x74, "Remaining Battery Life Time (days)", 19, 135);
  single(t, 0x75, "Number of Times the Meter was Stopped", 19, 136);
  single(t, 0x76, "Data Container for Manufacturer Specific Protocol", 19, 137);
  return t;
}

VifTable makeFB() {
  VifTable t;
  t.fill(reserved());
  scaledRange(t, 0x00, 2, "Energy MWh", -1, 19, 51);
  scaledRange(t, 0x08, 2, "Energy GJ", -1, 19, 52);
  scaledRange(t, 0x10, 2, "Volume m3", 2, 19, 53);
  scaledRange(t, 0x18, 2, "Mass t", 2, 19, 54);
  single(t, 0x21, "Volume 0,1 feet^3", 19, 55);
  single(t, 0x22, "Volume 0,1 american gallon", 19, 56);
  single(t, 0x23, "Volume 1 american gallon", 19, 57);
  single(t, 0x24, "Volume flow 0,001 american gallon/min", 19, 58);
  single(t, 0x25, "Volume flow 1 american gallon/min", 19, 59);
  single(t, 0x26, "Volume flow 1 american gallon/h", 19, 60);
  scaledRange(t, 0x28, 2, "Power MW", -1, 19, 61);
  scaledRange(t, 0x30, 2, "Power GJ/h", -1, 19, 62);
  scaledRange(t, 0x58, 4, "Flow Temperature \u00B0F", -3, 19, 63);
  scaledRange(t, 0x5C, 4, "Return Temperature \u00B0F", -3, 19, 64);
  scaledRange(t, 0x60, 4, "Temperature Difference \u00B0F", -3, 19, 65);
  scaledRange(t, 0x64, 4, "External Temperature \u00B0F", -3, 19, 66);
  scaledRange(t, 0x70, 4, "Cold/Warm Temperature Limit \u00B0F", -3, 19, 67);
  scaledRange(t, 0x74, 4, "Cold/Warm Temperature Limit \u00B0C", -3, 19, 68);
  scaledRange(t, 0x78, 8, "Cumul. Count Max Power W", -3, 19, 69);
  return t;
}

VifeEntry vife(std::string text, int index) { return VifeEntry{std::move(text), index, true}; }

VifeTable makeCombinable() {
  VifeTable t;
  t.fill(VifeEntry{"Reserved", 0, false});
  // Error codes (slave to master) and their list indexes 108..125.
  const std::array<std::pair<int, const char*>, 18> errors{{
      {0x00, "None"},
      {0x01, "Too many DIFE's"},
      {0x02, "Storage Number not Implemented"},
      {0x03, "Unit Number not Implemented"},
      {0x04, "Tariff Number not Implemented"},
      {0x05, "Function not Implemented"},
      {0x06, "Data Class not Implemented"},
      {0x07, "Data Size not Implemented"},
      {0x0B, "Too many VIFE's"},
      {0x0C, "Illegal VIF-Group"},
      {0x0D, "Illegal VIF-Exponent"},
      {0x0E, "VIF/DIF Mismatch"},
      {0x0F, "Unimplemented Action"},
      {0x15, "No Data Available (undefined value)"},
      {0x16, "Data Overflow"},
      {0x17, "Data Underflow"},
      {0x18, "Data Error"},
      {0x1C, "Premature End of Record"},
  }};
  for (std::size_t i = 0; i < errors.size(); ++i)
    t[static_cast<std::size_t>(errors[i].first)] =
        vife(errors[i].second, 108 + static_cast<int>(i));

  const std::array<const char*, 8> per{
      "Per Second", "Per Minute", "Per Hour", "Per Day",
      "Per Week",   "Per Month",  "Per Year", "Per Revolution / Measurement"};
  for (std::size_t i = 0; i < per.size(); ++i)
    t[0x20 + i] = vife(per[i], 70 + static_cast<int>(i));
  for (int p = 0; p < 2; ++p) {
    t[static_cast<std::size_t>(0x28 + p)] =
        vife("Increment per Input Pulse on Input Channel #" + std::to_string(p), 78);
    t[static_cast<std::size_t>(0x2A + p)] =
        vife("Increment per Output Pulse on Output Channel #" + std::to_string(p), 79);
  }
  const std::array<const char*, 13> perUnit{
      "Per Liter",        "Per m3",           "Per Kg",          "Per K (Kelvin)",
      "Per kWh",          "Per GJ",           "Per kW",          "Per (K*l) (Kelvin*Liter)",
      "Per V (Volt)",     "Per (A) (Ampere)", "Multiplied by s", "Multiplied by s/V",
      "Multiplied by s/A"};
  for (std::size_t i = 0; i < perUnit.size(); ++i)
    t[0x2C + i] = vife(perUnit[i], 80 + static_cast<int>(i));
  t[0x39] = vife("Start Date(/Time) of", 93);
  t[0x3A] = vife("VIF Contains Uncorrected Unit instead of Corrected Unit", 94);
  t[0x3B] = vife("Accumulation only if Positive Contributions", 95);
  t[0x3C] = vife("Accumulation of Abs Value only if Negative Contributions", 96);
  t[0x3D] = vife("Alternate Non-Metric Unit System", 147);
  t[0x3E] = vife("Value at Base Conditions", 148);
  t[0x3F] = vife("OBIS Declaration", 149);

  for (int u = 0; u < 2; ++u) {
    const std::string limit = u ? "Upper" : "Lower";
    const std::size_t base = u ? 0x48 : 0x40;
    t[base] = vife(limit + " Limit Value", 97);
    t[base + 1] = vife("# of Exceeds of " + limit + " Limit", 98);
    for (int f = 0; f < 2; ++f)
      for (int b = 0; b < 2; ++b)
        t[base + 2 + static_cast<std::size_t>(f * 4 + b)] =
            vife(std::string("Date(/Time) of ") + (b ? "End" : "Begin") + " of " +
                     (f ? "Last " : "First ") + limit + " Limit Exceed",
                 99);
    for (int f = 0; f < 2; ++f)
      for (int n = 0; n < 4; ++n)
        t[0x50 + static_cast<std::size_t>(u * 8 + f * 4 + n)] =
            vife(std::string("Duration of ") + (f ? "Last " : "First ") + limit + " Limit Exceed " +
                     kDurationUnits[static_cast<std::size_t>(n)],
                 100);
  }
  for (int f = 0; f < 2; ++f) {
    for (int n = 0; n < 4; ++n)
      t[0x60 + static_cast<std::size_t>(f * 4 + n)] =
          vife(std::string("Duration of ") + (f ? "Last " : "First ") +
                   kDurationUnits[static_cast<std::size_t>(n)],
               101);
    for (int b = 0; b < 2; ++b)
      t[0x6A + static_cast<std::size_t>(f * 4 + b)] = vife(
          std::string("Date(/Time) of ") + (f ? "Last " : "First ") + (b ? "End" : "Begin"), 102);
  }
  t[0x68] = vife("Value During Lower Limit Exceed", 152);
  t[0x69] = vife("Leakage Values", 150);
  t[0x6C] = vife("Value During Upper Limit Exceed", 153);
  t[0x6D] = vife("Overflow Values", 151);
  for (int n = 0; n < 8; ++n)
    t[0x70 + static_cast<std::size_t>(n)] =
        vife("Moltiplicative Correction Factor: 10^(" + std::to_string(n - 6) + ")", 103);
  for (int n = 0; n < 4; ++n)
    t[0x78 + static_cast<std::size_t>(n)] = vife(
        "Additive Correction Constant: 10^(" + std::to_string(n - 3) + ") * Unit of VIF (offset)",
        104);
  t[0x7C] = vife("Extension of Combinable VIFE", 0);
  t[0x7D] = vife("Moltiplicative Correction Factor: 10^3", 105);
  t[0x7E] = vife("Future Value", 106);
  t[0x7F] = vife("Manufacturer Specific", 107);
  return t;
}

VifeTable makeFC() {
  VifeTable t;
  t.fill(VifeEntry{"Reserved", 0, false});
  const std::array<const char*, 7> phases{"At Phase L1",
                                          "At Phase L2",
                                          "At Phase L3",
                                          "At Neutral (N)",
                                          "Between Phase L1 and L2",
                                          "Between Phase L2 and L3",
                                          "Between Phase L3 and L1"};
  for (std::size_t i = 0; i < phases.size(); ++i)
    t[1 + i] = vife(phases[i], 138 + static_cast<int>(i));
  for (int q = 0; q < 4; ++q)
    t[0x08 + static_cast<std::size_t>(q)] = vife("At Quadrant Q" + std::to_string(q + 1), 145);
  t[0x0C] = vife("Delta between Import and Export", 146);
  t[0x10] = vife("Accumulation of Abs Value for both Positive and Negative Contribution", 154);
  return t;
}

} // namespace

const VifEntry& primaryVif(std::uint8_t vif) {
  static const VifTable table = makePrimary();
  return table[vif & 0x7F];
}

const VifEntry& extensionVifFB(std::uint8_t code) {
  static const VifTable table = makeFB();
  return table[code & 0x7F];
}

const VifEntry& extensionVifFD(std::uint8_t code) {
  static const VifTable table = makeFD();
  return table[code & 0x7F];
}

const VifeEntry& combinableVife(std::uint8_t code) {
  static const VifeTable table = makeCombinable();
  return table[code & 0x7F];
}

const VifeEntry& combinableVifeFC(std::uint8_t code) {
  static const VifeTable table = makeFC();
  return table[code & 0x7F];
}

std::string_view mediumText(std::uint8_t medium) {
  switch (medium) {
  case 1: return "Oil";
  case 2: return "Electricity";
  case 3: return "Gas";
  case 4: return "Heat (outlet)";
  case 5: return "Steam";
  case 6: return "Hot Water";
  case 7: return "Water";
  case 8: return "Heat Cost Allocator.";
  case 9: return "Compressed Air";
  case 10: return "Cooling load meter (outlet)";
  case 11: return "Cooling load meter (inlet)";
  case 12: return "Heat (inlet) ";
  case 13: return "Heat/Cooling load meter";
  case 14: return "Bus/System";
  case 15: return "Unknown Medium";
  case 22: return "Cold Water";
  case 23: return "Dual Water";
  case 24: return "Pressure";
  case 25: return "A/D Converter";
  default: return "Other";
  }
}

std::string manufacturerLetters(std::uint16_t code) {
  std::string letters(3, '?');
  for (int i = 0; i < 3; ++i) {
    const int group = (code >> (10 - 5 * i)) & 0x1F;
    const int letter = group + 64;
    if (letter >= 'A' && letter <= 'Z')
      letters[static_cast<std::size_t>(i)] = static_cast<char>(letter);
  }
  return letters;
}

int dataFieldLength(int dataField) {
  static constexpr std::array<int, 16> kLength{0, 1, 2, 3, 4, 4, 6, 8, 0, 1, 2, 3, 4, -1, 6, 0};
  return kLength[static_cast<std::size_t>(dataField & 0x0F)];
}

namespace {

std::string variableLengthText(int lvar) {
  if (lvar <= 0xBF)
    return "Variable Length - ASCII String with " + std::to_string(lvar) + "characters";
  if (lvar <= 0xCF)
    return "Variable Length - Positive BCD Number with " + std::to_string((lvar - 0xC0) * 2) +
           " digits";
  if (lvar <= 0xDF)
    return "Variable Length - Negative BCD Number with " + std::to_string((lvar - 0xD0) * 2) +
           " digits";
  if (lvar <= 0xEF)
    return "Variable Length - Binary Number with " + std::to_string(lvar - 0xE0) + " Bytes";
  // Longer binary numbers: 0xF0..0xF4 of 4 x (LVAR - 0xEC) bytes, 0xF5 of 48, 0xF6 of 64.
  if (lvar <= 0xF6) {
    const int bytes = lvar <= 0xF4 ? 4 * (lvar - 0xEC) : lvar == 0xF5 ? 48 : 64;
    return "Variable Length - Binary Number with " + std::to_string(bytes) + " Bytes";
  }
  return "Variable Length - Reserved";
}

} // namespace

std::string_view variableDataFieldText(int lvar) {
  // Built once: a decode then copies the text without composing it.
  static const std::array<std::string, 256> kVariable = [] {
    std::array<std::string, 256> texts;
    for (int l = 0; l < 256; ++l)
      texts[static_cast<std::size_t>(l)] = variableLengthText(l);
    return texts;
  }();
  return kVariable[static_cast<std::size_t>(lvar & 0xFF)];
}

} // namespace tess::mbus
