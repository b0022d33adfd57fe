// M_Bus.xml: the meter network file. The scan tool writes it too, so reading is lenient: unknown
// attributes are ignored and missing ones take their defaults; only a variable's Type, Fun_Field
// and Dim are required.

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <sstream>

#include "shell/file_util.h"

#include "mbus/mbus_network.h"
#include "mbus/messages.h"
#include "shell/messages.h"
#include "shell/text_util.h"
#include "shell/xml_budget.h"

namespace tess::mbus {
namespace {

constexpr const char* kRoot = "M-Bus_Network";
constexpr const char* kVersion = "SW_VERSION = 1.310";
constexpr Variant kSnmpVariant = 21;

// A whole decimal (or "$"/"0x") integer; nullopt when missing or not a number.
std::optional<long long> attrNumber(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return std::nullopt;
  return parseInteger(a.value());
}

long long attrInt(const pugi::xml_node& n, const char* name, long long fallback) {
  return attrNumber(n, name).value_or(fallback);
}

bool attrIsOne(const pugi::xml_node& n, const char* name) {
  return std::string_view(n.attribute(name).value()) == "1";
}

// SNMP flags: off when "0" (or absent), on for any other value.
bool attrSnmpFlag(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  return a && std::string_view(a.value()) != "0";
}

int toInt(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

SnmpSettings readSnmp(const pugi::xml_node& n, const std::string& prefix, const char* community) {
  SnmpSettings s;
  s.CommName = n.attribute((prefix + community).c_str()).value();
  s.OnChange = attrSnmpFlag(n, (prefix + "OnChange").c_str());
  s.OnTimer = attrSnmpFlag(n, (prefix + "OnTimer").c_str());
  s.Timer = attrInt(n, (prefix + "Timer").c_str(), 0);
  s.Desc = n.attribute((prefix + "Desc").c_str()).value();
  s.IP_Add = n.attribute((prefix + "IP_Add").c_str()).value();
  s.Mnemonic = n.attribute((prefix + "Mnemonic").c_str()).value();
  return s;
}

std::string nodeLabel(std::size_t index, const pugi::xml_node& n) {
  return "node " + std::to_string(index + 1) + " (\"" + n.attribute("Descrizione").value() + "\")";
}

std::string variableLabel(std::size_t index, const pugi::xml_node& v) {
  return "variable " + std::to_string(index + 1) + " (\"" + v.attribute("Desc").value() + "\")";
}

bool readVariable(const pugi::xml_node& v, Variant variant, TVariabile& out,
                  const std::string& where, std::string& error) {
  static constexpr const char* kRequired[] = {"Type", "Fun_Field", "Dim"};
  long long required[3] = {};
  for (int i = 0; i < 3; ++i) {
    const pugi::xml_attribute a = v.attribute(kRequired[i]);
    const std::optional<long long> n = a ? parseInteger(a.value()) : std::nullopt;
    if (!n) {
      error = "M_Bus.xml: " + where + ": attribute " + kRequired[i] +
              (a ? " \"" + std::string(a.value()) + "\" " +
                       (isOutOfRangeInteger(a.value()) ? msg::kAttributeOutOfRange
                                                       : msg::kAttributeNotInteger)
                 : msg::kAttributeMissing);
      return false;
    }
    required[i] = *n;
  }
  out.Enable = attrIsOne(v, "Enable");
  out.Description = v.attribute("Desc").value();
  out.Type_Of_Data = toInt(required[0]);
  out.Function_Field = toInt(required[1]);
  out.Dimension = toInt(required[2]);
  out.Unita = toInt(attrInt(v, "Unit", 0));
  out.Scale = attrIsOne(v, "Scale");
  out.Storage_Number = attrInt(v, "StoNumber", 0);
  out.Tariff = attrInt(v, "Tariff", 0);
  out.VIFE = toInt(attrInt(v, "VIFE", 0));
  out.BCDtoINT = attrIsOne(v, "BCDtoINT");
  out.SWAP = toInt(attrInt(v, "SWAP", 0));
  out.VIF_ASCII = v.attribute("VIF_ASCII").value();
  out.Length = toInt(attrInt(v, "Length", 0));
  out.TP_Mod_Regs = attrIsOne(v, "TP_Mod_Regs");
  out.ForceInteger32 = attrIsOne(v, "ForceInteger32");
  out.Position = toInt(attrInt(v, "Position", 1));
  out.Post_Operation = toInt(attrInt(v, "Post_Operation", 0));
  if (variant == kSnmpVariant) {
    out.Conv_Float = attrIsOne(v, "Conv_Float");
    out.Var = readSnmp(v, "Var_", "Community_Name");
  }
  return true;
}

void readNode(const pugi::xml_node& n, Variant variant, TNodo& out) {
  out.Enable = std::string_view(n.attribute("Enable_Node").value()) != "0";
  out.Description = n.attribute("Descrizione").value();
  out.Send_SNK = attrInt(n, "Send_SND_NKE", 0) == 1;
  out.Reset_App = attrInt(n, "Reset_App", 0) == 1;
  out.Node_State = attrInt(n, "Node_State", 0) == 1;
  out.Ident_Num = attrInt(n, "Ident_Num", 0) == 1;
  out.BCDtoINT_IN = attrInt(n, "BCDtoINT_IN", 0) == 1;
  out.Swap_Ident = toInt(attrInt(n, "Swap_IN", 0));
  out.Node_ID_Type = toInt(attrInt(n, "Node_ID_Type", 0));
  out.Var_List_Type = toInt(attrInt(n, "Var_List_Type", 0));
  // A file without the frame limit reads every frame the meter sends (250).
  out.Cut_After = toInt(attrInt(n, "Cut_After", 249));
  if (const std::optional<long long> legacy = attrNumber(n, "ID")) {
    out.Node_ID_Primary = out.Node_ID_Type == 1 ? 1 : *legacy;
    out.Node_ID_Secondary = out.Node_ID_Type == 1 ? *legacy : 1;
  } else {
    out.Node_ID_Primary = attrInt(n, "ID_Primary", 1);
    out.Node_ID_Secondary = attrInt(n, "ID_Secondary", 1);
  }
  if (variant == kSnmpVariant) {
    out.NS = readSnmp(n, "NS_", "Community_Name");
    out.IN = readSnmp(n, "IN_", "Community_Name");
  }
}

} // namespace

namespace {

std::size_t childCount(const pugi::xml_node& parent, const char* name) {
  std::size_t n = 0;
  for (pugi::xml_node c = parent.child(name); c; c = c.next_sibling(name))
    ++n;
  return n;
}

// One meter from its element; each variable's element is removed once read, so a document
// gives its memory back while the network grows. False (error set) for a bad variable.
bool readMeter(pugi::xml_node n, Variant variant, std::size_t nodeIndex, TNodo& node,
               std::string& error) {
  readNode(n, variant, node);
  node.Var_List.reserve(childCount(n, "Variabile"));
  std::size_t varIndex = 0;
  for (pugi::xml_node v = n.child("Variabile"); v; ++varIndex) {
    TVariabile var;
    if (!readVariable(v, variant, var, nodeLabel(nodeIndex, n) + ", " + variableLabel(varIndex, v),
                      error))
      return false;
    node.Var_List.push_back(std::move(var));
    const pugi::xml_node next = v.next_sibling("Variabile");
    n.remove_child(v);
    v = next;
  }
  return true;
}

// The network from a parsed document, each meter's element removed once read.
NetworkReadResult networkFromDocument(pugi::xml_document& doc, Variant variant) {
  NetworkReadResult r;
  r.exists = true;
  pugi::xml_node root = doc.document_element();
  r.network.nodes.reserve(childCount(root, "Nodo"));
  std::size_t nodeIndex = 0;
  for (pugi::xml_node n = root.child("Nodo"); n; ++nodeIndex) {
    TNodo node;
    if (!readMeter(n, variant, nodeIndex, node, r.error)) {
      r.network = {};
      return r;
    }
    r.network.nodes.push_back(std::move(node));
    const pugi::xml_node next = n.next_sibling("Nodo");
    root.remove_child(n);
    n = next;
  }
  return r;
}

std::string notWellFormed(std::string_view xml, const pugi::xml_parse_result& parsed) {
  return msg::mbusNotWellFormed(parsed.description(), textPlace(xml, parsed.offset));
}

// ---- the root's children one at a time --------------------------------------------------------

bool startsAt(const char* p, const char* end, std::string_view s) {
  return static_cast<std::size_t>(end - p) >= s.size() && std::string_view(p, s.size()) == s;
}

// Just past `stop`, searched from p; nullptr when it never comes.
const char* pastStop(const char* p, const char* end, std::string_view stop) {
  const char* at = std::search(p, end, stop.begin(), stop.end());
  return at == end ? nullptr : at + stop.size();
}

// Just past the '>' of the tag that starts at p, quotes respected; nullptr when unterminated.
const char* pastTag(const char* p, const char* end) {
  char quote = 0;
  for (++p; p < end; ++p) {
    if (quote) {
      if (*p == quote) quote = 0;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (*p == '>') {
      return p + 1;
    }
  }
  return nullptr;
}

// Just past the element that starts at p; nullptr when its end cannot be found.
const char* pastElement(const char* p, const char* end) {
  int depth = 0;
  while (p && p < end) {
    if (*p != '<') {
      ++p;
    } else if (startsAt(p, end, "<!--")) {
      p = pastStop(p + 4, end, "-->");
    } else if (startsAt(p, end, "<![CDATA[")) {
      p = pastStop(p + 9, end, "]]>");
    } else if (startsAt(p, end, "<?")) {
      p = pastStop(p + 2, end, "?>");
    } else if (startsAt(p, end, "<!")) {
      return nullptr;
    } else {
      const bool closing = startsAt(p, end, "</");
      const char* after = pastTag(p, end);
      if (!after) return nullptr;
      depth += closing ? -1 : after[-2] == '/' ? 0 : 1;
      if (depth <= 0) return depth == 0 ? after : nullptr;
      p = after;
    }
  }
  return nullptr;
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks, comments and processing instructions; nullptr at an unterminated one.
const char* pastMisc(const char* p, const char* end) {
  while (p && p < end) {
    if (isXmlBlank(*p))
      ++p;
    else if (startsAt(p, end, "<!--"))
      p = pastStop(p + 4, end, "-->");
    else if (startsAt(p, end, "<?"))
      p = pastStop(p + 2, end, "?>");
    else
      break;
  }
  return p;
}

// Reads the network parsing each child of the root on its own, so that a large network is never
// held as one document. False when the text has a shape this walk does not follow (the caller
// then parses it whole, which also names any fault); the bytes are changed in place either way.
bool readMetersOneByOne(std::string& bytes, Variant variant, NetworkReadResult& r) {
  char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* p = startsAt(begin, end, "\xEF\xBB\xBF") ? begin + 3 : begin;
  p = pastMisc(p, end);
  if (!p || !startsAt(p, end, "<") || startsAt(p, end, "<!") || startsAt(p, end, "</"))
    return false;
  const char* rootEnd = pastTag(p, end);
  if (!rootEnd || rootEnd[-2] == '/') return false;
  const char* nameEnd = p + 1;
  while (nameEnd < rootEnd && !isXmlBlank(*nameEnd) && *nameEnd != '>' && *nameEnd != '/')
    ++nameEnd;
  const std::string rootName(p + 1, nameEnd);
  {
    // The root's start tag must be well-formed on its own.
    std::string tag = std::string(p, rootEnd) + "</" + rootName + ">";
    pugi::xml_document check;
    if (!check.load_buffer(tag.data(), tag.size())) return false;
  }
  p = rootEnd;
  std::string firstError;
  std::size_t nodeIndex = 0;
  for (;;) {
    while (p < end && isXmlBlank(*p))
      ++p;
    if (p == end || *p != '<') return false; // text in the root: left to the whole parse
    if (startsAt(p, end, "<!--")) {
      if (!(p = pastStop(p + 4, end, "-->"))) return false;
      continue;
    }
    if (startsAt(p, end, "</")) {
      const char* after = pastTag(p, end);
      if (!after) return false;
      std::string_view name(p + 2, static_cast<std::size_t>(after - 1 - (p + 2)));
      while (!name.empty() && isXmlBlank(name.back()))
        name.remove_suffix(1);
      if (name != rootName) return false;
      p = after;
      break;
    }
    if (startsAt(p, end, "<!") || startsAt(p, end, "<?")) return false;
    const char* stop = pastElement(p, end);
    if (!stop) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(begin + (p - begin), static_cast<std::size_t>(stop - p)))
      return false;
    const pugi::xml_node element = doc.document_element();
    if (std::string_view(element.name()) == "Nodo") {
      TNodo node;
      std::string error;
      if (firstError.empty() && !readMeter(element, variant, nodeIndex, node, error))
        firstError = error;
      if (firstError.empty()) r.network.nodes.push_back(std::move(node));
      ++nodeIndex;
    }
    p = stop;
  }
  if (pastMisc(p, end) != end) return false;
  if (!firstError.empty()) {
    r.network = {};
    r.error = firstError;
  }
  return true;
}

} // namespace

NetworkReadResult parseNetworkXml(std::string_view xml, Variant variant) {
  NetworkReadResult r;
  r.exists = true;
  if (std::string refusal = xmlDensityRefusal(xml, "M_Bus.xml"); !refusal.empty()) {
    r.error = std::move(refusal);
    return r;
  }
  // Meter by meter on a copy (the walk parses in place), so that a large network is never held
  // as one document beside its values.
  std::string bytes(xml);
  if (readMetersOneByOne(bytes, variant, r)) return r;
  r = {};
  r.exists = true;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    r.error = notWellFormed(xml, parsed);
    return r;
  }
  return networkFromDocument(doc, variant);
}

NetworkReadResult readNetworkFile(const std::filesystem::path& path, Variant variant) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  NetworkReadResult r;
  r.exists = true;
  std::string bytes, why;
  const auto readError = [&] {
    r.error = msg::mbusFileCannotBeRead(why, pathText(path));
    return r;
  };
  if (!readFileBytes(path, bytes, &why)) return readError();
  if (std::string refusal = xmlDensityRefusal(bytes, "M_Bus.xml"); !refusal.empty()) {
    r.error = std::move(refusal);
    return r;
  }
  // Meter by meter: the network is never held twice, once as a document and once as values.
  if (readMetersOneByOne(bytes, variant, r)) return r;
  // Any other shape is parsed whole, in place (the text read is the document's storage), from
  // the text as it stands in the file.
  r = {};
  r.exists = true;
  if (!readFileBytes(path, bytes, &why)) return readError();
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(bytes.data(), bytes.size());
  if (!parsed) {
    // The parser has changed the bytes in place; the message needs the text as read.
    std::string again;
    r.error =
        readFileBytes(path, again) ? notWellFormed(again, parsed) : notWellFormed(bytes, parsed);
    return r;
  }
  return networkFromDocument(doc, variant);
}

namespace {

// The file is written as text rather than built as a document first: a large network would
// otherwise be laid out twice. The text is what the XML writer makes of the same document
// (declaration, two-blank indent, attributes escaped as it escapes them).
class NetworkText {
public:
  explicit NetworkText(std::size_t size) { m_text.reserve(size); }

  void open(const char* name, int depth) {
    m_text.append(static_cast<std::size_t>(depth) * 2, ' ');
    m_text += '<';
    m_text += name;
  }
  void attribute(std::string_view name, const char* value) {
    m_text += ' ';
    m_text += name;
    m_text += "=\"";
    escaped(value);
    m_text += '"';
  }
  void attribute(std::string_view name, const std::string& value) {
    attribute(name, value.c_str()); // stops at a NUL, as the document's value does
  }
  void attribute(std::string_view name, long long value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    attribute(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void attribute(std::string_view name, int value) {
    attribute(name, static_cast<long long>(value));
  }
  void attribute(std::string_view name, bool value) { attribute(name, value ? "1" : "0"); }
  void snmp(std::string_view prefix, const SnmpSettings& s) {
    const auto named = [&](const char* field) {
      m_name.assign(prefix);
      m_name += field;
      return std::string_view(m_name);
    };
    attribute(named("Community_Name"), s.CommName);
    attribute(named("OnChange"), s.OnChange);
    attribute(named("OnTimer"), s.OnTimer);
    attribute(named("Timer"), s.Timer);
    attribute(named("Desc"), s.Desc);
    attribute(named("IP_Add"), s.IP_Add);
    attribute(named("Mnemonic"), s.Mnemonic);
  }
  void endEmpty() { m_text += " />\n"; }
  void endStart() { m_text += ">\n"; }
  void close(const char* name, int depth) {
    m_text.append(static_cast<std::size_t>(depth) * 2, ' ');
    m_text += "</";
    m_text += name;
    m_text += ">\n";
  }
  void raw(std::string_view text) { m_text += text; }
  std::string take() { return std::move(m_text); }

private:
  void attribute(std::string_view name, std::string_view digits) {
    m_text += ' ';
    m_text += name;
    m_text += "=\"";
    m_text += digits;
    m_text += '"';
  }
  void escaped(const char* s) {
    for (;;) {
      const char* plain = s;
      while (*s && !special(static_cast<unsigned char>(*s)))
        ++s;
      m_text.append(plain, static_cast<std::size_t>(s - plain));
      const auto c = static_cast<unsigned char>(*s);
      if (c == 0) return;
      ++s;
      switch (c) {
      case '&': m_text += "&amp;"; break;
      case '<': m_text += "&lt;"; break;
      case '"': m_text += "&quot;"; break;
      default: // a control character, as a two-digit reference
        m_text += "&#";
        m_text += static_cast<char>('0' + c / 10);
        m_text += static_cast<char>('0' + c % 10);
        m_text += ';';
      }
    }
  }
  static bool special(unsigned char c) {
    return c < 32 || c == '&' || c == '<' || c == '"';
  }

  std::string m_text;
  std::string m_name;
};

} // namespace

std::string networkXml(const MBusNetwork& network, Variant variant) {
  const bool snmp = variant == kSnmpVariant;
  std::size_t variables = 0;
  for (const TNodo& node : network.nodes)
    variables += node.Var_List.size();
  NetworkText x(512 + network.nodes.size() * (snmp ? 640 : 320) + variables * (snmp ? 560 : 360));
  x.raw("<?xml version=\"1.0\"?>\n");
  if (network.nodes.empty()) {
    x.open(kRoot, 0);
    x.endEmpty();
  } else {
    x.open(kRoot, 0);
    x.endStart();
  }
  for (const TNodo& node : network.nodes) {
    x.open("Nodo", 1);
    x.attribute("Enable_Node", node.Enable);
    x.attribute("ID_Primary", node.Node_ID_Primary);
    x.attribute("ID_Secondary", node.Node_ID_Secondary);
    x.attribute("Descrizione", node.Description);
    x.attribute("Send_SND_NKE", node.Send_SNK);
    x.attribute("Reset_App", node.Reset_App);
    x.attribute("Node_State", node.Node_State);
    x.attribute("Ident_Num", node.Ident_Num);
    x.attribute("BCDtoINT_IN", node.BCDtoINT_IN);
    x.attribute("Swap_IN", node.Swap_Ident);
    x.attribute("Node_ID_Type", node.Node_ID_Type);
    x.attribute("Var_List_Type", node.Var_List_Type);
    x.attribute("Cut_After", node.Cut_After);
    if (snmp) {
      x.snmp("NS_", node.NS);
      x.snmp("IN_", node.IN);
    }
    if (node.Var_List.empty()) {
      x.endEmpty();
      continue;
    }
    x.endStart();
    for (const TVariabile& var : node.Var_List) {
      x.open("Variabile", 2);
      x.attribute("Enable", var.Enable);
      x.attribute("Desc", var.Description);
      x.attribute("Type", var.Type_Of_Data);
      x.attribute("Fun_Field", var.Function_Field);
      x.attribute("Dim", var.Dimension);
      x.attribute("Unit", var.Unita);
      x.attribute("Scale", var.Scale);
      x.attribute("StoNumber", var.Storage_Number);
      x.attribute("Tariff", var.Tariff);
      x.attribute("VIFE", var.VIFE);
      x.attribute("BCDtoINT", var.BCDtoINT);
      x.attribute("SWAP", var.SWAP);
      x.attribute("VIF_ASCII", var.VIF_ASCII);
      x.attribute("Length", var.Length);
      x.attribute("TP_Mod_Regs", var.TP_Mod_Regs);
      x.attribute("ForceInteger32", var.ForceInteger32);
      x.attribute("Position", var.Position);
      x.attribute("Post_Operation", var.Post_Operation);
      if (snmp) {
        x.attribute("Conv_Float", var.Conv_Float);
        x.snmp("Var_", var.Var);
      }
      x.endEmpty();
    }
    x.close("Nodo", 1);
  }
  if (!network.nodes.empty()) x.close(kRoot, 0);
  x.raw("<!--");
  x.raw(kVersion);
  x.raw("-->\n");
  return x.take();
}

bool writeNetworkFile(const std::filesystem::path& path, const MBusNetwork& network,
                      Variant variant, std::string* error) {
  return writeFileAtomic(path, networkXml(network, variant), error);
}

bool storeOutputSize(const std::filesystem::path& parGen, long long bytes, std::string* error) {
  std::string text, why;
  if (!readFileBytes(parGen, text, &why)) {
    if (error) *error = msg::parGenCannotBeRead(why, pathText(parGen));
    return false;
  }
  if (std::string refusal = xmlDensityRefusal(text, pathText(parGen)); !refusal.empty()) {
    if (error) *error = std::move(refusal);
    return false;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments);
  if (!parsed || !doc.document_element()) {
    if (error)
      *error = msg::parGenNotWellFormed(std::string(parsed.description()) + " at " +
                                        textPlace(text, parsed.offset)) +
               ": " + pathText(parGen);
    return false;
  }
  pugi::xml_node root = doc.document_element();
  pugi::xml_node nbOut = root.child("PROFINET_NB_OUT");
  if (!nbOut) nbOut = root.append_child("PROFINET_NB_OUT");
  nbOut.text().set(std::to_string(bytes).c_str());
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return writeFileAtomic(parGen, out.str(), error);
}

} // namespace tess::mbus
