#include "compiler/mbus_image.h"

#include "compiler/array_positions.h"

#include <algorithm>
#include <utility>

#include "compiler/param_layout.h"
#include "shell/text_util.h"
#include "tables/table_text.h"

namespace tess {
namespace {

constexpr Variant kSnmpVariant = 21;

// A record with its notes.
struct Record {
  Bytes& bytes;
  FieldNotes& notes;
  bool trace;

  void put(std::size_t offset, int width, std::uint64_t value, const std::string& source) {
    putLe(bytes, offset, width, value);
    note(offset, width, source);
  }
  void text(std::size_t offset, std::size_t width, std::string_view value,
            const std::string& source, bool secret = false) {
    putText(bytes, offset, width, value);
    note(offset, width, source, true, secret);
  }
  void note(std::size_t offset, std::size_t width, const std::string& source, bool isText = false,
            bool secret = false, bool dotted = false) {
    if (!trace) return;
    FieldNote n;
    n.offset = static_cast<std::uint32_t>(offset);
    n.width = static_cast<std::uint16_t>(width);
    n.source = source;
    n.text = isText;
    n.secret = secret;
    n.dotted = dotted;
    // A later write of the same field replaces the reset value's note.
    std::erase_if(notes,
                  [&](const FieldNote& o) { return o.offset == n.offset && o.width == n.width; });
    notes.push_back(std::move(n));
  }
};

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
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 1;
    if (i + len > text.size()) len = 1;
    std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    out.push_back(static_cast<std::uint8_t>(cp));
    i += len;
  }
  return out;
}

std::string nodeWhere(const mbus::MBusNetwork& net, std::size_t n) {
  return "M_Bus.xml node " + std::to_string(n + 1) + " (\"" + net.nodes[n].Description + "\")";
}

std::string varWhere(const mbus::MBusNetwork& net, std::size_t n, std::size_t v) {
  return nodeWhere(net, n) + " variable " + std::to_string(v + 1) + " (\"" +
         net.nodes[n].Var_List[v].Description + "\")";
}

void ipKeys(const ParGenFile& pg, const char* prefix, const long long defaults[4],
            std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<std::uint8_t>(
        pg.integer(std::string(prefix) + std::to_string(i + 1), defaults[i]));
}

void resetParams(MBusCompile& m, Record& main, Record& aux) {
  const std::uint8_t state = m.variant == kSnmpVariant ? 0xE0 : 0xC0;
  main.put(0, 4, 125000, "reset value");
  main.put(12, 4, 9600, "reset value");
  main.put(16, 2, 8, "reset value");
  const std::uint8_t mainNet[12] = {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255};
  for (std::size_t i = 0; i < 12; ++i)
    putU8(main.bytes, 40 + i, mainNet[i]);
  main.put(52, 2, 10000, "reset value");
  main.put(54, 2, 10001, "reset value");
  main.put(56, 2, 10001, "reset value");
  main.put(58, 2, state, "reset value");
  main.put(60, 4, 2400, "reset value");
  main.put(64, 2, 8, "reset value");
  main.put(66, 2, 2, "reset value");
  main.put(96, 1, state, "reset value");

  aux.put(0, 4, 250000, "reset value");
  aux.put(4, 4, 250000, "reset value");
  aux.put(8, 4, 9600, "reset value");
  const std::uint8_t auxNet[12] = {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255};
  for (std::size_t i = 0; i < 12; ++i)
    putU8(aux.bytes, 40 + i, auxNet[i]);
  aux.put(52, 2, 10000, "reset value");
  aux.put(59, 1, state, "reset value");
  aux.put(60, 4, 9600, "reset value");
  const std::uint8_t auxHost[4] = {192, 168, 0, 10};
  for (std::size_t i = 0; i < 4; ++i)
    putU8(aux.bytes, 72 + i, auxHost[i]);
  aux.note(72, 4, "reset value", false, false, true);
  aux.put(526, 1, 1, "reset value");
  aux.put(529, 1, 1, "reset value");
  aux.put(532, 1, 8, "reset value");
  aux.put(535, 1, 8, "reset value");
  aux.put(570, 1, 0xBF, "reset value");
  aux.put(590, 1, 1, "reset value");
  aux.put(596, 4, 0x68800, "reset value");
  aux.put(600, 4, 120000, "reset value");
}

void fillParams(MBusCompile& m, const ParGenFile& pg, std::size_t readTraps,
                std::size_t writeTraps) {
  Record main{m.params, m.paramsNotes, m.trace};
  Record aux{m.aux, m.auxNotes, m.trace};
  resetParams(m, main, aux);

  const std::uint32_t rate = meterBitRate(m.baud);
  const std::string baudSrc = "ParGen.xml Meter_Baud (M-Bus bit-rate code, default 0)";
  main.put(12, 4, rate, baudSrc);
  main.put(60, 4, rate, baudSrc);
  aux.put(508, 4, rate, baudSrc);
  const std::uint32_t parity = m.parity == 0 ? 0u : m.parity + 1u;
  const std::string parSrc = "ParGen.xml Meter_Par (+ 1 when not 0, default 2)";
  main.put(18, 2, parity, parSrc);
  main.put(66, 2, parity, parSrc);
  aux.put(523, 1, parity, parSrc);

  for (Record* r : {&main, &aux}) {
    for (int i = 0; i < 4; ++i) {
      putU8(r->bytes, 40 + static_cast<std::size_t>(i), m.ip[i]);
      putU8(r->bytes, 44 + static_cast<std::size_t>(i), m.mask[i]);
      putU8(r->bytes, 48 + static_cast<std::size_t>(i), m.enableGateway ? m.gateway[i] : 255);
    }
    r->note(40, 4, "ParGen.xml PROFINET_IP1-4", false, false, true);
    r->note(44, 4, "ParGen.xml PROFINET_SM1-4", false, false, true);
    r->note(48, 4, "ParGen.xml PROFINET_GAT1-4 (255.255.255.255 unless PROFINET_EN_GAT is 1)",
            false, false, true);
  }
  main.put(54, 2, 34964, "constant");
  main.put(56, 2, 34964, "constant");
  aux.put(54, 2, 502, "constant");
  aux.put(56, 2, 502, "constant");
  main.put(116, 4, 4, "constant");
  aux.put(360, 4, 4, "constant");
  const std::string sizeSrc = m.variant == kSnmpVariant
                                  ? std::string("output data size (1024 in this product)")
                                  : "ParGen.xml PROFINET_NB_OUT (default 1439, 1 to 1439)";
  main.put(120, 4, m.outputSize, sizeSrc);
  aux.put(364, 4, m.outputSize, sizeSrc);
  const std::string station = pg.text("PROFINET_NAME_STA").value_or("devicename1");
  main.text(80, 16, station, "ParGen.xml PROFINET_NAME_STA (default \"devicename1\")");
  aux.text(344, 16, station, "ParGen.xml PROFINET_NAME_STA (default \"devicename1\")");

  if (m.variant != kSnmpVariant) return;
  const long long auxDim = pg.integer("SNMP_AUX_INT_DIM", 0);
  main.put(324, 4,
           auxDim == 1   ? 4
           : auxDim == 2 ? 8
                         : 2,
           "ParGen.xml SNMP_AUX_INT_DIM (1: 4, 2: 8, else 2)");
  aux.put(760, 4, readTraps,
          m.variableMap ? "number of read traps of SNMP_Trap.xml"
                        : "number of M-Bus trap entries (M_Bus.xml SNMP settings)");
  aux.put(764, 4, writeTraps, "number of write traps (none in this product)");
  if (m.variableMap) {
    aux.put(768, 4, 0x80000, "device address of the trap table (bank3.bin)");
    aux.put(772, 4, 0x80000, "device address of the trap table (bank3.bin)");
  }
  // The SNMP agent fields are those of the main parameter record, at other offsets.
  ParamRecords agent;
  agent.trace = m.trace;
  const FieldSpec snmp[] = {special(SpecialRule::SnmpAgent)};
  applyFields(snmp, pg, agent);
  struct Move {
    std::size_t from, to, width;
  };
  static constexpr Move kMoves[] = {{432, 776, 4},  {488, 780, 20}, {508, 800, 16},
                                    {524, 816, 16}, {456, 832, 16}, {472, 848, 16}};
  for (const Move& mv : kMoves) {
    std::copy_n(agent.main.begin() + static_cast<std::ptrdiff_t>(mv.from), mv.width,
                m.aux.begin() + static_cast<std::ptrdiff_t>(mv.to));
    for (const FieldNote& n : agent.mainNotes)
      if (n.offset == mv.from) {
        FieldNote moved = n;
        moved.offset = static_cast<std::uint32_t>(mv.to);
        aux.notes.push_back(std::move(moved));
      }
  }
  aux.put(876, 1, m.variableMap ? 1 : 0, "ParGen.xml SNMP_MAP (1 for \"VARIABLE\")");
}

void putMBusTrap(MBusCompile& m, int position, int bits, const mbus::SnmpSettings& s,
                 const std::string& where) {
  if (m.trapCount >= kMBusTrapSlots)
    throw CompileError("The M-Bus trap table holds " + std::to_string(kMBusTrapSlots) +
                       " entries; the network has more.");
  const std::size_t at = m.trapCount * kMBusTrapRecordSize;
  m.traps.resize(at + kMBusTrapRecordSize, 0);
  FieldNotes& notes = m.trapNotes;
  auto note = [&](std::size_t off, std::size_t width, const std::string& what, bool text = false) {
    if (!m.trace) return;
    FieldNote n;
    n.offset = static_cast<std::uint32_t>(at + off);
    n.width = static_cast<std::uint16_t>(width);
    n.source = where + " " + what;
    n.text = text;
    n.slot = static_cast<int>(m.trapCount);
    notes.push_back(std::move(n));
  };
  putU16(m.traps, at + 0, static_cast<std::uint32_t>(position));
  note(0, 2, "(data position)");
  putU16(m.traps, at + 4, static_cast<std::uint32_t>(bits));
  note(4, 2, "(number of bits)");
  putU8(m.traps, at + 7, s.OnTimer ? 0x04 : 0);
  note(7, 1, "OnTimer");
  putU32(m.traps, at + 8, static_cast<std::uint32_t>(s.Timer));
  note(8, 4, "Timer");
  putText(m.traps, at + 12, 15, s.CommName);
  note(12, 16, "Community_Name", true);
  putText(m.traps, at + 28, 15, s.Desc);
  note(28, 16, "Desc", true);
  const IpSplit ip = splitIpAddress(s.IP_Add);
  const std::uint32_t address = ip.valid ? (std::uint32_t(ip.bytes[0]) << 24) |
                                               (std::uint32_t(ip.bytes[1]) << 16) |
                                               (std::uint32_t(ip.bytes[2]) << 8) | ip.bytes[3]
                                         : 0;
  putU32(m.traps, at + 44, address);
  note(44, 4, "IP_Add, first octet highest");
  ++m.trapCount;
}

void buildMBusTraps(MBusCompile& m) {
  for (const mbus::NodePlace& np : m.layout.nodes) {
    const mbus::TNodo& node = m.network->nodes[np.index];
    const std::string where = nodeWhere(*m.network, np.index);
    if (np.stateSize) putMBusTrap(m, np.statePosition, 24, node.NS, where + " NS_");
    if (np.identSize) putMBusTrap(m, np.identPosition, 64, node.IN, where + " IN_");
    for (const mbus::VariablePlace& vp : np.variables)
      putMBusTrap(m, vp.position, 160, node.Var_List[vp.index].Var,
                  varWhere(*m.network, np.index, vp.index) + " Var_");
  }
}

} // namespace

MBusCompile prepareMBus(Variant variant, const mbus::NetworkReadResult& read, const ParGenFile& pg,
                        bool trace, std::size_t readTraps, std::size_t writeTraps) {
  MBusCompile m;
  m.variant = variant;
  m.trace = trace;
  m.params.assign(kParamRecordSize, 0);
  m.aux.assign(kParamRecordSize, 0);
  if (!read.ok()) throw CompileError(read.error);
  m.network = &read.network;
  m.variableMap = variant == kSnmpVariant && mbus::variableSnmpMap(pg);
  m.options = mbus::layoutOptions(variant, pg);
  m.layout = mbus::layoutNetwork(*m.network, m.options);
  if (m.layout.nodes.size() > 255)
    throw CompileError("M_Bus.xml has " + std::to_string(m.layout.nodes.size()) +
                       " polled meters; the device takes at most 255.");
  if (m.layout.end > 0xFFFF)
    throw CompileError("The meter network's data area (" + std::to_string(m.layout.end) +
                       " bytes) exceeds the device's 65535 positions.");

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

  if (variant == kSnmpVariant && !m.variableMap) buildMBusTraps(m);
  fillParams(m, pg, m.variableMap ? readTraps : m.trapCount, m.variableMap ? writeTraps : 0);
  return m;
}

Bytes mbusNetworkImage(const MBusCompile& m, std::size_t start, FieldNotes* notes) {
  const bool snmp = m.variant == kSnmpVariant;
  const std::size_t varEntry = snmp ? kMBusVariableEntry + 1 : kMBusVariableEntry;
  std::size_t variables = 0;
  for (const mbus::NodePlace& np : m.layout.nodes)
    variables += np.variables.size();
  const std::size_t nodeTable = start + 8;
  const std::size_t varTable = nodeTable + kMBusNodeEntry * m.layout.nodes.size();
  const std::size_t textStart = varTable + varEntry * variables;

  std::size_t textLength = 0;
  for (const mbus::NodePlace& np : m.layout.nodes)
    for (const mbus::VariablePlace& vp : np.variables) {
      const mbus::TVariabile& v = m.network->nodes[np.index].Var_List[vp.index];
      if (v.Type_Of_Data == mbus::kTypeVifAscii)
        textLength += std::min<std::size_t>(textBytes(v.VIF_ASCII).size(), 255);
    }
  const std::size_t paramSection = textStart + textLength;
  const std::size_t end = paramSection + 26; // the parameter section
  if (end > kMBusNetworkCapacity)
    throw CompileError("The meter network image needs " + std::to_string(end) +
                       " bytes; its buffer holds " + std::to_string(kMBusNetworkCapacity) + ".");
  Bytes img(end - start, 0);
  auto at = [start](std::size_t absolute) { return absolute - start; };
  auto note = [&](std::size_t absolute, std::size_t width, const std::string& source,
                  bool text = false) {
    if (!notes) return;
    FieldNote n;
    n.offset = static_cast<std::uint32_t>(at(absolute));
    n.width = static_cast<std::uint16_t>(width);
    n.source = source;
    n.text = text;
    notes->push_back(std::move(n));
  };

  putU32(img, at(start), nodeTable);
  note(start, 4, "offset of the node table");
  putU32(img, at(start + 4), paramSection);
  note(start + 4, 4, "offset of the parameter section");

  std::size_t varOffset = varTable, textOffset = textStart;
  for (std::size_t k = 0; k < m.layout.nodes.size(); ++k) {
    const mbus::NodePlace& np = m.layout.nodes[k];
    const mbus::TNodo& node = m.network->nodes[np.index];
    const std::size_t e = nodeTable + k * kMBusNodeEntry;
    const std::string w = nodeWhere(*m.network, np.index) + " ";
    putU8(img, at(e), static_cast<std::uint64_t>(node.Node_ID_Type));
    note(e, 1, w + "Node_ID_Type");
    // A primary address is one byte on the bus; a wider value would reach the device wrapped.
    if (node.Node_ID_Type != 1 && (node.Node_ID_Primary < 0 || node.Node_ID_Primary > 255))
      throw CompileError(w + "ID_Primary: " + std::to_string(node.Node_ID_Primary) +
                         " does not fit its field (0 to 255).");
    const auto address = static_cast<std::uint32_t>(node.activeAddress());
    for (int b = 0; b < 4; ++b)
      img[at(e + 1 + static_cast<std::size_t>(b))] =
          static_cast<std::uint8_t>(address >> (24 - 8 * b));
    note(e + 1, 4,
         w + (node.Node_ID_Type == 1 ? "ID_Secondary" : "ID_Primary") +
             " (most significant byte first)",
         false);
    putU16(img, at(e + 5), np.variables.size());
    note(e + 5, 2, w + "number of enabled variables");
    putU32(img, at(e + 7), varOffset);
    note(e + 7, 4, w + "offset of the first variable entry");
    putU8(img, at(e + 11), node.Send_SNK ? 1 : 0);
    note(e + 11, 1, w + "Send_SND_NKE");
    putU8(img, at(e + 12), node.Reset_App ? 1 : 0);
    note(e + 12, 1, w + "Reset_App");
    putU8(img, at(e + 13), node.Node_State ? 1 : 0);
    note(e + 13, 1, w + "Node_State");
    putU16(img, at(e + 14), static_cast<std::uint32_t>(np.statePosition));
    note(e + 14, 2, w + "data position of the node state");
    putU8(img, at(e + 16), node.Ident_Num ? 1 : 0);
    note(e + 16, 1, w + "Ident_Num");
    putU16(img, at(e + 17), static_cast<std::uint32_t>(np.identPosition));
    note(e + 17, 2, w + "data position of the identification number");
    putU8(img, at(e + 19), node.BCDtoINT_IN ? 1 : 0);
    note(e + 19, 1, w + "BCDtoINT_IN");
    putU8(img, at(e + 20), static_cast<std::uint8_t>(node.Swap_Ident));
    note(e + 20, 1, w + "Swap_IN");
    putU8(img, at(e + 21), static_cast<std::uint8_t>(node.Var_List_Type));
    note(e + 21, 1, w + "Var_List_Type");
    putU8(img, at(e + 22), static_cast<std::uint8_t>(node.Cut_After + 1));
    note(e + 22, 1, w + "Cut_After + 1 (250 when missing)");

    for (const mbus::VariablePlace& vp : np.variables) {
      const mbus::TVariabile& v = node.Var_List[vp.index];
      const std::size_t ve = varOffset;
      const std::string vw = varWhere(*m.network, np.index, vp.index) + " ";
      putU8(img, at(ve), static_cast<std::uint8_t>(v.Type_Of_Data));
      note(ve, 1, vw + "Type");
      const int fun = v.Function_Field == 1 ? 2 : v.Function_Field == 2 ? 1 : v.Function_Field;
      putU8(img, at(ve + 1), static_cast<std::uint8_t>(fun));
      note(ve + 1, 1, vw + "Fun_Field (1 and 2 exchanged)");
      putU8(img, at(ve + 2), sizeCode(v.Dimension));
      note(ve + 2, 1, vw + "Dim (size code)");
      putU16(img, at(ve + 3), static_cast<std::uint32_t>(vp.position));
      note(ve + 3, 2, vw + "(data position of the value)");
      putU8(img, at(ve + 5), !snmp && v.Scale ? 1 : 0);
      note(ve + 5, 1, vw + "Scale");
      putU16(img, at(ve + 6), static_cast<std::uint32_t>(vp.after));
      note(ve + 6, 2, vw + "(data position after the value)");
      putU8(img, at(ve + 8), static_cast<std::uint8_t>(v.Unita));
      note(ve + 8, 1, vw + "Unit");
      putU32(img, at(ve + 9), static_cast<std::uint32_t>(v.Storage_Number));
      note(ve + 9, 4, vw + "StoNumber");
      putU32(img, at(ve + 13), static_cast<std::uint32_t>(v.Tariff));
      note(ve + 13, 4, vw + "Tariff");
      putU8(img, at(ve + 17), static_cast<std::uint8_t>(v.VIFE));
      note(ve + 17, 1, vw + "VIFE");
      std::uint8_t bits = 0;
      if (!snmp || m.variableMap) {
        if (v.BCDtoINT) bits |= 1;
        if (v.SWAP == 1) bits |= 2;
        if (v.TP_Mod_Regs) bits |= 4;
        if (v.ForceInteger32) bits |= 8;
      }
      if (snmp && m.variableMap && v.Conv_Float) bits |= 16;
      putU8(img, at(ve + 18), bits);
      note(ve + 18, 1, vw + "BCDtoINT, SWAP, TP_Mod_Regs, ForceInteger32, Conv_Float (bits 0-4)",
           false);
      putU8(img, at(ve + 19),
            v.Dimension == mbus::kDimVariable ? static_cast<std::uint8_t>(v.Length) : 0);
      note(ve + 19, 1, vw + "Length (variable length only)");
      Bytes text;
      if (v.Type_Of_Data == mbus::kTypeVifAscii) {
        text = textBytes(v.VIF_ASCII);
        if (text.size() > 255) text.resize(255);
      }
      putU8(img, at(ve + 20), text.size());
      note(ve + 20, 1, vw + "length of VIF_ASCII (type 21 only)");
      putU32(img, at(ve + 21), textOffset);
      note(ve + 21, 4, vw + "offset of the VIF_ASCII text");
      putU8(img, at(ve + 25), static_cast<std::uint8_t>(v.Position));
      note(ve + 25, 1, vw + "Position");
      if (snmp) {
        putU8(img, at(ve + 26), static_cast<std::uint8_t>(v.Post_Operation));
        note(ve + 26, 1, vw + "Post_Operation");
      }
      // The device reads the unit text backwards.
      for (std::size_t i = 0; i < text.size(); ++i)
        img[at(textOffset + i)] = text[text.size() - 1 - i];
      if (!text.empty()) note(textOffset, text.size(), vw + "VIF_ASCII (reversed)", true);
      textOffset += text.size();
      varOffset += varEntry;
    }
  }

  std::size_t p = paramSection;
  auto put = [&](int width, std::uint64_t value, const std::string& source) {
    putLe(img, at(p), width, value);
    note(p, static_cast<std::size_t>(width), source);
    p += static_cast<std::size_t>(width);
  };
  for (int i = 0; i < 4; ++i)
    putU8(img, at(p + static_cast<std::size_t>(i)), m.ip[i]);
  note(p, 4, "ParGen.xml PROFINET_IP1-4");
  p += 4;
  for (int i = 0; i < 4; ++i)
    putU8(img, at(p + static_cast<std::size_t>(i)), m.mask[i]);
  note(p, 4, "ParGen.xml PROFINET_SM1-4");
  p += 4;
  for (int i = 0; i < 4; ++i)
    putU8(img, at(p + static_cast<std::size_t>(i)), m.gateway[i]);
  note(p, 4, "ParGen.xml PROFINET_GAT1-4");
  p += 4;
  put(1, m.enableGateway, "ParGen.xml PROFINET_EN_GAT (default 0)");
  put(2, 34964, "constant");
  put(2, m.outputSize,
      snmp ? "output data size (1024 in this product)"
           : "ParGen.xml PROFINET_NB_OUT (default 1439, 1 to 1439)");
  put(1, m.baud, "ParGen.xml Meter_Baud (default 0)");
  put(1, m.parity, "ParGen.xml Meter_Par (default 2)");
  put(4, m.requestDelay, "ParGen.xml Meter_Req_Delay (default 100)");
  put(1, m.layout.nodes.size(), "number of node entries");
  put(1, m.workingMode,
      snmp ? "working mode (0 in this product)" : "ParGen.xml Working_mode (default 0)");
  put(1, m.nsErrorCode, "ParGen.xml Meter_NS_Error_Code (default 0)");
  if (notes)
    std::stable_sort(notes->begin(), notes->end(),
                     [](const FieldNote& a, const FieldNote& b) { return a.offset < b.offset; });
  return img;
}

} // namespace tess
