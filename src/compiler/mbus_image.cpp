/*
 * Builds the byte images of an M-Bus configuration and reads such images back into a network and
 * its settings. prepareMBus comes first: it checks the layout and fills the parameter record,
 * auxiliary record and trap table. mbusNetworkImage then turns its result into the header, node
 * entries, variable entries, unit texts and parameter section. recoverMBus goes the other way.
 * Both directions use the same row tables, in which a row joins an offset and width with a value
 * function and, where needed, a condition and a decoder, so changing a row changes writing and
 * reading together.
 */
#include "compiler/mbus_image.h"

#include "compiler/array_positions.h"

#include <algorithm>
#include <utility>

#include "compiler/messages.h"
#include "compiler/param_layout.h"
#include "compiler/record_rows.h"
#include "shell/text_util.h"
#include "tables/table_text.h"

namespace tess {
namespace {

constexpr Variant kSnmpVariant = 21;

// Code 3 and every code not listed give 2400, so the rate cannot be turned back into the code
// without loss. recoverMBus does not need to: the code itself is stored in byte 17 of the
// parameter section.
std::uint32_t meterBitRate(long long code) {
  switch (code) {
  case 0: return 300;
  case 1: return 600;
  case 2: return 1200;
  case 4: return 4800;
  case 5: return 9600;
  case 6: return 19200;
  case 7: return 38400;
  default: return 2400;
  }
}

// The codes do not follow the sizes: 24 bits is 3, a 32-bit real is 5 and 48 bits is 6.
// decodeDimension is the inverse and must change with this table. An unknown dimension shares code
// 2 with 16 bits, so it reads back as 16 bits.
std::uint8_t sizeCode(int dim) {
  switch (dim) {
  case mbus::kDim8: return 1;
  case mbus::kDim16: return 2;
  case mbus::kDim32: return 4;
  case mbus::kDim64: return 7;
  case mbus::kDim24: return 3;
  case mbus::kDim48: return 6;
  case mbus::kDim32Real: return 5;
  case mbus::kDimVariable: return 13;
  default: return 2; // the layout gives an unknown size two bytes
  }
}

// The characters of a UTF-8 text, one byte each (the low 8 bits of each code point).
Bytes textBytes(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    // The lead byte tells how long the character is. A stray continuation byte, or any other byte
    // that starts no sequence, counts as a character of its own.
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 1;
    // A sequence cut off by the end of the text is taken byte by byte, so the loop below never
    // reads past the end.
    if (i + len > text.size()) len = 1;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C2 B3 this gives 2, and the next step makes (2 << 6) | 0x33 = 0xB3.
    std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    // A code point above 0xFF loses its upper bits here: U+20AC is stored as 0xAC. recoverMBus
    // cannot undo that and reports it instead.
    out.push_back(static_cast<std::uint8_t>(cp));
    i += len;
  }
  return out;
}

// The names the decoders read the images into: M_Bus.xml's attributes, ParGen.xml's elements,
// and the image's own counts and offsets.
constexpr char kNodeIdType[] = "ID_Type", kAddress[] = "ID", kSendSNK[] = "Send_SNK",
               kResetApp[] = "Reset_App", kNodeState[] = "Node_State", kIdentNum[] = "Ident_Num",
               kBCDtoINTIN[] = "BCDtoINT_IN", kSwapIdent[] = "Swap_Ident",
               kVarListType[] = "Var_List_Type", kCutAfter[] = "Cut_After",
               kVariableCount[] = "#variables", kFirstVariable[] = "#first";
// These are named arrays because the decoder templates take the name as a template argument, which
// a string literal cannot be.
constexpr char kType[] = "Type", kFunctionField[] = "Fun_Field", kDimension[] = "Dim",
               kScale[] = "Scale", kUnit[] = "Unit", kStorage[] = "StoNumber", kTariff[] = "Tariff",
               kVife[] = "VIFE", kVariableBits[] = "#bits", kLength[] = "Length",
               kTextLength[] = "#textLength", kTextOffset[] = "#text", kPositionAt[] = "#at",
               kPosition[] = "Position", kPostOperation[] = "Post_Operation";
// A name that starts with # belongs to the image, not to ParGen.xml. recoverMBus uses that mark to
// keep such values of the parameter section out of the recovered elements, so a new count or
// offset there needs it too.
constexpr char kIpKey[] = "PROFINET_IP", kMaskKey[] = "PROFINET_SM", kGatewayKey[] = "PROFINET_GAT",
               kEnableGateway[] = "PROFINET_EN_GAT", kOutputSizeKey[] = "PROFINET_NB_OUT",
               kBaudKey[] = "Meter_Baud", kParityKey[] = "Meter_Par",
               kDelayKey[] = "Meter_Req_Delay", kWorkingModeKey[] = "Working_mode",
               kNsErrorKey[] = "Meter_NS_Error_Code", kStationKey[] = "PROFINET_NAME_STA",
               kAuxDimKey[] = "SNMP_AUX_INT_DIM", kMapKey[] = "SNMP_MAP", kNodeCount[] = "#nodes",
               kNodeTable[] = "#nodeTable", kParamSection[] = "#paramSection",
               kReadTraps[] = "#readTraps", kWriteTraps[] = "#writeTraps";
constexpr char kOnTimer[] = "OnTimer", kTimer[] = "Timer", kCommName[] = "CommName",
               kDesc[] = "Desc", kIpAdd[] = "IP_Add";

// Reverses the four bytes, 0x12345678 becoming 0x78563412. Applying it twice gives the value back,
// which is why it can undo bigEndianAddress.
std::uint32_t swapped32(std::uint64_t v) {
  return static_cast<std::uint32_t>(((v >> 24) & 0xFF) | ((v >> 8) & 0xFF00) |
                                    ((v << 8) & 0xFF0000) | ((v & 0xFF) << 24));
}
// An address stored with its first octet lowest, as four elements KEY1 to KEY4.
template <const char* Key> void decodeAddress(std::uint64_t v, std::string_view, ListRow& out) {
  // The value 0x0500A8C0 gives 192, 168, 0 and 5 for KEY1 to KEY4.
  for (int i = 0; i < 4; ++i)
    out.set(std::string(Key) + std::to_string(i + 1), std::to_string((v >> (8 * i)) & 0xFF));
}
// Exchanging 1 and 2 is its own inverse, so this is the same mapping that the variable entry is
// written with. Other values pass unchanged.
void decodeFunctionField(std::uint64_t v, std::string_view, ListRow& out) {
  out.set(kFunctionField, std::to_string(v == 1 ? 2 : v == 2 ? 1 : v));
}
void decodeDimension(std::uint64_t v, std::string_view, ListRow& out) {
  // Code 2 and any code without a case of its own end as 16 bits, matching the default of
  // sizeCode.
  int dim = mbus::kDim16;
  switch (v) {
  case 1: dim = mbus::kDim8; break;
  case 4: dim = mbus::kDim32; break;
  case 7: dim = mbus::kDim64; break;
  case 3: dim = mbus::kDim24; break;
  case 6: dim = mbus::kDim48; break;
  case 5: dim = mbus::kDim32Real; break;
  case 13: dim = mbus::kDimVariable; break;
  default: break;
  }
  out.set(kDimension, std::to_string(dim));
}
void decodeAuxDim(std::uint64_t v, std::string_view, ListRow& out) {
  // Undoes the main record's mapping of 1 to 4 and 2 to 8. All other settings were stored as 2 and
  // come back as 0, whatever they were.
  out.set(kAuxDimKey, v == 4 ? "1" : v == 8 ? "2" : "0");
}
void decodeMapChoice(std::uint64_t v, std::string_view, ListRow& out) {
  // The element is set only for 1 because recoverMBus takes its mere presence as the sign of a
  // variable map. Setting it to some other text for 0 would turn every fixed map into a variable
  // one.
  if (v == 1) out.set(kMapKey, "VARIABLE");
}
void decodeTrapAddress(std::uint64_t v, std::string_view, ListRow& out) {
  // Here the first octet is the highest byte, the reverse of decodeAddress: 0xC0A8000A gives
  // 192.168.0.10.
  out.set(kIpAdd, std::to_string((v >> 24) & 0xFF) + "." + std::to_string((v >> 16) & 0xFF) + "." +
                      std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF));
}

std::string nodeWhere(const mbus::MBusNetwork& net, std::size_t n) {
  return "M_Bus.xml node " + std::to_string(n + 1) + " (\"" + net.nodes[n].Description + "\")";
}

std::string varWhere(const mbus::MBusNetwork& net, std::size_t n, std::size_t v) {
  return nodeWhere(net, n) + " variable " + std::to_string(v + 1) + " (\"" +
         net.nodes[n].Var_List[v].Description + "\")";
}

// Reads the octets from the keys prefix1 to prefix4. Each has its own default, so an address given
// only in part is completed octet by octet. A value outside 0 to 255 keeps its low eight bits.
void ipKeys(const ParGenFile& pg, const char* prefix, const long long defaults[4],
            std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<std::uint8_t>(
        pg.integer(std::string(prefix) + std::to_string(i + 1), defaults[i]));
}

bool isSnmp(const MBusCompile& m) { return m.variant == kSnmpVariant; }

// What the M-Bus parameter and auxiliary records are written from.
struct MBusParamsSource {
  // Borrowed for the duration of fillParams. The station name beside it is an owned string,
  // because stationName hands out a view that must stay valid while the rows are written.
  const MBusCompile* m;
  std::string station;
  long long auxDim;
  std::size_t readTraps, writeTraps;
};
using MP = MBusParamsSource;

std::uint64_t stateByte(const MP& p) { return isSnmp(*p.m) ? 0xE0 : 0xC0; }
std::uint64_t meterRate(const MP& p) { return meterBitRate(p.m->baud); }
// The records hold 0 for code 0 and the code plus one otherwise, so 1 becomes 2 and the default 2
// becomes 3. The parameter section holds the code unshifted, and recovery takes it from there.
std::uint64_t meterParity(const MP& p) { return p.m->parity == 0 ? 0u : p.m->parity + 1u; }
std::uint64_t ipAddress(const MP& p) { return dottedValue(p.m->ip); }
std::uint64_t subnetMask(const MP& p) { return dottedValue(p.m->mask); }
// With the gateway off, both records get 255.255.255.255. The parameter section keeps the
// configured address and the switch separately, so recovery can still return an address that is
// not in use.
std::uint64_t gatewayAddress(const MP& p) {
  static constexpr std::uint8_t kNone[4] = {255, 255, 255, 255};
  return dottedValue(p.m->enableGateway ? p.m->gateway : kNone);
}
std::uint64_t outputSize(const MP& p) { return p.m->outputSize; }
std::string_view stationName(const MP& p) { return p.station; }
bool snmpOnly(const MP& p) { return isSnmp(*p.m); }
bool notSnmp(const MP& p) { return !isSnmp(*p.m); }
// Gives a constant the function shape that a row expects, so fixed values and computed ones can
// stand in one table.
template <std::uint64_t V> std::uint64_t fixed(const MP&) { return V; }

constexpr const char* kReset = "reset value";
constexpr const char* kConstant = "constant";
constexpr const char* kBaudSource = "ParGen.xml Meter_Baud (M-Bus bit-rate code, default 0)";
constexpr const char* kParitySource = "ParGen.xml Meter_Par (+ 1 when not 0, default 2)";
constexpr const char* kIpSource = "ParGen.xml PROFINET_IP1-4";
constexpr const char* kMaskSource = "ParGen.xml PROFINET_SM1-4";
constexpr const char* kGatewaySource =
    "ParGen.xml PROFINET_GAT1-4 (255.255.255.255 unless PROFINET_EN_GAT is 1)";
constexpr const char* kStationSource = "ParGen.xml PROFINET_NAME_STA (default \"devicename1\")";
constexpr const char* kSnmpSizeSource = "output data size (1024 in this product)";
constexpr const char* kSizeSource = "ParGen.xml PROFINET_NB_OUT (default 1439, 1 to 1439)";

// Just two fields have decoders here, the station name and the auxiliary dimension; the addresses,
// bit rate, parity and output size are read back from the parameter section. The two rows at
// offset 120 have opposite conditions, so one of them applies to any variant and they differ only
// in the source they name.
constexpr FieldRow<MP> kMBusMainRows[] = {
    numberRow<MP>(0, 4, kReset, fixed<125000>),
    numberRow<MP>(12, 4, kBaudSource, meterRate),
    numberRow<MP>(16, 2, kReset, fixed<8>),
    numberRow<MP>(18, 2, kParitySource, meterParity),
    dottedRow<MP>(40, kIpSource, ipAddress),
    dottedRow<MP>(44, kMaskSource, subnetMask),
    dottedRow<MP>(48, kGatewaySource, gatewayAddress),
    numberRow<MP>(52, 2, kReset, fixed<10000>),
    numberRow<MP>(54, 2, kConstant, fixed<34964>),
    numberRow<MP>(56, 2, kConstant, fixed<34964>),
    numberRow<MP>(58, 2, kReset, stateByte),
    numberRow<MP>(60, 4, kBaudSource, meterRate),
    numberRow<MP>(64, 2, kReset, fixed<8>),
    numberRow<MP>(66, 2, kParitySource, meterParity),
    decodedBy(textRow<MP>(80, 16, kStationSource, stationName), decodeText<kStationKey>),
    numberRow<MP>(96, 1, kReset, stateByte),
    numberRow<MP>(116, 4, kConstant, fixed<4>),
    numberRow<MP>(120, 4, kSnmpSizeSource, outputSize, snmpOnly),
    numberRow<MP>(120, 4, kSizeSource, outputSize, notSnmp),
    decodedBy(numberRow<MP>(
                  324, 4, "ParGen.xml SNMP_AUX_INT_DIM (1: 4, 2: 8, else 2)",
                  [](const MP& p) -> std::uint64_t {
                    // Anything but 1 and 2 falls back to two bytes, including the default 0.
                    return p.auxDim == 1 ? 4 : p.auxDim == 2 ? 8 : 2;
                  },
                  snmpOnly),
              decodeAuxDim),
};

// Several offsets appear twice with conditions that exclude each other. At 760 both rows store
// readTraps, but fillParams has put the count of SNMP_Trap.xml there for a variable map and the
// count of built M-Bus entries for a fixed one. Both rows decode to the same name, so reading need
// not know which one wrote the bytes.
constexpr FieldRow<MP> kMBusAuxRows[] = {
    numberRow<MP>(0, 4, kReset, fixed<250000>),
    numberRow<MP>(4, 4, kReset, fixed<250000>),
    numberRow<MP>(8, 4, kReset, fixed<9600>),
    dottedRow<MP>(40, kIpSource, ipAddress),
    dottedRow<MP>(44, kMaskSource, subnetMask),
    dottedRow<MP>(48, kGatewaySource, gatewayAddress),
    numberRow<MP>(52, 2, kReset, fixed<10000>),
    numberRow<MP>(54, 2, kConstant, fixed<502>),
    numberRow<MP>(56, 2, kConstant, fixed<502>),
    numberRow<MP>(59, 1, kReset, stateByte),
    numberRow<MP>(60, 4, kReset, fixed<9600>),
    dottedRow<MP>(72, kReset, fixed<dottedValue({192, 168, 0, 10})>),
    textRow<MP>(344, 16, kStationSource, stationName),
    numberRow<MP>(360, 4, kConstant, fixed<4>),
    numberRow<MP>(364, 4, kSnmpSizeSource, outputSize, snmpOnly),
    numberRow<MP>(364, 4, kSizeSource, outputSize, notSnmp),
    numberRow<MP>(508, 4, kBaudSource, meterRate),
    numberRow<MP>(523, 1, kParitySource, meterParity),
    numberRow<MP>(526, 1, kReset, fixed<1>),
    numberRow<MP>(529, 1, kReset, fixed<1>),
    numberRow<MP>(532, 1, kReset, fixed<8>),
    numberRow<MP>(535, 1, kReset, fixed<8>),
    numberRow<MP>(570, 1, kReset, fixed<0xBF>),
    numberRow<MP>(590, 1, kReset, fixed<1>),
    numberRow<MP>(596, 4, kReset, fixed<0x68800>),
    numberRow<MP>(600, 4, kReset, fixed<120000>),
    decodedBy(numberRow<MP>(
                  760, 4, "number of read traps of SNMP_Trap.xml",
                  [](const MP& p) -> std::uint64_t { return p.readTraps; },
                  [](const MP& p) { return isSnmp(*p.m) && p.m->variableMap; }),
              decodeNumber<kReadTraps>),
    decodedBy(numberRow<MP>(
                  760, 4, "number of M-Bus trap entries (M_Bus.xml SNMP settings)",
                  [](const MP& p) -> std::uint64_t { return p.readTraps; },
                  [](const MP& p) { return isSnmp(*p.m) && !p.m->variableMap; }),
              decodeNumber<kReadTraps>),
    decodedBy(numberRow<MP>(
                  764, 4, "number of write traps (none in this product)",
                  [](const MP& p) -> std::uint64_t { return p.writeTraps; }, snmpOnly),
              decodeNumber<kWriteTraps>),
    numberRow<MP>(768, 4, "device address of the trap table (bank3.bin)", fixed<0x80000>,
                  [](const MP& p) { return isSnmp(*p.m) && p.m->variableMap; }),
    numberRow<MP>(772, 4, "device address of the trap table (bank3.bin)", fixed<0x80000>,
                  [](const MP& p) { return isSnmp(*p.m) && p.m->variableMap; }),
    decodedBy(numberRow<MP>(
                  876, 1, "ParGen.xml SNMP_MAP (1 for \"VARIABLE\")",
                  [](const MP& p) -> std::uint64_t { return p.m->variableMap ? 1 : 0; }, snmpOnly),
              decodeMapChoice),
};

// Writes both records from one source, then adds the agent fields for the SNMP variant. It must
// run after buildMBusTraps, since the trap count passed in goes into the auxiliary record.
void fillParams(MBusCompile& m, const ParGenFile& pg, std::size_t readTraps,
                std::size_t writeTraps) {
  // The default name stands in when the element gives no text at all. The auxiliary dimension is
  // looked up for the SNMP variant only and is 0 otherwise.
  const MP source{&m, pg.text("PROFINET_NAME_STA").value_or("devicename1"),
                  m.variant == kSnmpVariant ? pg.integer("SNMP_AUX_INT_DIM", 0) : 0, readTraps,
                  writeTraps};
  writeRecord(m.params, 0, kMBusMainRows, source, NoteSink{m.trace ? &m.paramsNotes : nullptr, {}});
  writeRecord(m.aux, 0, kMBusAuxRows, source, NoteSink{m.trace ? &m.auxNotes : nullptr, {}});

  if (m.variant != kSnmpVariant) return;
  // The SNMP agent fields are those of the main parameter record, at other offsets.
  ParamRecords agent;
  agent.trace = m.trace;
  // The shared rule knows only the main record's offsets, so it fills a scratch record from which
  // the areas are copied. This keeps the agent's defaults and conversions in one place.
  const FieldSpec snmp[] = {special(SpecialRule::SnmpAgent)};
  applyFields(snmp, pg, agent);
  struct Move {
    std::size_t from, to, width;
  };
  // Each entry is source offset, target offset and width. The targets join without gaps from 776
  // to 863: 4 bytes at 776, 20 at 780, then four areas of 16. recoverMBus lists the same pairs and
  // widths for the way back, so a change here needs one there.
  static constexpr Move kMoves[] = {{432, 776, 4},  {488, 780, 20}, {508, 800, 16},
                                    {524, 816, 16}, {456, 832, 16}, {472, 848, 16}};
  for (const Move& mv : kMoves) {
    std::copy_n(agent.main.begin() + static_cast<std::ptrdiff_t>(mv.from), mv.width,
                m.aux.begin() + static_cast<std::ptrdiff_t>(mv.to));
    // A note moves along only when it starts exactly where an area starts; one that began inside
    // an area would be dropped. The note is copied before its offset is changed, leaving the
    // scratch record's own notes as they were.
    for (const FieldNote& n : agent.mainNotes)
      if (n.offset == mv.from) {
        FieldNote moved = n;
        moved.offset = static_cast<std::uint32_t>(mv.to);
        m.auxNotes.push_back(std::move(moved));
      }
  }
}

// One entry of the M-Bus trap table: a node's state or identification, or a variable.
struct MBusTrap {
  // The position and the length in bits say which part of the data area the entry watches. The
  // settings are borrowed from the network, so an entry is good only while the network lives.
  int position;
  int bits;
  const mbus::SnmpSettings* settings;
};

// The source texts here are endings. putMBusTrap supplies the beginning, which names the node or
// variable and closes with NS_, IN_ or Var_.
constexpr FieldRow<MBusTrap> kMBusTrapRows[] = {
    numberRow<MBusTrap>(
        0, 2, "(data position)",
        [](const MBusTrap& t) -> std::uint64_t { return static_cast<std::uint32_t>(t.position); }),
    numberRow<MBusTrap>(
        4, 2, "(number of bits)",
        [](const MBusTrap& t) -> std::uint64_t { return static_cast<std::uint32_t>(t.bits); }),
    decodedBy(numberRow<MBusTrap>(7, 1, "OnTimer",
                                  [](const MBusTrap& t) -> std::uint64_t {
                                    // The flag is stored as bit value 4, so it decodes as 4 and
                                    // not 1. readSettings tests that bit for this reason.
                                    return t.settings->OnTimer ? 0x04 : 0;
                                  }),
              decodeNumber<kOnTimer>),
    decodedBy(numberRow<MBusTrap>(8, 4, "Timer",
                                  [](const MBusTrap& t) -> std::uint64_t {
                                    return static_cast<std::uint32_t>(t.settings->Timer);
                                  }),
              decodeNumber<kTimer>),
    decodedBy(textRow<MBusTrap>(
                  12, 16, "Community_Name",
                  [](const MBusTrap& t) -> std::string_view { return t.settings->CommName; }, true),
              decodeText<kCommName>),
    decodedBy(textRow<MBusTrap>(
                  28, 16, "Desc",
                  [](const MBusTrap& t) -> std::string_view { return t.settings->Desc; }, true),
              decodeText<kDesc>),
    decodedBy(numberRow<MBusTrap>(44, 4, "IP_Add, first octet highest",
                                  [](const MBusTrap& t) -> std::uint64_t {
                                    const IpSplit ip = splitIpAddress(t.settings->IP_Add);
                                    if (!ip.valid) return 0;
                                    return (std::uint32_t(ip.bytes[0]) << 24) |
                                           (std::uint32_t(ip.bytes[1]) << 16) |
                                           (std::uint32_t(ip.bytes[2]) << 8) | ip.bytes[3];
                                  }),
              decodeTrapAddress),
};

// Appends one entry to the trap table. The capacity is tested before the table grows, so a full
// table throws without having been changed.
void putMBusTrap(MBusCompile& m, int position, int bits, const mbus::SnmpSettings& s,
                 const std::string& where) {
  if (m.trapCount >= kMBusTrapSlots) throw CompileError(msg::mbusTrapTableFull(kMBusTrapSlots));
  const std::size_t at = m.trapCount * kMBusTrapRecordSize;
  // Growing with zeros gives the bytes that no row writes a defined value.
  m.traps.resize(at + kMBusTrapRecordSize, 0);
  NoteSink sink;
  // The slot number is the count before this entry is added, so the first trap is slot 0. Without
  // trace the sink stays empty and no source text is kept.
  if (m.trace) sink = {&m.trapNotes, where, static_cast<int>(m.trapCount)};
  writeRecord(m.traps, at, kMBusTrapRows, MBusTrap{position, bits, &s}, sink);
  ++m.trapCount;
}

// The order is a contract with recoverMBus: for each node the state, then the identification, then
// the variables as laid out. The entries carry no name of their owner, so reading can assign them
// only by counting in the same order.
void buildMBusTraps(MBusCompile& m) {
  for (const mbus::NodePlace& np : m.layout.nodes) {
    const mbus::TNodo& node = m.network->nodes[np.index];
    const std::string where = nodeWhere(*m.network, np.index);
    // A size of zero means that the layout gave the node no such area, so it takes no trap entry.
    if (np.stateSize) putMBusTrap(m, np.statePosition, 24, node.NS, where + " NS_");
    if (np.identSize) putMBusTrap(m, np.identPosition, 64, node.IN, where + " IN_");
    for (const mbus::VariablePlace& vp : np.variables)
      putMBusTrap(m, vp.position, 160, node.Var_List[vp.index].Var,
                  varWhere(*m.network, np.index, vp.index) + " Var_");
  }
}

// The network image's first eight bytes.
struct NetworkHeader {
  std::size_t nodeTable, paramSection;
};

constexpr FieldRow<NetworkHeader> kHeaderRows[] = {
    decodedBy(numberRow<NetworkHeader>(
                  0, 4, "offset of the node table",
                  [](const NetworkHeader& h) -> std::uint64_t { return h.nodeTable; }),
              decodeNumber<kNodeTable>),
    decodedBy(numberRow<NetworkHeader>(
                  4, 4, "offset of the parameter section",
                  [](const NetworkHeader& h) -> std::uint64_t { return h.paramSection; }),
              decodeNumber<kParamSection>),
};

// A polled meter's node entry; offsets count from the buffer's start.
struct NodeEntry {
  // Both pointers are borrowed from the network and the layout for a single writeRecord call.
  const mbus::TNodo* node;
  const mbus::NodePlace* place;
  std::size_t firstVariable;
};

// Numbers are written lowest byte first, so the address is turned round beforehand to end up
// highest byte first. Address 5 becomes 0x05000000 and lies in the image as 00 00 00 05.
std::uint64_t bigEndianAddress(const NodeEntry& e) {
  const auto a = static_cast<std::uint32_t>(e.node->activeAddress());
  return ((a >> 24) & 0xFF) | ((a >> 8) & 0xFF00) | ((a << 8) & 0xFF0000) |
         ((std::uint64_t{a} & 0xFF) << 24);
}
bool secondary(const NodeEntry& e) { return e.node->Node_ID_Type == 1; }
// Every type but 1 counts as primary, the exact opposite of secondary, so one of the two address
// rows is written for any node.
bool primary(const NodeEntry& e) { return e.node->Node_ID_Type != 1; }

// The rows fill bytes 0 to 22 without a gap. Of the two address rows only the first has a decoder:
// readRecord is given no NodeEntry that a condition could be tested on, and one decoder suits both
// since the bytes are stored alike. recoverMBus then chooses the field by the type.
constexpr FieldRow<NodeEntry> kNodeEntryRows[] = {
    decodedBy(numberRow<NodeEntry>(0, 1, "Node_ID_Type",
                                   [](const NodeEntry& e) -> std::uint64_t {
                                     return static_cast<std::uint8_t>(e.node->Node_ID_Type);
                                   }),
              decodeNumber<kNodeIdType>),
    decodedBy(numberRow<NodeEntry>(1, 4, "ID_Secondary (most significant byte first)",
                                   bigEndianAddress, secondary),
              [](std::uint64_t v, std::string_view, ListRow& out) {
                out.set(kAddress, std::to_string(swapped32(v)));
              }),
    numberRow<NodeEntry>(1, 4, "ID_Primary (most significant byte first)", bigEndianAddress,
                         primary),
    decodedBy(numberRow<NodeEntry>(
                  5, 2, "number of enabled variables",
                  [](const NodeEntry& e) -> std::uint64_t { return e.place->variables.size(); }),
              decodeNumber<kVariableCount>),
    decodedBy(
        numberRow<NodeEntry>(7, 4, "offset of the first variable entry",
                             [](const NodeEntry& e) -> std::uint64_t { return e.firstVariable; }),
        decodeNumber<kFirstVariable>),
    decodedBy(numberRow<NodeEntry>(
                  11, 1, "Send_SND_NKE",
                  [](const NodeEntry& e) -> std::uint64_t { return e.node->Send_SNK ? 1 : 0; }),
              decodeNumber<kSendSNK>),
    decodedBy(numberRow<NodeEntry>(
                  12, 1, "Reset_App",
                  [](const NodeEntry& e) -> std::uint64_t { return e.node->Reset_App ? 1 : 0; }),
              decodeNumber<kResetApp>),
    decodedBy(numberRow<NodeEntry>(
                  13, 1, "Node_State",
                  [](const NodeEntry& e) -> std::uint64_t { return e.node->Node_State ? 1 : 0; }),
              decodeNumber<kNodeState>),
    numberRow<NodeEntry>(14, 2, "data position of the node state",
                         [](const NodeEntry& e) -> std::uint64_t {
                           // The two bytes are enough because prepareMBus refuses a layout that
                           // ends beyond 0xFFFF.
                           return static_cast<std::uint32_t>(e.place->statePosition);
                         }),
    decodedBy(numberRow<NodeEntry>(
                  16, 1, "Ident_Num",
                  [](const NodeEntry& e) -> std::uint64_t { return e.node->Ident_Num ? 1 : 0; }),
              decodeNumber<kIdentNum>),
    numberRow<NodeEntry>(17, 2, "data position of the identification number",
                         [](const NodeEntry& e) -> std::uint64_t {
                           return static_cast<std::uint32_t>(e.place->identPosition);
                         }),
    decodedBy(numberRow<NodeEntry>(
                  19, 1, "BCDtoINT_IN",
                  [](const NodeEntry& e) -> std::uint64_t { return e.node->BCDtoINT_IN ? 1 : 0; }),
              decodeNumber<kBCDtoINTIN>),
    decodedBy(numberRow<NodeEntry>(20, 1, "Swap_IN",
                                   [](const NodeEntry& e) -> std::uint64_t {
                                     return static_cast<std::uint8_t>(e.node->Swap_Ident);
                                   }),
              decodeNumber<kSwapIdent>),
    decodedBy(numberRow<NodeEntry>(21, 1, "Var_List_Type",
                                   [](const NodeEntry& e) -> std::uint64_t {
                                     return static_cast<std::uint8_t>(e.node->Var_List_Type);
                                   }),
              decodeNumber<kVarListType>),
    decodedBy(numberRow<NodeEntry>(22, 1, "Cut_After + 1 (250 when missing)",
                                   [](const NodeEntry& e) -> std::uint64_t {
                                     // The shift by one lets -1 be stored as 0; 249 becomes 250.
                                     // The decoder takes the one off again. Values from -1 to 254
                                     // survive the single byte.
                                     return static_cast<std::uint8_t>(e.node->Cut_After + 1);
                                   }),
              [](std::uint64_t v, std::string_view, ListRow& out) {
                out.set(kCutAfter, std::to_string(static_cast<int>(v) - 1));
              }),
};

// An enabled variable's entry; the SNMP product has one byte more.
struct VariableEntry {
  // Borrowed like the pointers of NodeEntry. A variable without unit text has textLength 0, but
  // its textOffset still names the place where the next text would start, so the length has to be
  // looked at first.
  const mbus::TVariabile* v;
  const mbus::VariablePlace* place;
  bool snmp, variableMap;
  std::size_t textLength, textOffset;
};

// The common fields fill bytes 0 to 25, and Post_Operation adds byte 26 for the SNMP variant. Code
// that steps through the entries must therefore use an entry size that depends on the variant, as
// both mbusNetworkImage and recoverMBus do.
constexpr FieldRow<VariableEntry> kVariableEntryRows[] = {
    decodedBy(numberRow<VariableEntry>(0, 1, "Type",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         return static_cast<std::uint8_t>(e.v->Type_Of_Data);
                                       }),
              decodeNumber<kType>),
    decodedBy(
        numberRow<VariableEntry>(1, 1, "Fun_Field (1 and 2 exchanged)",
                                 [](const VariableEntry& e) -> std::uint64_t {
                                   // The stored codes for 1 and 2 are exchanged;
                                   // decodeFunctionField exchanges them back.
                                   const int f = e.v->Function_Field;
                                   return static_cast<std::uint8_t>(f == 1 ? 2 : f == 2 ? 1 : f);
                                 }),
        decodeFunctionField),
    decodedBy(numberRow<VariableEntry>(
                  2, 1, "Dim (size code)",
                  [](const VariableEntry& e) -> std::uint64_t { return sizeCode(e.v->Dimension); }),
              decodeDimension),
    decodedBy(numberRow<VariableEntry>(3, 2, "(data position of the value)",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         return static_cast<std::uint32_t>(e.place->position);
                                       }),
              decodeNumber<kPositionAt>),
    decodedBy(numberRow<VariableEntry>(5, 1, "Scale",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         // The SNMP variant always stores 0 here, even for a
                                         // scaled variable. recoverMBus has to work the scale out
                                         // from the distance between values instead.
                                         return !e.snmp && e.v->Scale ? 1 : 0;
                                       }),
              decodeNumber<kScale>),
    numberRow<VariableEntry>(6, 2, "(data position after the value)",
                             [](const VariableEntry& e) -> std::uint64_t {
                               return static_cast<std::uint32_t>(e.place->after);
                             }),
    decodedBy(numberRow<VariableEntry>(8, 1, "Unit",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         return static_cast<std::uint8_t>(e.v->Unita);
                                       }),
              decodeNumber<kUnit>),
    decodedBy(numberRow<VariableEntry>(9, 4, "StoNumber",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         return static_cast<std::uint32_t>(e.v->Storage_Number);
                                       }),
              decodeNumber<kStorage>),
    decodedBy(numberRow<VariableEntry>(13, 4, "Tariff",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         return static_cast<std::uint32_t>(e.v->Tariff);
                                       }),
              decodeNumber<kTariff>),
    decodedBy(numberRow<VariableEntry>(17, 1, "VIFE",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         return static_cast<std::uint8_t>(e.v->VIFE);
                                       }),
              decodeNumber<kVife>),
    decodedBy(numberRow<VariableEntry>(
                  18, 1, "BCDtoINT, SWAP, TP_Mod_Regs, ForceInteger32, Conv_Float (bits 0-4)",
                  [](const VariableEntry& e) -> std::uint64_t {
                    std::uint64_t bits = 0;
                    // With SNMP and a fixed map, the whole byte stays 0. Otherwise each option
                    // adds its bit: BCDtoINT with TP_Mod_Regs gives 5, and SWAP counts only when
                    // it is exactly 1.
                    if (!e.snmp || e.variableMap) {
                      if (e.v->BCDtoINT) bits |= 1;
                      if (e.v->SWAP == 1) bits |= 2;
                      if (e.v->TP_Mod_Regs) bits |= 4;
                      if (e.v->ForceInteger32) bits |= 8;
                    }
                    // Conv_Float exists only together with the variable map, so bit 4 is never set
                    // for the other variants.
                    if (e.snmp && e.variableMap && e.v->Conv_Float) bits |= 16;
                    return bits;
                  }),
              decodeNumber<kVariableBits>),
    decodedBy(numberRow<VariableEntry>(19, 1, "Length (variable length only)",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         // Other dimensions store 0, and recoverMBus leaves Length
                                         // at its initial value for them.
                                         return e.v->Dimension == mbus::kDimVariable
                                                    ? static_cast<std::uint8_t>(e.v->Length)
                                                    : 0;
                                       }),
              decodeNumber<kLength>),
    decodedBy(numberRow<VariableEntry>(
                  20, 1, "length of VIF_ASCII (type 21 only)",
                  [](const VariableEntry& e) -> std::uint64_t { return e.textLength; }),
              decodeNumber<kTextLength>),
    decodedBy(numberRow<VariableEntry>(
                  21, 4, "offset of the VIF_ASCII text",
                  [](const VariableEntry& e) -> std::uint64_t { return e.textOffset; }),
              decodeNumber<kTextOffset>),
    decodedBy(numberRow<VariableEntry>(25, 1, "Position",
                                       [](const VariableEntry& e) -> std::uint64_t {
                                         return static_cast<std::uint8_t>(e.v->Position);
                                       }),
              decodeNumber<kPosition>),
    decodedBy(numberRow<VariableEntry>(
                  26, 1, "Post_Operation",
                  [](const VariableEntry& e) -> std::uint64_t {
                    return static_cast<std::uint8_t>(e.v->Post_Operation);
                  },
                  [](const VariableEntry& e) { return e.snmp; }),
              decodeNumber<kPostOperation>),
};

// The parameter section after the unit texts: the device's own settings, 26 bytes.
constexpr FieldRow<MBusCompile> kParamSectionRows[] = {
    decodedBy(numberRow<MBusCompile>(
                  0, 4, kIpSource,
                  [](const MBusCompile& m) -> std::uint64_t { return dottedValue(m.ip); }),
              decodeAddress<kIpKey>),
    decodedBy(numberRow<MBusCompile>(
                  4, 4, kMaskSource,
                  [](const MBusCompile& m) -> std::uint64_t { return dottedValue(m.mask); }),
              decodeAddress<kMaskKey>),
    decodedBy(numberRow<MBusCompile>(
                  8, 4, "ParGen.xml PROFINET_GAT1-4",
                  [](const MBusCompile& m) -> std::uint64_t { return dottedValue(m.gateway); }),
              decodeAddress<kGatewayKey>),
    decodedBy(numberRow<MBusCompile>(
                  12, 1, "ParGen.xml PROFINET_EN_GAT (default 0)",
                  [](const MBusCompile& m) -> std::uint64_t { return m.enableGateway; }),
              decodeNumber<kEnableGateway>),
    numberRow<MBusCompile>(13, 2, kConstant,
                           [](const MBusCompile&) -> std::uint64_t { return 34964; }),
    numberRow<MBusCompile>(
        15, 2, kSnmpSizeSource, [](const MBusCompile& m) -> std::uint64_t { return m.outputSize; },
        isSnmp),
    decodedBy(numberRow<MBusCompile>(
                  15, 2, kSizeSource,
                  [](const MBusCompile& m) -> std::uint64_t { return m.outputSize; },
                  [](const MBusCompile& m) { return !isSnmp(m); }),
              decodeNumber<kOutputSizeKey>),
    decodedBy(numberRow<MBusCompile>(17, 1, "ParGen.xml Meter_Baud (default 0)",
                                     [](const MBusCompile& m) -> std::uint64_t { return m.baud; }),
              decodeNumber<kBaudKey>),
    decodedBy(
        numberRow<MBusCompile>(18, 1, "ParGen.xml Meter_Par (default 2)",
                               [](const MBusCompile& m) -> std::uint64_t { return m.parity; }),
        decodeNumber<kParityKey>),
    decodedBy(numberRow<MBusCompile>(
                  19, 4, "ParGen.xml Meter_Req_Delay (default 100)",
                  [](const MBusCompile& m) -> std::uint64_t { return m.requestDelay; }),
              decodeNumber<kDelayKey>),
    decodedBy(numberRow<MBusCompile>(
                  23, 1, "number of node entries",
                  [](const MBusCompile& m) -> std::uint64_t { return m.layout.nodes.size(); }),
              decodeNumber<kNodeCount>),
    numberRow<MBusCompile>(
        24, 1, "working mode (0 in this product)",
        [](const MBusCompile& m) -> std::uint64_t { return m.workingMode; }, isSnmp),
    decodedBy(numberRow<MBusCompile>(
                  24, 1, "ParGen.xml Working_mode (default 0)",
                  [](const MBusCompile& m) -> std::uint64_t { return m.workingMode; },
                  [](const MBusCompile& m) { return !isSnmp(m); }),
              decodeNumber<kWorkingModeKey>),
    decodedBy(
        numberRow<MBusCompile>(25, 1, "ParGen.xml Meter_NS_Error_Code (default 0)",
                               [](const MBusCompile& m) -> std::uint64_t { return m.nsErrorCode; }),
        decodeNumber<kNsErrorKey>),
};
// Must match the rows above, whose last one is a single byte at offset 25. The image size and the
// bounds test in recoverMBus both rest on it.
constexpr std::size_t kParamSectionSize = 26;

} // namespace

// Does all the checking and computing that comes before the images. The result keeps a pointer to
// read.network, so the read result must outlive the MBusCompile. The two trap counts passed in are
// used only with a variable map; a fixed map counts its own entries.
MBusCompile prepareMBus(Variant variant, const mbus::NetworkReadResult& read, const ParGenFile& pg,
                        bool trace, std::size_t readTraps, std::size_t writeTraps) {
  MBusCompile m;
  m.variant = variant;
  m.trace = trace;
  // The rows write only some of the bytes, so both records start out at full size and zeroed.
  m.params.assign(kParamRecordSize, 0);
  m.aux.assign(kParamRecordSize, 0);
  // A failed read has to stop here, before the layout is computed from its network.
  if (!read.ok()) throw CompileError(read.error);
  m.network = &read.network;
  m.variableMap = variant == kSnmpVariant && mbus::variableSnmpMap(pg);
  m.options = mbus::layoutOptions(variant, pg);
  m.layout = mbus::layoutNetwork(*m.network, m.options);
  // The number of node entries is stored in one byte of the parameter section, so 256 meters would
  // be written as 0.
  if (m.layout.nodes.size() > 255) throw CompileError(msg::tooManyMeters(m.layout.nodes.size()));
  // Data positions are stored in two bytes throughout the entries; a larger area would make them
  // wrap.
  if (m.layout.end > 0xFFFF) throw CompileError(msg::meterAreaTooLarge(m.layout.end));

  static constexpr long long kIp[4] = {192, 168, 0, 5}, kMask[4] = {255, 255, 255, 0},
                             kGateway[4] = {192, 168, 0, 1};
  ipKeys(pg, "PROFINET_IP", kIp, m.ip);
  ipKeys(pg, "PROFINET_SM", kMask, m.mask);
  ipKeys(pg, "PROFINET_GAT", kGateway, m.gateway);
  m.enableGateway = static_cast<std::uint8_t>(pg.integer("PROFINET_EN_GAT", 0));
  m.outputSize = mbusDataAreaSize(variant, pg);
  m.baud = static_cast<std::uint8_t>(pg.integer("Meter_Baud", 0));
  m.parity = static_cast<std::uint8_t>(pg.integer("Meter_Par", 2));
  m.requestDelay = static_cast<std::uint32_t>(pg.integer("Meter_Req_Delay", 100));
  m.workingMode =
      variant == kSnmpVariant ? 0 : static_cast<std::uint8_t>(pg.integer("Working_mode", 0));
  m.nsErrorCode = static_cast<std::uint8_t>(pg.integer("Meter_NS_Error_Code", 0));

  // The traps come before fillParams, which needs their final count. With a variable map, no
  // entries are built here and the caller's counts are used instead.
  if (variant == kSnmpVariant && !m.variableMap) buildMBusTraps(m);
  fillParams(m, pg, m.variableMap ? readTraps : m.trapCount, m.variableMap ? writeTraps : 0);
  return m;
}

// Returns the image alone, without the start bytes before it, while the offsets stored inside it
// do include start. notes may be null; then no source texts are built. The network that
// prepareMBus was given must still be alive.
Bytes mbusNetworkImage(const MBusCompile& m, std::size_t start, FieldNotes* notes) {
  const bool snmp = m.variant == kSnmpVariant;
  const std::size_t varEntry = snmp ? kMBusVariableEntry + 1 : kMBusVariableEntry;
  std::size_t variables = 0;
  for (const mbus::NodePlace& np : m.layout.nodes)
    variables += np.variables.size();
  // The parts follow one another: header, node entries, variable entries, unit texts, parameter
  // section. With start 16 the header lies at 16 and the node table at 24, which is byte 8 of the
  // returned image.
  const std::size_t nodeTable = start + 8;
  const std::size_t varTable = nodeTable + kMBusNodeEntry * m.layout.nodes.size();
  const std::size_t textStart = varTable + varEntry * variables;

  // This first pass measures the texts so that the parameter section can be placed before anything
  // is written. It must apply the same type test, conversion and limit of 255 as the writing pass
  // below, or the texts would run into the section or leave a gap.
  std::size_t textLength = 0;
  for (const mbus::NodePlace& np : m.layout.nodes)
    for (const mbus::VariablePlace& vp : np.variables) {
      const mbus::TVariabile& v = m.network->nodes[np.index].Var_List[vp.index];
      if (v.Type_Of_Data == mbus::kTypeVifAscii)
        textLength += std::min<std::size_t>(textBytes(v.VIF_ASCII).size(), 255);
    }
  const std::size_t paramSection = textStart + textLength;
  const std::size_t end = paramSection + kParamSectionSize;
  // The end is compared, not the image's size, because the bytes before start use up the same
  // buffer.
  if (end > kMBusNetworkCapacity)
    throw CompileError(msg::networkImageTooLarge(end, kMBusNetworkCapacity));
  Bytes img(end - start, 0);
  // Offsets in the image count from the buffer's start; its notes from the image's first byte.
  auto sink = [&](std::string where) {
    return notes ? NoteSink{notes, std::move(where)} : NoteSink{};
  };
  writeRecord(img, 0, kHeaderRows, NetworkHeader{nodeTable, paramSection}, sink({}));

  // Two cursors move through their areas side by side. After the loop the first has reached
  // textStart and the second paramSection, as both were sized from the same lists.
  std::size_t varOffset = varTable, textOffset = textStart;
  for (std::size_t k = 0; k < m.layout.nodes.size(); ++k) {
    // k numbers the polled nodes and gives the place in the node table, while np.index finds the
    // node in the full network. The two differ as soon as the layout leaves a node out.
    const mbus::NodePlace& np = m.layout.nodes[k];
    const mbus::TNodo& node = m.network->nodes[np.index];
    const std::size_t e = nodeTable + k * kMBusNodeEntry;
    // A primary address is one byte on the bus; a wider value would reach the device wrapped.
    if (node.Node_ID_Type != 1 && (node.Node_ID_Primary < 0 || node.Node_ID_Primary > 255))
      throw CompileError(
          msg::primaryAddressTooWide(nodeWhere(*m.network, np.index), node.Node_ID_Primary));
    writeRecord(img, e - start, kNodeEntryRows, NodeEntry{&node, &np, varOffset},
                sink(notes ? nodeWhere(*m.network, np.index) : std::string()));

    for (const mbus::VariablePlace& vp : np.variables) {
      const mbus::TVariabile& v = node.Var_List[vp.index];
      Bytes text;
      if (v.Type_Of_Data == mbus::kTypeVifAscii) {
        text = textBytes(v.VIF_ASCII);
        // The length has one byte in the entry, so a longer text keeps its first 255 characters.
        // The cut is made before the reversal, which would otherwise lose the beginning instead of
        // the end.
        if (text.size() > 255) text.resize(255);
      }
      const std::string where = notes ? varWhere(*m.network, np.index, vp.index) : std::string();
      writeRecord(img, varOffset - start, kVariableEntryRows,
                  VariableEntry{&v, &vp, snmp, m.variableMap, text.size(), textOffset},
                  sink(where));
      // The device reads the unit text backwards.
      for (std::size_t i = 0; i < text.size(); ++i)
        img[textOffset - start + i] = text[text.size() - 1 - i];
      // The note is made after the text has been copied, since fieldNote is given the image to
      // work from. Its offset has start taken off, like those of the other notes.
      if (notes && !text.empty()) {
        FieldNote n =
            fieldNote(img, textOffset - start, text.size(), where + " VIF_ASCII (reversed)");
        n.text = true;
        notes->push_back(std::move(n));
      }
      textOffset += text.size();
      varOffset += varEntry;
    }
  }
  writeRecord(img, paramSection - start, kParamSectionRows, m, sink({}));
  // Unit text notes were added between the variable entries although their bytes lie behind them.
  // Sorting by offset restores file order, and the stable sort keeps notes with equal offsets in
  // the order they were written. It covers the caller's whole list, including any notes already in
  // it.
  if (notes)
    std::stable_sort(notes->begin(), notes->end(),
                     [](const FieldNote& a, const FieldNote& b) { return a.offset < b.offset; });
  return img;
}

namespace {

// One byte per character back to UTF-8.
std::string latin1ToUtf8(std::string_view bytes) {
  // Reverses textBytes for code points up to U+00FF: byte 0xB3 becomes C2 B3. Bytes below 0x80 are
  // the same in both forms.
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

long long number(const ListRow& row, const char* key) {
  // A value that no decoder set counts as 0. The text must be a number, since stoll throws on
  // anything else, so this is only for the keys of numeric decoders.
  const std::string* v = row.find(key);
  return v ? std::stoll(*v) : 0;
}

// Takes the next trap entry and moves the counter on. When the table has no complete entry left,
// both the settings and the counter stay as they were, so a short table leaves the remaining
// objects with their initial settings.
void readSettings(std::span<const std::uint8_t> traps, std::size_t& next, mbus::SnmpSettings& s) {
  if ((next + 1) * kMBusTrapRecordSize > traps.size()) return;
  ListRow row;
  readRecord(traps, next++ * kMBusTrapRecordSize, kMBusTrapRows, row);
  s.OnTimer = (number(row, kOnTimer) & 0x04) != 0;
  s.Timer = number(row, kTimer);
  s.CommName = row.value(kCommName);
  s.Desc = row.value(kDesc);
  s.IP_Add = row.value(kIpAdd);
}

} // namespace

// Rebuilds the network and settings from a compiled configuration, with start being the value the
// image was built with. Offsets that lead outside the bank end the work with a text in r.error;
// the rest of the result is then incomplete and must not be used. What the images do not hold is
// listed in notInBanks, and settings whose different values give equal bytes in alike.
RecoveredMBus recoverMBus(Variant variant, std::span<const std::uint8_t> params,
                          std::span<const std::uint8_t> aux, std::span<const std::uint8_t> bank,
                          std::size_t start, std::span<const std::uint8_t> traps) {
  RecoveredMBus r;
  const bool snmp = variant == kSnmpVariant;
  ListRow pg;
  readRecord(params, 0, kMBusMainRows, pg);
  ListRow counts;
  readRecord(aux, 0, kMBusAuxRows, counts);
  // Reading applies the auxiliary dimension's decoder without regard to the variant, so the
  // element has to be taken out again where the record does not hold that field.
  if (!snmp)
    pg.attributes.erase(std::remove_if(pg.attributes.begin(), pg.attributes.end(),
                                       [](const auto& a) { return a.first == kAuxDimKey; }),
                        pg.attributes.end());
  ListRow header;
  readRecord(bank, start, kHeaderRows, header);
  const auto paramSection = static_cast<std::size_t>(number(header, kParamSection));
  if (paramSection < start || paramSection + kParamSectionSize > bank.size()) {
    r.error = "its meter network image names a parameter section outside the file";
    return r;
  }
  ListRow section;
  readRecord(bank, paramSection, kParamSectionRows, section);
  const std::size_t nodeCount = static_cast<std::size_t>(number(section, kNodeCount));
  const auto nodeTable = static_cast<std::size_t>(number(header, kNodeTable));
  // The decoder sets this key only for a stored 1. The variant is tested as well because reading
  // ignores the row's condition.
  r.variableMap = snmp && counts.find(kMapKey) != nullptr;
  const std::size_t varEntry = snmp ? kMBusVariableEntry + 1 : kMBusVariableEntry;
  std::size_t nextTrap = 0;
  bool wideText = false;
  // Only in this case do the trap entries belong to the nodes and variables. With a variable map,
  // the table has other contents and must not be read as their settings.
  const bool fixedMap = snmp && !r.variableMap;
  for (std::size_t k = 0; k < nodeCount; ++k) {
    const std::size_t e = nodeTable + k * kMBusNodeEntry;
    // The count and table offset come from the bank itself, so every entry is tested before it is
    // read.
    if (e + kMBusNodeEntry > bank.size()) {
      r.error = "its meter network image names a node entry outside the file";
      return r;
    }
    ListRow n;
    readRecord(bank, e, kNodeEntryRows, n);
    mbus::TNodo node;
    node.Description = "Node " + std::to_string(k + 1);
    node.Node_ID_Type = static_cast<int>(number(n, kNodeIdType));
    // The entry has room for one address and the type says which one it is. The other is reported
    // as lost further down.
    if (node.Node_ID_Type == 1)
      node.Node_ID_Secondary = number(n, kAddress);
    else
      node.Node_ID_Primary = number(n, kAddress);
    node.Send_SNK = number(n, kSendSNK) != 0;
    node.Reset_App = number(n, kResetApp) != 0;
    node.Node_State = number(n, kNodeState) != 0;
    node.Ident_Num = number(n, kIdentNum) != 0;
    node.BCDtoINT_IN = number(n, kBCDtoINTIN) != 0;
    node.Swap_Ident = static_cast<int>(number(n, kSwapIdent));
    node.Var_List_Type = static_cast<int>(number(n, kVarListType));
    node.Cut_After = static_cast<int>(number(n, kCutAfter));
    // State, identification and then the variables below: this must stay the order of
    // buildMBusTraps, or all later settings would shift to the wrong objects.
    if (fixedMap && node.Node_State) readSettings(traps, nextTrap, node.NS);
    if (fixedMap && node.Ident_Num) readSettings(traps, nextTrap, node.IN);
    const auto count = static_cast<std::size_t>(number(n, kVariableCount));
    const auto first = static_cast<std::size_t>(number(n, kFirstVariable));
    for (std::size_t v = 0; v < count; ++v) {
      const std::size_t at = first + v * varEntry;
      if (at + varEntry > bank.size()) {
        r.error = "its meter network image names a variable entry outside the file";
        return r;
      }
      ListRow row;
      readRecord(bank, at, kVariableEntryRows, row);
      mbus::TVariabile var;
      var.Description = "Variable " + std::to_string(v + 1);
      var.Type_Of_Data = static_cast<int>(number(row, kType));
      var.Function_Field = static_cast<int>(number(row, kFunctionField));
      var.Dimension = static_cast<int>(number(row, kDimension));
      var.Scale = number(row, kScale) != 0;
      var.Unita = static_cast<int>(number(row, kUnit));
      var.Storage_Number = number(row, kStorage);
      var.Tariff = number(row, kTariff);
      var.VIFE = static_cast<int>(number(row, kVife));
      const long long bits = number(row, kVariableBits);
      // The bits are those set when the entry was written. A stored 5 gives BCDtoINT and
      // TP_Mod_Regs, and the others stay off.
      var.BCDtoINT = bits & 1;
      var.SWAP = bits & 2 ? 1 : 0;
      var.TP_Mod_Regs = bits & 4;
      var.ForceInteger32 = bits & 8;
      var.Conv_Float = bits & 16;
      if (var.Dimension == mbus::kDimVariable) var.Length = static_cast<int>(number(row, kLength));
      var.Position = static_cast<int>(number(row, kPosition));
      // In other variants, byte 26 already belongs to whatever follows the entry, so its value is
      // ignored there.
      if (snmp) var.Post_Operation = static_cast<int>(number(row, kPostOperation));
      // The unit text lies reversed, one byte per character.
      const auto textAt = static_cast<std::size_t>(number(row, kTextOffset));
      const auto textLength = static_cast<std::size_t>(number(row, kTextLength));
      // A text that would lie outside the bank is left empty without an error, unlike a bad node
      // or variable entry, which ends the recovery.
      if (textLength && textAt + textLength <= bank.size()) {
        std::string latin;
        // Walks from the last byte to the first to undo the reversal. The decrement inside the
        // test lets an unsigned index stop correctly at 0.
        for (std::size_t i = textLength; i-- > 0;)
          latin.push_back(static_cast<char>(bank[textAt + i]));
        var.VIF_ASCII = latin1ToUtf8(latin);
        // A byte from 0x80 up may be a real character or what is left of a higher one, as 0xAC is
        // for U+20AC. The two cannot be told apart, so its presence alone leads to the remark at
        // the end.
        if (std::any_of(latin.begin(), latin.end(), [](char c) { return c & 0x80; }))
          wideText = true;
      }
      if (fixedMap) readSettings(traps, nextTrap, var.Var);
      node.Var_List.push_back(std::move(var));
    }
    r.network.nodes.push_back(std::move(node));
  }
  // The SNMP product stores no scale byte: with the variable map a scale shows as the gap after a
  // value, before the next one.
  if (r.variableMap) {
    // The pointers lead into the nodes' variable lists. They may be taken only now, after the last
    // push_back, because a growing list would move its elements.
    std::vector<std::pair<mbus::TVariabile*, int>> values; // variable, its stored position
    std::size_t k = 0;
    for (mbus::TNodo& node : r.network.nodes) {
      const std::size_t e = nodeTable + k++ * kMBusNodeEntry;
      ListRow n;
      readRecord(bank, e, kNodeEntryRows, n);
      const auto first = static_cast<std::size_t>(number(n, kFirstVariable));
      for (std::size_t v = 0; v < node.Var_List.size(); ++v) {
        ListRow row;
        readRecord(bank, first + v * varEntry, kVariableEntryRows, row);
        // The position is read from the bank a second time because the recovered variable has no
        // field for it.
        values.emplace_back(&node.Var_List[v], static_cast<int>(number(row, kPositionAt)));
      }
    }
    // Positions run on without gaps but for scale bytes; a node's state and identification
    // come first in its own area.
    std::size_t index = 0;
    // Goes through the nodes in the order in which values was filled, so index keeps pace with the
    // pair of nIdx and v. It runs on over node borders, since the next value may belong to the
    // following node.
    for (std::size_t nIdx = 0; nIdx < r.network.nodes.size(); ++nIdx) {
      const mbus::TNodo& node = r.network.nodes[nIdx];
      for (std::size_t v = 0; v < node.Var_List.size(); ++v, ++index) {
        mbus::TVariabile& var = *values[index].first;
        // The first position behind the value if it has no scale byte. For a value of 4 at
        // position 10 this is 14; a next value at 14 means no scale, one at 15 means there is one.
        const int after = values[index].second + mbus::valueSize(var, {false, false, true});
        int next = -1;
        if (index + 1 < values.size()) {
          next = values[index + 1].second;
          // The following node's state and identification lie in front of its first value and are
          // not a gap. With both present, a next value at 20 counts as 20 - 1 - 4 = 15. That node
          // must exist, because a further value does.
          if (v + 1 == node.Var_List.size()) {
            const mbus::TNodo& following = r.network.nodes[nIdx + 1];
            next -= (following.Node_State ? 1 : 0) + (following.Ident_Num ? 4 : 0);
          }
        }
        // The last value has no successor, so next is still -1 and its scale reads as off. The
        // remark below tells the reader that this was not measured.
        var.Scale = next > after;
      }
    }
    if (!values.empty())
      r.notInBanks.push_back("Scale of the last published value (no scale byte is stored)");
  }
  r.readTraps = static_cast<std::size_t>(number(counts, kReadTraps));
  r.writeTraps = static_cast<std::size_t>(number(counts, kWriteTraps));

  for (const auto& [key, value] : pg.attributes)
    r.parGen.elements[key] = value;
  // The parameter section supplies most of the settings; the test on # drops its node count, which
  // is no element of ParGen.xml.
  for (const auto& [key, value] : section.attributes)
    if (key[0] != '#') r.parGen.elements[key] = value;
  if (const std::string* map = counts.find(kMapKey)) r.parGen.elements[kMapKey] = *map;
  if (snmp) {
    // The SNMP agent fields lie in the auxiliary record at other offsets than in the main one.
    ParamRecords agent;
    // The pairs are the main record's offset first and the auxiliary record's second, as in
    // fillParams. The widths below belong to them index by index, so the two lists must keep the
    // same order.
    static constexpr std::pair<std::size_t, std::size_t> kMoves[] = {
        {432, 776}, {488, 780}, {508, 800}, {524, 816}, {456, 832}, {472, 848}};
    static constexpr std::size_t kWidths[] = {4, 20, 16, 16, 16, 16};
    for (std::size_t i = 0; i < std::size(kMoves); ++i)
      std::copy_n(aux.begin() + static_cast<std::ptrdiff_t>(kMoves[i].second), kWidths[i],
                  agent.main.begin() + static_cast<std::ptrdiff_t>(kMoves[i].first));
    const FieldSpec fields[] = {special(SpecialRule::SnmpAgent)};
    // With the areas back at the main record's offsets, the shared rule can read them into the
    // elements just as it would for a main record.
    readFields(fields, agent, r.parGen, &r.alike);
    // Every value but 1 and 2 stores two bytes.
    r.alike.push_back(kAuxDimKey);
  }
  // Marks the settings as coming from a good file; parGenFailure, for one, reports a file that
  // exists but is not well formed.
  r.parGen.exists = r.parGen.wellFormed = true;
  r.notInBanks.push_back("Description of every node and variable (numbered instead)");
  r.notInBanks.push_back("nodes and variables not enabled, and nodes without an enabled variable");
  r.notInBanks.push_back("the primary address of a node polled by its secondary one, and the "
                         "secondary address of one polled by its primary one");
  if (wideText)
    r.notInBanks.push_back("VIF_ASCII characters after U+00FF (each is stored as its lowest "
                           "byte, read back as the character of that code)");
  // A fixed map gave each object its settings from the trap entries, except for the two named
  // here. With a variable map, none were read at all, so the whole group is named.
  if (fixedMap)
    r.notInBanks.push_back("OnChange and Mnemonic of each SNMP object");
  else if (snmp)
    r.notInBanks.push_back("the SNMP settings of each object (the variable map keeps "
                           "them in SNMP_Trap.xml)");
  return r;
}

} // namespace tess
