/*
 * Builds the PROFINET GSDML device description as XML for the variants listed in one table. A
 * table row decides where the data lengths come from and which texts and markers are written.
 * gsdmlValues reduces the configuration to an input length, an output length and a station name,
 * and gsdmlFile turns these into XML line by line. The elements refer to texts, values and modules
 * by ID, so both ends of a reference must change together. generateGsdml makes sure a row exists
 * and the values were read without error before anything is written.
 */
#include "describe/gsdml.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "build_settings.h"
#include "params/par_gen_sizes.h"
#include "describe/messages.h"
#include "shell/messages.h"
#include "shell/text_util.h"
#include "tables/j1939_tables.h"
#include "tables/nmea_tables.h"
#include "tables/pgn_rows.h"

namespace tess {
namespace {

// Tells gsdmlValues how to find the lengths: from two ParGen keys, by summing frame tables (J1939
// and Nmea), from one direction only (Dmx), or from an input key with a fixed output (MBus).
enum class Sizes { Keys, J1939, Nmea, Dmx, MBus };

// The rows of kRows are initialised by position, so a field that is moved or inserted here means
// editing each row.
struct GsdmlRow {
  Variant variant;
  const char* orderSuffix;    // order number = hardware code + suffix
  const char* stationDefault; // nullptr: the station is always "SERIAL"
  Sizes sizes;
  // The IN or OUT in a key's name does not tell the direction here: variant 0 takes its input from
  // PROFINET_NB_OUT, variant 1 from PROFINET_NB_IN. The keys are nullptr where the length is not
  // read from ParGen.
  const char* inputKey;
  long long inputDefault;
  const char* outputKey;
  // Offered when the key gives no value. The MBus row has no output key, and there this is the
  // output length itself.
  long long outputDefault;
  // When set, the first subslot is numbered 0 instead of 1, NumberOfAR is left out, and the
  // module's ident number is 0x00000001 instead of 0x00000002.
  bool markS;
  // When set, the module is allowed in slot 1 rather than fixed there, the reduction ratios stop
  // at 32, and the data items use IDT_Input and IDT_Output without the "_1" ending.
  bool markM;
  const char* nameDap1;
  const char* infoDap1;
  const char* infoM1;
  const char* nameMPb1;
  // The three words complete shared sentences in the text list: word1 the FAP texts, word2 and
  // word3 the module and digital input texts. Blanks at their ends are written to the file as they
  // are.
  const char* word1;
  const char* word2;
  const char* word3;
};

// clang-format off
const GsdmlRow kRows[] = {
  {0, "-A1", "SERIAL", Sizes::Keys, "PROFINET_NB_OUT", sizes::kCan.description, "PROFINET_NB_IN", sizes::kCan.description, false, false,
   "CAN", "Profinet CAN Adapter", "device CAN", "CAN", "CAN", "CAN", "CAN"},
  {27, "", "SERIAL", Sizes::Keys, "PROFINET_NB_OUT", sizes::kCan.description, "PROFINET_NB_IN", sizes::kCan.description, false, false,
   "CAN", "Profinet CAN Adapter", "device CAN", "CAN", "CAN", "CAN", "CAN"},
  {1, "-A1", nullptr, Sizes::Keys, "PROFINET_NB_IN", sizes::kDeviceNetMaster.description, "PROFINET_NB_OUT", sizes::kDeviceNetMaster.description, false, false,
   "DEVICENET", "Profinet DEVICENET Master Adapter", "device DEVICENET", "DEVICENET ", "DEVICENET", "DEVICENET", "DEVICENET"},
  {2, "-A1", nullptr, Sizes::Keys, "DNETS_NB_OUT", 455, "DNETS_NB_IN", 455, false, false,
   "DEVICENET", "Profinet DEVICENET Slave Adapter", "device DEVICENET", "DEVICENET ", "DEVICENET", "DEVICENET", "DEVICENET"},
  {3, "-A1", nullptr, Sizes::Keys, "PROFIBUS_SLAVE_NB_OUT", 0, "PROFIBUS_SLAVE_NB_IN", 0, false, false,
   "PROFIBUSslave", "PROFIBUS Adapter", "device PROFIBUSSlave", "PROFIBUSSlave ", "PROFIBUSSlave", "PROFIBUSSlave", "PROFIBUSSlave"},
  {4, "-A1", "SERIAL", Sizes::Keys, "MODBUS_MASTER_NB_OUT", 512, "MODBUS_MASTER_NB_IN", 512, false, true,
   "Serial", "Profinet MODBUS Master Adapter", "dispositivo MODBUS", "PROFIBUS slave", "MODBUS", "MODBUS master", "MODBUS master"},
  {25, "", "SERIAL", Sizes::Keys, "MODBUS_MASTER_NB_OUT", 512, "MODBUS_MASTER_NB_IN", 512, false, true,
   "Serial", "Profinet MODBUS Master Adapter", "dispositivo MODBUS", "PROFIBUS slave", "MODBUS", "MODBUS master", "MODBUS master"},
  {5, "-A1", "hdx05", Sizes::Keys, "MODBUS_SLAVE_NB_OUT", 512, "MODBUS_SLAVE_NB_IN", 512, true, true,
   "Serial", "Profinet MODBUS Slave Adapter", "dispositivo MODBUS", "PROFIBUS slave", "MODBUS", "MODBUS Slave", "MODBUS Slave"},
  {26, "", "hdx05", Sizes::Keys, "MODBUS_SLAVE_NB_OUT", 512, "MODBUS_SLAVE_NB_IN", 512, true, true,
   "Serial", "Profinet MODBUS Slave Adapter", "dispositivo MODBUS", "PROFIBUS slave", "MODBUS", "MODBUS Slave", "MODBUS Slave"},
  {6, "", "SERIAL", Sizes::J1939, nullptr, 0, nullptr, 0, true, false,
   "J1939Device", "Profinet J1939 Adapter", "device J1939", "J1939 Slave ", "J1939", "J1939", "J1939"},
  {14, "", nullptr, Sizes::J1939, nullptr, 0, nullptr, 0, false, false,
   "J1939Device", "Profinet J1939 Adapter", "device J1939", "J1939 Slave ", "J1939", "J1939", "J1939"},
  {7, "", "SERIAL", Sizes::Nmea, nullptr, 0, nullptr, 0, true, false,
   "NMEA2000Device", "Profinet NMEA2000 Adapter", "device NMEA2000", "NMEA2000 Slave ", "NMEA2000", "NMEA2000", "NMEA2000"},
  {28, "", "SERIAL", Sizes::Nmea, nullptr, 0, nullptr, 0, true, false,
   "NMEA2000Device", "Profinet NMEA 2000 Adapter", "device NMEA 2000", "NMEA 2000 Slave ", "NMEA 2000", "NMEA 2000", "NMEA 2000"},
  {8, "", nullptr, Sizes::Keys, "PROFINET_NB_OUT", sizes::kCanopen.description, "PROFINET_NB_IN", sizes::kCanopen.description, false, false,
   "CANOPEN", "Profinet CANOPEN Adapter", "CANOPEN Device", "CANOPEN Master ", "CANOPEN", "CANOPEN", "CANOPEN module"},
  {24, "", "SERIAL", Sizes::Keys, "PROFINET_NB_OUT", sizes::kCanopen.description, "PROFINET_NB_IN", sizes::kCanopen.description, false, false,
   "CANOPEN", "Profinet CANOPEN Adapter", "CANOPEN Device", "CANOPEN Master ", "CANOPEN", "CANOPEN", "CANOPEN module"},
  {9, "", "SERIAL", Sizes::Keys, "PROFINET_NB_IN", 500, "PROFINET_NB_OUT", 500, true, false,
   "Serial", "Profinet SerialPort  Adapter", "device SerialPort ", "SerialPort  Slave ", "SerialPort ", "SerialPort ", "SerialPort "},
  {10, "-B2", "devicefl", Sizes::MBus, "PROFINET_NB_OUT", 1439, nullptr, 4, false, false,
   "MBmaster", "Profinet MBUS master Adapter", "dispositivo MBUS", "MBUS master ", "MBUS", "MBUS master", "MBUS master"},
  {11, "", "SERIAL", Sizes::Keys, "MODBUS_TCP_MASTER_NB_OUT", 512, "MODBUS_TCP_MASTER_NB_IN", 512, false, false,
   "TCPmaster", "Modbus TCP Master Adapter", "Modbus TCP Device", "Modbus TCP Master ", "Modbus TCP", "Modbus TCP", "Modbus TCP Master"},
  {12, "-A1", "SERIAL", Sizes::Keys, "MODBUS_TCP_Slave_NB_OUT", 512, "MODBUS_TCP_Slave_NB_IN", 512, false, false,
   "TCPSlave", "Modbus TCP Slave Adapter", "device ModBusTCPSlave", "ModBusTCPSlave ", "ModBusTCPSlave", "ModBusTCPSlave", "ModBusTCPSlave"},
  {13, "-A1", nullptr, Sizes::Keys, "PROFINET_NB_OUT", 496, "PROFINET_NB_IN", 496, false, false,
   "EtherNet/IP", "Profinet EtherNet/IP Adapter", "device EtherNet/IP", "EtherNet/IP", "EtherNet/IP", "EtherNet/IP", "EtherNet/IP"},
  {20, "-A1", "SERIAL", Sizes::Keys, "PROFINET_NB_IN", sizes::kProfinetSnmp.description, "PROFINET_NB_OUT", sizes::kProfinetSnmp.description, false, false,
   "SNMPAgent", "SNMP Agent Adapter", "device SNMPAgent", "SNMPAgent ", "SNMPAgent", "SNMPAgent", "SNMPAgent"},
  {22, "-A1", nullptr, Sizes::Dmx, "PROFINET_NB_OUT", 512, "PROFINET_NB_IN", 512, false, false,
   "DMXSlave", "DMX Adapter", "device DMXSlave", "DMXSlave ", "DMXSlave", "DMXSlave", "DMXSlave"},
  {29, "", nullptr, Sizes::Dmx, "PROFINET_NB_OUT", 512, "PROFINET_NB_IN", 512, false, false,
   "DMXSlave", "DMX Adapter", "device DMXSlave", "DMXSlave ", "DMXSlave", "DMXSlave", "DMXSlave"},
  {31, "", "SERIAL", Sizes::Keys, "PROFINET_NB_OUT", sizes::kEthernet.description, "PROFINET_NB_IN", sizes::kEthernet.description, true, false,
   "ETHERNETDevice", "Profinet ETHERNET Adapter", "device ETHERNET", "ETHERNET Device ", "ETHERNET", "ETHERNET", "ETHERNET"},
};
// clang-format on

const GsdmlRow* findRow(Variant variant) {
  // The pointer refers to the static table and stays valid; nullptr means the variant has no GSDML
  // description.
  for (const GsdmlRow& r : kRows)
    if (r.variant == variant) return &r;
  return nullptr;
}

constexpr long long kSplitSize = 1024; // variant 11 carries more in a second module

bool splitsModules(Variant v) { return v == 11; }
// Such a variant declares at most 250 bytes each way and no MaxDataLength; the others declare 1440
// each way and 2880 together.
bool smallIoConfig(Variant v) { return v == 3; }
// --- sums over the J1939 and NMEA 2000 frame tables ---

bool isYes(const ListRow& row, const char* name) {
  // A missing attribute counts as no; blanks and letter case are ignored, so " y " is a yes.
  const std::string* v = row.find(name);
  return v && toUpper(trim(*v)) == "Y";
}

bool isNumberAttribute(const ListRow& row, const char* name) {
  // An attribute that is present but does not parse as an integer counts as absent.
  const std::string* v = row.find(name);
  return v && parseInteger(*v).has_value();
}

// A group whose bytes come from its TP_NByte gives that number; nullopt when it holds none.
std::optional<long long> byteCount(const ListRow& row) {
  const std::string* v = row.find("TP_NByte");
  if (!v) return std::nullopt;
  return parseInteger(*v);
}

// Rows of the J1939 and NMEA 2000 frame tables (the receive and transmit tables hold as many).
std::size_t framesTableRows(bool j1939) {
  // The receive schema supplies the limit for both directions.
  return static_cast<std::size_t>(
      (j1939 ? j1939ReceiveSchema() : nmeaReceiveSchema()).grids[0].rows);
}

// Sums the bytes of the groups as the banks count them (pgnCountSource). A group whose count
// must come from its TP_NByte and holds none stops the description, as does a transmit group
// without one when wholeFrameFails (NMEA 2000 names every transmit count).
template <typename Transport>
bool sumTable(const ListReadResult& table, const char* fileName, std::size_t maxRows,
              PgnDirection direction, Transport transport, bool wholeFrameFails, long long& total,
              std::string& error) {
  // Reset before the early returns, so a missing file or section yields 0 bytes and no error.
  total = 0;
  if (!table.exists) return true;
  // Tested after existence, because an absent table is acceptable while one that was read with an
  // error is not.
  if (!table.ok()) {
    error = table.error;
    return false;
  }
  const ListSection* rows = table.file.section("");
  if (!rows) return true;
  // readGsdmlValues asks for one row more than the limit, which is how an oversized file becomes
  // visible here.
  if (rows->rows.size() > maxRows) {
    error = fileName + (msg::kHoldsMoreThan + std::to_string(maxRows)) + " rows" +
            msg::kDescriptionNotWritten;
    return false;
  }
  for (size_t i = 0; i < rows->rows.size(); ++i) {
    const ListRow& row = rows->rows[i];
    const auto count = byteCount(row);
    // The decision is left to pgnCountSource, so the description counts bytes by the same rule as
    // the banks. The transport callable hides which attributes mark a transport group in each
    // protocol.
    const PgnCountSource source = pgnCountSource(
        direction, transport(row), isNumberAttribute(row, "TP_Start"), count.has_value());
    if (source == PgnCountSource::ByteCount && count) {
      total += *count;
    } else if (source == PgnCountSource::ByteCount || wholeFrameFails) {
      // Reached when a needed byte count is missing, or when wholeFrameFails forbids falling back
      // to a full frame. Rows are reported counting from 1.
      error = "Row " + std::to_string(i + 1) + " of " + fileName + msg::kNoByteCount +
              msg::kDescriptionNotWritten;
      return false;
    } else {
      // A group that needs no count of its own occupies one whole frame.
      total += kPgnFrameBytes;
    }
  }
  return true;
}

// Turns UTF-8 text into pure ASCII that is valid in both attribute values and element content. It
// is applied once, by XmlLines, so callers pass plain text; text escaped beforehand would have its
// ampersands escaped again.
std::string escapeXml(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // The unsigned type makes bytes from 0x80 up compare as large numbers where plain char is
    // signed.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Raw tabs and line breaks in an attribute value would be normalised to blanks by an XML
      // parser; as references they survive.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // Other control characters cannot appear in XML 1.0 at all.
        if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
      }
      continue;
    }
    // Non-ASCII as a character reference, so the file reads the same whatever encoding a tool
    // assumes from the declaration.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Keeps only the payload bits of the lead byte. For the bytes C3 A9, extra is 1 and cp starts
    // as 3; the loop then gives 3 * 64 + 41 = 233, written as "&#233;".
    unsigned long cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // The sequence must fit into the remaining text, otherwise the loop would read past its end.
    bool valid = extra > 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      // A continuation byte has 10 as its top two bits; the first one that does not ends the loop.
      if ((b & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!valid) {
      // Writes the replacement character and skips only one byte, so an ASCII character after a
      // broken lead byte is still kept.
      out += "&#65533;";
      ++i;
      continue;
    }
    out += "&#" + std::to_string(cp) + ";";
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Collects indented XML lines. Attributes appear in the order given, and their values and element
// text are escaped here. Names, and whatever goes through line() directly, are written as passed.
// Nothing checks nesting: the caller pairs open with close and supplies the depth.
class XmlLines {
public:
  void line(int depth, const std::string& text) {
    m_lines.push_back(std::string(depth, '\t') + text);
  }
  void blank() { m_lines.emplace_back(); }
  // <name a="v" ...> or <name a="v" .../> when empty is true.
  void open(int depth, const std::string& name, const Attrs& attrs = {}, bool empty = false) {
    std::string t = "<" + name;
    for (const auto& [k, v] : attrs)
      t += " " + k + "=\"" + escapeXml(v) + "\"";
    t += empty ? "/>" : ">";
    line(depth, t);
  }
  void leaf(int depth, const std::string& name, const Attrs& attrs) {
    open(depth, name, attrs, true);
  }
  void close(int depth, const std::string& name) { line(depth, "</" + name + ">"); }
  void textElement(int depth, const std::string& name, const std::string& text) {
    line(depth, "<" + name + ">" + escapeXml(text) + "</" + name + ">");
  }
  const std::vector<std::string>& lines() const { return m_lines; }

private:
  std::vector<std::string> m_lines;
};

// Writes the parameter record of one module. The module's short name becomes part of the IDs: "M2"
// gives IDT_NAME_M2_IDT_REF_channel and IDT_NAME_M2_Base_Parameters, and gsdmlFile has to define
// texts under exactly these names.
void writeRecordData(XmlLines& x, int d, const std::string& module, bool blankAfterRef) {
  const std::string channel = "IDT_NAME_" + module + "_IDT_REF_channel";
  const std::string base = "IDT_NAME_" + module + "_Base_Parameters";
  x.open(d, "RecordDataList");
  x.open(d + 1, "ParameterRecordDataItem", {{"Index", "128"}, {"Length", "2"}});
  x.leaf(d + 2, "Name", {{"TextId", channel}});
  x.leaf(d + 2, "Const", {{"ByteOffset", "0"}, {"Data", "0x00,0x00"}});
  // Two bits at the start of the record hold a value from 0 to 2. The names for these values come
  // from the ValueItem with the ID given as ValueItemTarget, where the default 2 reads "Continue
  // operation".
  x.leaf(d + 2, "Ref",
         {{"TextId", "IDT_REF_reaction_to_cpu_stop"},
          {"Visible", "true"},
          {"DataType", "BitArea"},
          {"ByteOffset", "0"},
          {"BitOffset", "0"},
          {"BitLength", "2"},
          {"DefaultValue", "2"},
          {"AllowedValues", "0..2"},
          {"ValueItemTarget", "IDV_reaction_to_cpu_stop"},
          {"ID", "IDT_REF_reaction_to_cpu_stop"}});
  // Affects only the layout of the file, not its meaning.
  if (blankAfterRef) x.blank();
  x.open(d + 2, "MenuList");
  // The menu has two levels: this first item points to the second by its ID, and the second points
  // to the parameter.
  x.open(d + 3, "MenuItem", {{"ID", channel}});
  x.leaf(d + 4, "Name", {{"TextId", channel}});
  x.leaf(d + 4, "MenuRef", {{"MenuTarget", base}});
  x.close(d + 3, "MenuItem");
  x.open(d + 3, "MenuItem", {{"ID", base}});
  x.leaf(d + 4, "Name", {{"TextId", base}});
  x.leaf(d + 4, "ParameterRef", {{"ParameterTarget", "IDT_REF_reaction_to_cpu_stop"}});
  x.close(d + 3, "MenuItem");
  x.close(d + 2, "MenuList");
  x.close(d + 1, "ParameterRecordDataItem");
  x.close(d, "RecordDataList");
}

// The flags decide which directions appear, and a length is used only when its flag is set. The
// second module of a split relies on this, since its length can be negative for a direction that
// fits in the first.
void writeIoData(XmlLines& x, int d, long long input, long long output, bool inputWritten,
                 bool outputWritten, bool markM) {
  const Attrs io = {{"IOPS_Length", "1"}, {"IOCS_Length", "1"}};
  if (!inputWritten && !outputWritten) {
    // Without data in either direction the element has no children, but still states the status
    // lengths.
    x.leaf(d, "IOData", io);
    return;
  }
  x.open(d, "IOData", io);
  if (inputWritten) {
    x.open(d + 1, "Input");
    // The TextId follows markM in the same way as the text list in gsdmlFile; a mismatch would
    // leave a reference without a text.
    x.leaf(d + 2, "DataItem",
           {{"DataType", "OctetString"},
            {"Length", std::to_string(input)},
            {"TextId", markM ? "IDT_Input" : "IDT_Input_1"}});
    x.close(d + 1, "Input");
  }
  if (outputWritten) {
    x.open(d + 1, "Output");
    x.leaf(d + 2, "DataItem",
           {{"DataType", "OctetString"},
            {"Length", std::to_string(output)},
            {"TextId", markM ? "IDT_Output" : "IDT_Output_1"}});
    x.close(d + 1, "Output");
  }
  x.close(d, "IOData");
}

} // namespace

// The table is the single source of which variants are supported, so a new row is enough to enable
// one here.
bool hasGsdmlGenerator(Variant variant) { return findRow(variant) != nullptr; }

namespace {

bool isDigits(std::string_view s) {
  // Empty text is not a number; the test is needed because all_of is true for an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "port-xyz" or "port-xyz-abcde" would read as a port's alias name.
bool looksLikePortName(std::string_view label) {
  // Checking the length first keeps the substring and index accesses below in range. The accepted
  // forms are 5 + 3 = 8 characters, or 6 more for a hyphen and five digits.
  if (label.size() != 8 && label.size() != 14) return false;
  if (label.substr(0, 5) != "port-" || !isDigits(label.substr(5, 3))) return false;
  return label.size() == 8 || (label[8] == '-' && isDigits(label.substr(9, 5)));
}

// Makes a DNS-compatible station name from free text, or returns nullopt when nothing usable
// remains or the result has a reserved form. "My_Device.1" becomes "my-device.1".
std::optional<std::string> dnsName(const std::string& text) {
  constexpr size_t kMaxLabel = 63;
  constexpr size_t kMaxName = 240;
  // Starts with one empty label, so back() is valid before the first dot.
  std::vector<std::string> labels(1);
  for (char c : text) {
    if (c == '.') {
      labels.emplace_back();
      continue;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool valid = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    // Works byte by byte, so a two-byte UTF-8 character turns into two hyphens.
    labels.back() += valid ? c : '-';
  }
  std::string name;
  std::vector<std::string> kept;
  for (std::string& label : labels) {
    // Cut before the hyphens are trimmed, so a hyphen that the cut leaves at the end is removed as
    // well.
    if (label.size() > kMaxLabel) label.resize(kMaxLabel);
    const size_t first = label.find_first_not_of('-');
    // Labels that are empty or consist only of hyphens vanish together with their dot, so double
    // dots do no harm.
    if (first == std::string::npos) continue;
    label = label.substr(first, label.find_last_not_of('-') - first + 1);
    // The dot before the label counts towards the limit. Labels are dropped whole, and the loop
    // ends at the first that does not fit, so no later label can move into its place.
    if (name.size() + (name.empty() ? 0 : 1) + label.size() > kMaxName) break;
    name += (name.empty() ? "" : ".") + label;
    kept.push_back(label);
  }
  // Only the first remaining label is compared with the port form.
  if (kept.empty() || looksLikePortName(kept.front())) return std::nullopt;
  // Four labels of one to three digits would read as an IP address. Labels dropped above do not
  // count, so the test sees the name as it would be written.
  if (kept.size() == 4 && std::all_of(kept.begin(), kept.end(), [](const std::string& l) {
        return isDigits(l) && l.size() <= 3;
      }))
    return std::nullopt;
  return name;
}

} // namespace

// The station name is tried first, then the fallback, then the constant "device", so the result is
// not empty.
std::string gsdmlDnsName(const std::string& station, const std::string& fallback) {
  if (auto name = dnsName(station)) return *name;
  return dnsName(fallback).value_or("device");
}

std::string gsdmlFixedPart1(Variant variant) {
  return std::string("GSDML-V2.31-") + build::kVendorWord + "-" + hardwareCode(variant);
}

// Zero padding keeps the year at four digits and month and day at two, so file names that differ
// only in this part sort by date.
std::string gsdmlFixedPart2(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "-%04d%02d%02d.xml", year, month, day);
  return buf;
}

std::string gsdmlFileName(const std::string& fixed1, const std::string& userPart,
                          const std::string& fixed2) {
  // A user part of blanks only counts as empty. This also makes front() valid on the next line,
  // where an underscore the user typed is not doubled: "x" and "_x" lead to the same name.
  if (trim(userPart).empty()) return fixed1 + fixed2;
  if (userPart.front() == '_') return fixed1 + userPart + fixed2;
  return fixed1 + "_" + userPart + fixed2;
}

// The result is filled by position, so the order here must follow the fields of GsdmlIdentity.
// Only the device ID depends on the variant.
GsdmlIdentity gsdmlIdentity(Variant variant) {
  return {build::kProfinetVendorId, profinetDeviceId(variant), build::kVendorName,
          build::kVendorWord};
}

// Works on data that has already been read and opens no files. On failure the error is set and the
// values must not be used.
GsdmlValuesResult gsdmlValues(Variant variant, const ParGenFile& parGen,
                              const ListReadResult& receive, const ListReadResult& send) {
  GsdmlValuesResult result;
  const GsdmlRow* row = findRow(variant);
  if (!row) {
    result.error = msg::kNoGsdmlDescription;
    return result;
  }
  // A missing ParGen file is not an error, since defaults stand in for it; only one that exists
  // and cannot be parsed stops the description.
  if (parGen.exists && !parGen.wellFormed) {
    result.error = msg::parGenNotWellFormed(parGen.parseError) + msg::kDescriptionNotWritten;
    return result;
  }
  GsdmlValues& v = result.values;
  switch (row->sizes) {
  case Sizes::Keys:
    v.input = parGen.integer(row->inputKey, row->inputDefault);
    v.output = parGen.integer(row->outputKey, row->outputDefault);
    break;
  case Sizes::MBus:
    // Without a ParGen file the input is 1, not the row's default of 1439, which is passed only
    // when the file exists. A configured 0 is also raised to 1, and the output is the row's fixed
    // 4.
    v.input = parGen.exists ? parGen.integer(row->inputKey, row->inputDefault) : 1;
    if (v.input == 0) v.input = 1;
    v.output = row->outputDefault;
    break;
  case Sizes::Dmx:
    // DMX_TYPE "0" puts the data in the input and gives the output 1 byte. Any other value, or
    // none, does the reverse. The presence tests come first because the text is dereferenced.
    if (parGen.exists && parGen.has("DMX_TYPE") && trim(*parGen.text("DMX_TYPE")) == "0") {
      v.input = parGen.integer(row->inputKey, row->inputDefault);
      v.output = 1;
    } else {
      v.input = 1;
      v.output = parGen.integer(row->outputKey, row->outputDefault);
    }
    break;
  case Sizes::J1939:
  case Sizes::Nmea: {
    const bool j1939 = row->sizes == Sizes::J1939;
    const char* recName = j1939 ? "J1939_Rec_Frames.xml" : "NMEA_Rec_Frames.xml";
    const char* sendName = j1939 ? "J1939_Send_Frames.xml" : "NMEA_Send_Frames.xml";
    // J1939 marks a transport group with TP, NMEA 2000 with either TP or FP.
    auto transport = [j1939](const ListRow& r) {
      return j1939 ? isYes(r, "TP") : (isYes(r, "TP") || isYes(r, "FP"));
    };
    // Transmit rows are never reported as transport groups; their other attributes decide.
    auto noTransport = [](const ListRow&) { return false; };
    // The receive table is summed first, and its error ends the evaluation before the send table
    // is looked at. Only NMEA 2000 insists on a byte count for each transmit row, hence !j1939 as
    // the last flag.
    if (!sumTable(receive, recName, framesTableRows(j1939), PgnDirection::Receive, transport, false,
                  v.input, result.error) ||
        !sumTable(send, sendName, framesTableRows(j1939), PgnDirection::Transmit, noTransport,
                  !j1939, v.output, result.error))
      return result;
    // Raises empty directions to 1 byte, so the module of these variants has both an input and an
    // output item.
    if (v.input == 0) v.input = 1;
    if (v.output == 0) v.output = 1;
    break;
  }
  }
  v.station = "SERIAL";
  // Rows without a station default ignore PROFINET_NAME_STA even if it is set. Otherwise a
  // configured name is taken as it stands, blanks included; trimming serves only to detect an
  // empty one.
  if (row->stationDefault) {
    const auto text = parGen.text("PROFINET_NAME_STA");
    v.station = text && !trim(*text).empty() ? *text : row->stationDefault;
  }
  return result;
}

GsdmlValuesResult readGsdmlValues(Variant variant, const std::filesystem::path& configFolder) {
  return readGsdmlValues(loadConfiguration(variant, configFolder));
}

GsdmlValuesResult readGsdmlValues(const Configuration& config) {
  const Variant variant = config.variant;
  // These stay empty for variants whose lengths do not come from frame tables; gsdmlValues does
  // not look at them in that case.
  ListReadResult receive;
  ListReadResult send;
  if (const GsdmlRow* row = findRow(variant);
      row && (row->sizes == Sizes::J1939 || row->sizes == Sizes::Nmea)) {
    const bool j1939 = row->sizes == Sizes::J1939;
    // One row beyond the limit is requested so that sumTable can tell a full table from one that
    // is too long.
    receive = config.listFile(j1939 ? ProjectFile::J1939RecFrames : ProjectFile::NmeaRecFrames,
                              framesTableRows(j1939) + 1);
    send = config.listFile(j1939 ? ProjectFile::J1939SendFrames : ProjectFile::NmeaSendFrames,
                           framesTableRows(j1939) + 1);
  }
  return gsdmlValues(variant, config.parGen, receive, send);
}

std::string gsdmlFile(Variant variant, const GsdmlValues& values, const GsdmlIdentity& id) {
  // The variant must have a row, because the result of findRow is dereferenced without a test;
  // callers ask hasGsdmlGenerator first.
  const GsdmlRow& row = *findRow(variant);
  const bool s = row.markS;
  const bool m = row.markM;
  // One direction above 1024 bytes is enough to split. Exactly 1024 still fits in one module.
  const bool split =
      splitsModules(variant) && (values.input > kSplitSize || values.output > kSplitSize);
  const std::string family = hardwareCode(variant);
  const std::string order = family + row.orderSuffix;

  XmlLines x;
  // The declaration names the encoding the bytes are in (UTF-8, as the byte-order mark says).
  x.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  x.line(0, "<!-- A fieldbus integration example. -->");
  x.open(0, "ISO15745Profile",
         {{"xmlns", "http://www.profibus.com/GSDML/2003/11/DeviceProfile"},
          {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
          {"xsi:schemaLocation", "http://www.profibus.com/GSDML/2003/11/DeviceProfile "
                                 "..\\xsd\\GSDML-DeviceProfile-v2.31.xsd"}});
  x.open(1, "ProfileHeader");
  x.textElement(2, "ProfileIdentification", "PROFINET Device Profile");
  x.textElement(2, "ProfileRevision", "1.00");
  x.textElement(2, "ProfileName", "Device Profile for PROFINET Devices");
  x.textElement(2, "ProfileSource", "PROFIBUS Nutzerorganisation e. V. (PNO)");
  x.textElement(2, "ProfileClassID", "Device");
  x.open(2, "ISO15745Reference");
  x.textElement(3, "ISO15745Part", "4");
  x.textElement(3, "ISO15745Edition", "1");
  x.textElement(3, "ProfileTechnology", "GSDML");
  x.close(2, "ISO15745Reference");
  x.close(1, "ProfileHeader");

  x.open(1, "ProfileBody");
  x.open(2, "DeviceIdentity", {{"VendorID", id.vendorId}, {"DeviceID", id.deviceId}});
  // A TextId names an entry of the ExternalTextList written at the end, so a new one needs its
  // text added there.
  x.leaf(3, "InfoText", {{"TextId", "IDT_INFO_Device"}});
  x.leaf(3, "VendorName", {{"Value", id.vendorName}});
  x.close(2, "DeviceIdentity");
  x.open(2, "DeviceFunction");
  x.leaf(3, "Family", {{"MainFamily", "Gateway"}, {"ProductFamily", family}});
  x.close(2, "DeviceFunction");
  x.open(2, "ApplicationProcess");

  // a. the device access point
  x.open(3, "DeviceAccessPointList");
  // The station appears twice: ImplementationType carries it unchanged, while DNS_CompatibleName
  // carries the converted form, for example "SERIAL" and "serial".
  x.open(4, "DeviceAccessPointItem",
         {{"PNIO_Version", "V2.3"},
          {"RequiredSchemaVersion", "V2.25"},
          {"ID", "IDD_1"},
          {"PhysicalSlots", "0..4"},
          {"ModuleIdentNumber", "0x00000001"},
          {"MinDeviceInterval", "64"},
          {"ImplementationType", values.station},
          {"DNS_CompatibleName",
           gsdmlDnsName(values.station, row.stationDefault ? row.stationDefault : "SERIAL")},
          {"FixedInSlots", "0"},
          {"ObjectUUID_LocalIndex", "1"},
          {"MultipleWriteSupported", "true"},
          {"MaxSupportedRecordSize", "8192"},
          {"ParameterizationSpeedupSupported", "true"},
          {"PowerOnToCommReady", "350"},
          {"DeviceAccessSupported", "true"},
          {"SharedDeviceSupported", "true"},
          {"CheckDeviceID_Allowed", "false"},
          {"NameOfStationNotTransferable", "true"}});
  x.open(5, "ModuleInfo");
  x.leaf(6, "Name", {{"TextId", "IDT_NAME_DAP1"}});
  x.leaf(6, "InfoText", {{"TextId", "IDT_INFO_DAP1"}});
  x.leaf(6, "VendorName", {{"Value", id.vendorName}});
  x.leaf(6, "OrderNumber", {{"Value", order}});
  x.close(5, "ModuleInfo");
  x.open(5, "SubslotList");
  x.leaf(6, "SubslotItem", {{"SubslotNumber", s ? "0" : "1"}, {"TextId", "IDT_SUBSLOT_1"}});
  // The interface and port subslots 32768 to 32770 are declared again in the
  // SystemDefinedSubmoduleList below; the numbers in both places must agree.
  x.leaf(6, "SubslotItem", {{"SubslotNumber", "32768"}, {"TextId", "IDT_SUBSLOT_Interface"}});
  x.leaf(6, "SubslotItem", {{"SubslotNumber", "32769"}, {"TextId", "IDT_SUBSLOT_Port1"}});
  x.leaf(6, "SubslotItem", {{"SubslotNumber", "32770"}, {"TextId", "IDT_SUBSLOT_Port2"}});
  x.close(5, "SubslotList");
  if (smallIoConfig(variant))
    x.leaf(5, "IOConfigData", {{"MaxInputLength", "250"}, {"MaxOutputLength", "250"}});
  else
    x.leaf(5, "IOConfigData",
           {{"MaxInputLength", "1440"}, {"MaxOutputLength", "1440"}, {"MaxDataLength", "2880"}});
  x.open(5, "UseableModules");
  x.leaf(6, "ModuleItemRef",
         {{"ModuleItemTarget", "IDM_1"}, {m ? "AllowedInSlots" : "FixedInSlots", "1"}});
  // Depends on the same flag as the second entry of the module list, so the reference to IDM_2
  // exists exactly when the module does.
  if (split) x.leaf(6, "ModuleItemRef", {{"ModuleItemTarget", "IDM_2"}, {"FixedInSlots", "2"}});
  x.close(5, "UseableModules");
  x.open(5, "VirtualSubmoduleList");
  x.open(6, "VirtualSubmoduleItem", {{"ID", "IDS_V1"}, {"SubmoduleIdentNumber", "0x00000000"}});
  // The access point's own submodule carries no process data, only the status lengths.
  x.leaf(7, "IOData", {{"IOPS_Length", "1"}, {"IOCS_Length", "1"}});
  x.open(7, "ModuleInfo");
  x.leaf(8, "Name", {{"TextId", "IDT_NAME_VS1"}});
  x.leaf(8, "InfoText", {{"TextId", "IDT_INFO_VS1"}});
  x.close(7, "ModuleInfo");
  x.close(6, "VirtualSubmoduleItem");
  x.close(5, "VirtualSubmoduleList");
  x.open(5, "SystemDefinedSubmoduleList");
  x.open(6, "InterfaceSubmoduleItem",
         {{"ID", "IDS_I"},
          {"SubmoduleIdentNumber", "0x00000001"},
          {"SubslotNumber", "32768"},
          {"TextId", "IDT_NAME_IS"},
          {"SupportedRT_Classes", "RT_CLASS_1"},
          {"SupportedProtocols", "SNMP;LLDP"},
          {"SupportedMibs", "MIB2"}});
  x.open(7, "ApplicationRelations", s ? Attrs{} : Attrs{{"NumberOfAR", "2"}});
  x.leaf(8, "TimingProperties",
         {{"SendClock", "32"},
          {"ReductionRatio", m ? "1 2 4 8 16 32" : "1 2 4 8 16 32 64 128 256 512"}});
  x.close(7, "ApplicationRelations");
  x.close(6, "InterfaceSubmoduleItem");
  // The two ports differ only in ID, subslot number and name, so a single loop writes both.
  for (const auto& [idP, slot, text] : {std::tuple{"IDS_P1", "32769", "IDT_NAME_PS1"},
                                        std::tuple{"IDS_P2", "32770", "IDT_NAME_PS2"}})
    x.leaf(6, "PortSubmoduleItem",
           {{"ID", idP},
            {"SubmoduleIdentNumber", "0x00000002"},
            {"SubslotNumber", slot},
            {"TextId", text},
            {"MaxPortRxDelay", "350"},
            {"MaxPortTxDelay", "160"}});
  x.close(5, "SystemDefinedSubmoduleList");
  // Goes through line() because open() would treat the text as an element name.
  x.line(5, "<!-- This element tells the engineering tool that the DAP supports fieldbus "
            "integration (slot clusters). -->");
  x.line(5, "<!--<FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/>-->");
  x.close(4, "DeviceAccessPointItem");
  x.close(3, "DeviceAccessPointList");

  // b. the modules
  x.open(3, "ModuleList");
  x.line(4, "<!-- The \"normal\" module carrying the FAP. -->");
  // Describes one ModuleItem and its single submodule, which share the same ID, name and info
  // text. Menu is the short name from which writeRecordData forms its IDs.
  struct Module {
    std::string id, identNumber, submoduleIdent, name, info, menu;
    long long input, output;
    bool inputWritten, outputWritten;
  };
  std::vector<Module> modules;
  if (splitsModules(variant)) {
    // Takes up to 1024 bytes of each direction. With 1500 bytes in and 600 out, this module
    // carries 1024 and 600, and the second gets the remaining 476 input bytes and no output.
    modules.push_back({"IDM_1", "0x00000002", "0x00000001", "IDT_NAME_M1", "IDT_INFO_M1", "M1",
                       std::min(values.input, kSplitSize), std::min(values.output, kSplitSize),
                       values.input > 0, values.output > 0});
    // The second module's flags compare with the split size rather than 0, so a direction that
    // fits in the first module is left out here.
    if (split)
      modules.push_back({"IDM_2", "0x00000002", "0x00000002", "IDT_NAME_M2", "IDT_INFO_M2", "M2",
                         values.input - kSplitSize, values.output - kSplitSize,
                         values.input > kSplitSize, values.output > kSplitSize});
  } else {
    modules.push_back({"IDM_1", s ? "0x00000001" : "0x00000002", "0x00000001", "IDT_NAME_M1",
                       "IDT_INFO_M1", "M1", values.input, values.output, values.input > 0,
                       values.output > 0});
  }
  for (const Module& mod : modules) {
    x.open(4, "ModuleItem", {{"ID", mod.id}, {"ModuleIdentNumber", mod.identNumber}});
    x.open(5, "ModuleInfo");
    x.leaf(6, "Name", {{"TextId", mod.name}});
    x.leaf(6, "InfoText", {{"TextId", mod.info}});
    // A constant shared by the modules; the order number that depends on the variant is the one at
    // the access point.
    x.leaf(6, "OrderNumber", {{"Value", "12345-0040-M"}});
    x.close(5, "ModuleInfo");
    x.open(5, "VirtualSubmoduleList");
    x.open(6, "VirtualSubmoduleItem",
           {{"ID", mod.id}, {"SubmoduleIdentNumber", mod.submoduleIdent}});
    writeIoData(x, 7, mod.input, mod.output, mod.inputWritten, mod.outputWritten, m);
    writeRecordData(x, 7, mod.menu, m);
    x.open(7, "ModuleInfo");
    x.leaf(8, "Name", {{"TextId", mod.name}});
    x.leaf(8, "InfoText", {{"TextId", mod.info}});
    x.close(7, "ModuleInfo");
    x.close(6, "VirtualSubmoduleItem");
    x.close(5, "VirtualSubmoduleList");
    x.close(4, "ModuleItem");
  }
  x.close(3, "ModuleList");

  // c. values
  x.open(3, "ValueList");
  // This ID is the ValueItemTarget of the parameter in writeRecordData, and the contents 0 to 2
  // cover its allowed values.
  x.open(4, "ValueItem", {{"ID", "IDV_reaction_to_cpu_stop"}});
  x.open(5, "Assignments");
  x.leaf(6, "Assign", {{"TextId", "IDT_ASSIGN_do_set_substitude_values"}, {"Content", "0"}});
  x.leaf(6, "Assign", {{"TextId", "IDT_ASSIGN_do_values_will_hold"}, {"Content", "1"}});
  x.leaf(6, "Assign", {{"TextId", "IDT_ASSIGN_do_continue_counting"}, {"Content", "2"}});
  x.close(5, "Assignments");
  x.close(4, "ValueItem");
  x.close(3, "ValueList");

  // d. categories
  x.open(3, "CategoryList");
  x.open(4, "CategoryItem", {{"ID", "IDC_DI"}, {"TextId", "IDT_CATEGORY_DI"}});
  x.leaf(5, "InfoText", {{"TextId", "IDT_INFO_DI"}});
  x.close(4, "CategoryItem");
  x.open(4, "CategoryItem", {{"ID", "IDC_DO"}, {"TextId", "IDT_CATEGORY_DO"}});
  x.leaf(5, "InfoText", {{"TextId", "IDT_INFO_DO"}});
  x.close(4, "CategoryItem");
  x.close(3, "CategoryList");

  // e. texts
  const std::string w1 = row.word1, w2 = row.word2, w3 = row.word3;
  // Entries are written in the order they are added, so conditional ones are inserted at their
  // place instead of being appended at the end.
  std::vector<std::pair<std::string, std::string>> texts = {
      {"IDT_INFO_Device", id.vendorWord + " Gateways"},
      {"IDT_NAME_DAP1", row.nameDap1},
      {"IDT_INFO_DAP1", row.infoDap1},
      {"IDT_SUBSLOT_1", "Subslot 1"},
      {"IDT_SUBSLOT_Interface", "Interface"},
      {"IDT_SUBSLOT_Port1", "Port 1"},
      {"IDT_SUBSLOT_Port2", "Port 2"},
      {"IDT_RECORD_NAME_Head", "Parameters of head module"},
      {"IDT_REF_Power", "Percent power"},
      {"IDT_NAME_VS1", "Submodule V1"},
      {"IDT_INFO_VS1", "Description of submodule V1"},
      {"IDT_NAME_IS", "I"},
      {"IDT_NAME_PS1", "P1"},
      {"IDT_NAME_PS2", "P2"},
      {"IDT_NAME_M1", "Module"},
      {"IDT_INFO_M1", row.infoM1}};
  // Texts for the second module exist only when it is written; the same holds for its channel and
  // parameter names further down.
  if (split) {
    texts.push_back({"IDT_NAME_M2", "Module2"});
    texts.push_back({"IDT_INFO_M2", "Modbus TCP Device 2"});
  }
  const std::vector<std::pair<std::string, std::string>> middle = {
      {"IDT_NAME_FAP", "FAP for " + w1},
      {"IDT_INFO_FAP", "Description of FAP for " + w1},
      {"IDT_RECORD_NAME_SlotCluster", "Parameters of the FAP"},
      {"IDT_REF_SlotClusterBegin", "Beginning of slot cluster"},
      {"IDT_NAME_M_PB1", row.nameMPb1},
      {"IDT_INFO_M_PB1", "Description of " + w2},
      {"IDT_NAME_S_PB1", "Module of a " + w2},
      {"IDT_INFO_S_PB1", "Description of module of a " + w3},
      {"IDT_PB_Input", "Digital input " + w3},
      {"IDT_PB_InputBit0", "Digital input bit " + w3},
      {"IDT_NAME_S1", "Submodule 1"},
      {"IDT_INFO_S1", "Description of submodule 1"}};
  texts.insert(texts.end(), middle.begin(), middle.end());
  // These IDs mirror the choice writeIoData makes from the same marker.
  if (m) {
    texts.push_back({"IDT_Input", "Input byte"});
    texts.push_back({"IDT_NAME_S2", "Submodule 2"});
    texts.push_back({"IDT_INFO_S2", "Description of submodule 2"});
    texts.push_back({"IDT_Output", "Output byte"});
  } else {
    texts.push_back({"IDT_Input_1", "Input byte"});
    texts.push_back({"IDT_Output_1", "Output word"});
  }
  const std::vector<std::pair<std::string, std::string>> categories = {
      {"IDT_CATEGORY_DI", "Digital Input"},
      {"IDT_INFO_DI", "Description of digital input"},
      {"IDT_CATEGORY_DO", "Digital output"},
      {"IDT_INFO_DO", "Description of digital output"},
      {"IDT_NAME_M1_IDT_REF_channel", "Canale x"}};
  texts.insert(texts.end(), categories.begin(), categories.end());
  if (split) texts.push_back({"IDT_NAME_M2_IDT_REF_channel", "Canale x 2"});
  texts.push_back({"IDT_REF_reaction_to_cpu_stop", "Reaction to CPU STOP"});
  texts.push_back({"IDT_NAME_M1_Base_Parameters", "Base Parameters"});
  if (split) texts.push_back({"IDT_NAME_M2_Base_Parameters", "Base Parameters 2"});
  // Kept in a list of its own because these entries are written with Value before TextId. XML
  // gives attribute order no meaning, so only the look of the file differs.
  const std::vector<std::pair<std::string, std::string>> valueFirst = {
      {"IDT_ASSIGN_do_set_substitude_values", "Output substitute value"},
      {"IDT_ASSIGN_do_values_will_hold", "Keep last value"},
      {"IDT_ASSIGN_do_continue_counting", "Continue operation"}};

  x.open(3, "ExternalTextList");
  x.open(4, "PrimaryLanguage");
  // The texts are held unescaped; leaf() escapes them while writing.
  for (const auto& [textId, value] : texts)
    x.leaf(5, "Text", {{"TextId", textId}, {"Value", value}});
  for (const auto& [textId, value] : valueFirst)
    x.leaf(5, "Text", {{"Value", value}, {"TextId", textId}});
  x.close(4, "PrimaryLanguage");
  x.close(3, "ExternalTextList");

  // f.
  x.close(2, "ApplicationProcess");
  x.close(1, "ProfileBody");
  x.close(0, "ISO15745Profile");
  // The byte-order mark has to be the very first bytes, directly followed by the XML declaration,
  // so it is put in front of the joined lines.
  return "\xEF\xBB\xBF" + joinCrLf(x.lines());
}

DescribeResult generateGsdml(Variant variant, const std::filesystem::path& configFolder) {
  return generateGsdml(loadConfiguration(variant, configFolder));
}

DescribeResult generateGsdml(const Configuration& config, const LanguageTable* lang) {
  const Variant variant = config.variant;
  if (!hasGsdmlGenerator(variant))
    return DescribeResult::failure("This product has no PROFINET GSDML description.");
  // Comes before the values are read, so a configuration the checks refuse is reported with their
  // message and not with a later error from a frame table.
  if (std::string e = describeRefusal(config, lang); !e.empty()) return DescribeResult::failure(e);
  const GsdmlValuesResult values = readGsdmlValues(config);
  // Must be tested before gsdmlFile, since the values are incomplete when an error is set.
  if (!values.error.empty()) return DescribeResult::failure(values.error);
  return {gsdmlFile(variant, values.values, gsdmlIdentity(variant)), {}};
}

} // namespace tess
