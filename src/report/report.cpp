/*
 * Builds the whole report as one XHTML string: reportHtml writes the head and then appends what
 * each section builder returns, in a fixed order. The builders only read the configuration, and a
 * section that meets an error prints it as a paragraph, so the sections after it still appear.
 * Texts from the configuration, the language table and error messages go through xmlText, directly
 * or by way of row, which keeps the document well-formed. The two checksum functions are public
 * and serve the bank file table here.
 */
#include "report/report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "compiler/compiler.h"
#include "compiler/table_devicenet.h"
#include "compiler/table_support.h"
#include "datamap/data_map.h"
#include "datamap/map_drawing.h"
#include "datamap/messages.h"
#include "describe/gsdml.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_lists.h"
#include "params/par_gen_rows.h"
#include "shell/text_util.h"
#include "tables/table_registry.h"

namespace tess {
namespace {

// Packs three bytes into 24 bits and writes them as four digits of six bits each. The two bytes
// "Ma" make v = 0x4D6100, whose first three digits are 19, 22 and 4, so the result is "TWE=".
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to an unsigned byte matters where char is signed: a byte such as 0xFF would
    // otherwise widen to a negative number and set the bits of its neighbours.
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    // A last group of one byte ends in two padding signs, a group of two bytes in one.
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// Pads to eight digits, so 0x1F reads 0x0000001F; the ten characters and the terminator fit the
// buffer.
std::string hex32(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// Cells are plain text and are escaped here, so a caller that needs markup inside a cell has to
// build its row by hand, as mapSection does for the colours. The tag goes in unescaped and must be
// a bare element name.
std::string row(std::initializer_list<std::string> cells, const char* tag = "td") {
  std::string s = "<tr>";
  for (const std::string& c : cells)
    s += std::string("<") + tag + ">" + xmlText(c) + "</" + tag + ">";
  return s + "</tr>";
}

// Pass phrases never leave the dialog in clear.
bool isSecretKey(const std::string& key) {
  return key == "SNMP_VER3_AUTHORITY" || key == "SNMP_VER3_PRIVACY";
}

// Turns a stored value into what the reader should see. The cases run from the most to the least
// special, and whatever matches none of them is printed as stored.
std::string parameterValue(const Configuration& config, const LanguageTable& lang,
                           const std::string& key) {
  const std::string& value = config.values.get(key);
  // Comes before the descriptor lookup so that no later case can print the phrase. An unset one
  // stays blank, which still tells the reader whether a phrase was entered.
  if (isSecretKey(key)) return value.empty() ? std::string() : "(hidden)";
  const ParamDescriptor* d = findDescriptor(config.variant, key);
  if (!d) return value;
  if (d->encoding == Encoding::Flag || d->encoding == Encoding::VersionFlag)
    return value == "1" ? "on" : "off";
  // The stored number is a zero-based position in the caption list. With three items, 2 prints the
  // third caption, while 3 falls through and prints the stored text.
  if (d->list != ParamList::None && d->encoding == Encoding::Index) {
    const std::vector<std::string> items = listItems(d->list, lang);
    const long long index = config.values.number(key);
    // The test for negative numbers must precede the cast to size_t, which would turn -1 into a
    // huge index.
    if (index >= 0 && index < static_cast<long long>(items.size()))
      return items[static_cast<std::size_t>(index)];
  }
  return value;
}

// Follows the groups and rows defined for the variant. Visibility depends on the current values
// too, so two configurations of one product can list different rows.
std::string parametersSection(const Configuration& config, const LanguageTable& lang) {
  std::string html = "<h2>Set Communication</h2>";
  if (!config.parGenExists()) html += "<p>ParGen.xml is missing: the defaults are listed.</p>";
  for (const GroupSpec* group : groupsFor(config.variant)) {
    html += "<h3>" + xmlText(lang[groupCaption(*group, config.variant)]) + "</h3><table>" +
            row({"Parameter", "Value"}, "th");
    for (const RowSpec* r : rowsFor(config.variant, group->objectName)) {
      if (!rowVisible(*r, config.variant, config.values)) continue;
      // A negative entry means the caption is not in the language table and the row's fixed text
      // is used.
      const int entry = rowCaption(*r, config.variant);
      std::string caption = entry >= 0 ? lang[entry] : std::string(r->fixedCaption);
      if (r->caption2 >= 0) caption += " " + lang[r->caption2];
      // A row's check box comes first, then its field(s); octets read as one address.
      std::string flags, fields;
      for (const char* key : r->keys) {
        const ParamDescriptor* d = findDescriptor(config.variant, key);
        const bool flag = d && d->encoding == Encoding::Flag;
        std::string& part = flag ? flags : fields;
        if (!part.empty()) part += flag || r->kind != RowKind::Octets ? ", " : ".";
        part += parameterValue(config, lang, key);
      }
      // With one side empty the plain concatenation yields the other side without a stray comma.
      const std::string value =
          flags.empty() || fields.empty() ? flags + fields : flags + ", " + fields;
      html += row({caption, value});
    }
    html += "</table>";
  }
  return html;
}

// Prints one grid. Rows and columns count from 1 here, and the header pass collects the visible
// columns so that the body cells stay under their headings.
std::string gridTable(const GridDef& grid, const GridData& data, int fileRows, const TableEnv& env,
                      const LanguageTable& lang) {
  std::vector<int> columns;
  std::string html = "<table><tr><th>" +
                     xmlText(grid.numberCaptionEntry >= 0 ? lang[grid.numberCaptionEntry] : "#") +
                     "</th>";
  for (int c = 1; c <= grid.columnCount(); ++c) {
    if (grid.hidden(c, env)) continue;
    columns.push_back(c);
    // Column numbers start at 1 but the vector at 0.
    const ColumnDef& col = grid.columns[static_cast<std::size_t>(c - 1)];
    html += "<th>" + xmlText(col.captionEntry >= 0 ? lang[col.captionEntry] : col.attribute) + "</th>";
  }
  html += "</tr>";
  // Rows up to the table's end, and no more than the file holds (mapping rows follow frames).
  const int end = std::min(grid.noKey ? data.rowCount() + 1 : tableEnd(grid, data), fileRows + 1);
  // The end is exclusive. A grid without a key that has 10 data rows, of which the file holds 4,
  // gets min(11, 5) = 5, so rows 1 to 4 are printed; an end of 1 prints none and adds the remark
  // below the table.
  for (int r = 1; r < end; ++r) {
    html += "<tr><td>" + xmlText(grid.rowLabel ? grid.rowLabel(data, r) : std::to_string(r)) + "</td>";
    for (int c : columns)
      html += "<td>" + xmlText(data.cell(r, c)) + "</td>";
    html += "</tr>";
  }
  return html + "</table>" + (end == 1 ? "<p>No rows.</p>" : "");
}

// A parse error replaces the table altogether. Nodes are numbered from 1 in the output, bytes
// within a list from 0.
std::string deviceNetOffsetsTable(const Configuration& config) {
  std::string error;
  const DeviceNetOffsets offsets =
      parseDeviceNetOffsets(config.file(ProjectFile::DnetDefOff), &error);
  if (!error.empty()) return "<p>" + xmlText(error) + "</p>";
  std::string html = "<table>" + row({"Node", "List", "Byte", "Offset"}, "th");
  for (std::size_t n = 0; n < offsets.nodes.size(); ++n)
    for (const bool in : {true, false}) {
      const auto& list = in ? offsets.nodes[n].in : offsets.nodes[n].out;
      for (std::size_t k = 0; k < list.size(); ++k)
        html += row({std::to_string(n + 1), in ? "ByteIN" : "ByteOUT", std::to_string(k), list[k]});
    }
  return html + "</table>";
}

// Meters and their variables share one table: a meter's row fills the first four columns, and its
// variables follow with the meter number repeated and only the last two columns filled. That is
// why two columns are headed Enabled.
std::string meterTable(const Configuration& config) {
  const mbus::NetworkReadResult& read = config.network();
  if (!read.ok()) return "<p>" + xmlText(read.error) + "</p>";
  std::string html =
      "<table>" + row({"Meter", "Enabled", "Description", "Address", "Value", "Enabled"}, "th");
  for (std::size_t n = 0; n < read.network.nodes.size(); ++n) {
    const mbus::TNodo& node = read.network.nodes[n];
    const std::string meter = std::to_string(n + 1);
    const std::string address = std::to_string(node.activeAddress());
    html += row({meter, node.Enable ? "yes" : "no", node.Description, address, "", ""});
    for (const mbus::TVariabile& v : node.Var_List)
      html += row({meter, "", "", "", v.Description, v.Enable ? "yes" : "no"});
  }
  return html + "</table>";
}

// Walks the variant's files in registry order. Two files have readers of their own and are dealt
// with before the schema lookup; the others are printed grid by grid from their schema.
std::string tablesSection(const Configuration& config, const LanguageTable& lang) {
  std::string html = "<h2>Tables</h2>";
  const TableEnv env{config.variant, config.parGen};
  for (const ProjectFile file : projectFiles(config.variant)) {
    // The parameters have their own section, written by parametersSection.
    if (file == ProjectFile::ParGen) continue;
    const std::string name = projectFileName(file);
    const ConfigurationFile& f = config.file(file);
    if (file == ProjectFile::SnmpTrap && !hasStep(config.variant, Step::SnmpTrap)) continue;
    html += "<h3>" + xmlText(name) + "</h3>";
    // An unreadable file still counts as existing, so this sentence is kept for files that are not
    // there.
    if (!f.exists) {
      html += "<p>The file is missing.</p>";
      continue;
    }
    if (file == ProjectFile::DnetDefOff) {
      html += deviceNetOffsetsTable(config);
      continue;
    }
    if (file == ProjectFile::MBus) {
      html += meterTable(config);
      continue;
    }
    const ListSchema* schema = findListSchema(file);
    if (!schema) continue;
    TableData data = emptyTable(*schema, env);
    // An error does not end the file's part: it is printed first, then the grids with whatever the
    // table holds.
    const std::string error = fillTable(*schema, env, config.list(file), name, data);
    if (!error.empty()) html += "<p>" + xmlText(error) + "</p>";
    for (std::size_t g = 0; g < schema->grids.size(); ++g) {
      const GridDef& grid = schema->grids[g];
      if (grid.pageHidden(env)) continue;
      // Counts the schema's grids, hidden ones included, so a file with two grids of which one is
      // hidden still gets a heading for the other.
      if (schema->grids.size() > 1)
        html += "<h4>" +
                xmlText(grid.pageCaptionEntry >= 0 ? lang[grid.pageCaptionEntry] : grid.section) +
                "</h4>";
      // The number of rows the document has for this section; gridTable stops there even if the
      // filled table would run further.
      const int fileRows = static_cast<int>(sectionRows(&config.list(file), grid.section).size());
      html += gridTable(grid, data[g], fileRows, env, lang);
    }
  }
  return html;
}

// Prints the colour key, then for each direction the picture, the used ranges, the overlaps and
// the ranges beyond the array. A map error or a map without rows ends the section after one
// sentence.
std::string mapSection(const Configuration& config, const ReportOptions& options) {
  std::string html = "<h2>Data-array map</h2>";
  const DataMap map = buildDataMap(config);
  if (!map.error.empty()) return html + "<p>" + xmlText(map.error) + "</p>";
  if (!map.mapped) return html + "<p>" + msg::kNoMappedRows + "</p>";
  html += "<table>" + row({"Colour", "Table"}, "th");
  // Built by hand because row would escape the style attribute's cell. The blanks are numeric
  // references, since XML itself defines no named one for a non-breaking space.
  for (std::size_t t = 0; t < map.tables.size(); ++t)
    html += std::string("<tr><td style=\"background-color:") + mapTableColour(static_cast<int>(t)) +
            "\">&#160;&#160;&#160;&#160;</td><td>" + xmlText(map.tables[t].name) + "</td></tr>";
  html += std::string("<tr><td style=\"background-color:") + kMapOverlapColour +
          "\">&#160;&#160;&#160;&#160;</td><td>two or more sources fill the byte</td></tr></table>";
  for (const MapDirection d : {MapDirection::Input, MapDirection::Output}) {
    const MapArea& a = map.area(d);
    const bool input = d == MapDirection::Input;
    html += std::string("<h3>") + (input ? "Input" : "Output") + " array, " +
            std::to_string(a.size) + " bytes</h3>";
    // An array of size zero gets no picture, but its ranges are still listed.
    if (a.size > 0) {
      const std::string& picture = input ? options.inputPicture : options.outputPicture;
      // The SVG is drawn and encoded only when the caller supplied no picture for this direction.
      const std::string src =
          picture.empty() ? "data:image/svg+xml;base64," + base64(dataMapSvg(a)) : picture;
      html += "<p><img src=\"" + xmlText(src) + "\" alt=\"" + (input ? "input" : "output") +
              " array\"/></p>";
    }
    // Shows a range with both ends included: start 4 and length 3 give "4-6", length 1 gives "4".
    auto bytes = [](long long start, long long length) {
      return length <= 1 ? std::to_string(start)
                         : std::to_string(start) + "-" + std::to_string(start + length - 1);
    };
    if (a.used.empty())
      html += "<p>No byte of this array is mapped.</p>";
    else
      html += "<table>" + row({"Bytes", "Source"}, "th");
    for (const MapRange& u : a.used)
      html += row({bytes(u.start, u.length), u.source});
    if (!a.used.empty()) html += "</table>";
    // All sources of an overlap go on one line, such as "A | B"; the separator is added only once
    // something precedes it.
    for (const MapOverlap& o : a.overlaps) {
      std::string all;
      for (const std::string& s : o.sources)
        all += (all.empty() ? "" : " | ") + s;
      html += "<p class=\"warn\">Overlap at " + xmlText(bytes(o.start, o.length)) + ": " + xmlText(all) +
              "</p>";
    }
    for (const MapRange& r : a.outside)
      html += "<p class=\"warn\">Beyond the array at " + xmlText(bytes(r.start, r.length)) + ": " +
              xmlText(r.source) + "</p>";
  }
  return html;
}

// Compiles the configuration anew and takes sizes and checksums from the images in memory, so the
// table describes this configuration as loaded. A failed compile leaves the error in place of the
// table.
std::string banksSection(const Configuration& config, const LanguageTable& lang) {
  std::string html = "<h2>Bank files</h2>";
  CompileOptions options;
  options.lang = &lang;
  const CompileResult compiled = compileConfiguration(config, options);
  if (!compiled.ok())
    return html + "<p>The configuration does not compile: " + xmlText(compiled.error) + "</p>";
  html += "<table>" + row({"File", "Bytes", "Byte sum (32 bit)", "CRC-32"}, "th");
  for (const BankImage& bank : compiled.output.banks)
    html += row({bank.file, std::to_string(bank.bytes.size()), hex32(byteSum32(bank.bytes)),
                 hex32(crc32(bank.bytes))});
  html += "</table>";
  for (const std::string& remark : compiled.output.remarks)
    html += "<p>" + xmlText(remark) + "</p>";
  return html;
}

// Lists a file for each description step the variant has. Only the GSDML name can be worked out
// here, and it takes the report's date as input; the other names are settled when the user saves.
std::string descriptionSection(Variant variant, const ReportOptions& o) {
  std::vector<std::string> names;
  if (hasStep(variant, Step::ProfinetXml) && hasGsdmlGenerator(variant))
    names.push_back("PROFINET GSDML: " + gsdmlFileName(gsdmlFixedPart1(variant), "",
                                                       gsdmlFixedPart2(o.year, o.month, o.day)));
  if (hasStep(variant, Step::ProfibusGsd))
    names.push_back("PROFIBUS GSD: the name chosen when it is saved (.gsd)");
  if (hasStep(variant, Step::CanopenEds))
    names.push_back("CANopen EDS: the name chosen when it is saved (.eds)");
  if (hasStep(variant, Step::SnmpMib))
    names.push_back("SNMP MIB: the name chosen when it is saved");
  std::string html = "<h2>Description files</h2>";
  if (names.empty()) return html + "<p>This product needs no description file.</p>";
  html += "<ul>";
  for (const std::string& n : names)
    html += "<li>" + xmlText(n) + "</li>";
  return html + "</ul>";
}

} // namespace

// Adds the bytes modulo 2^32, so 0xFF and 0x02 give 0x101. The order of the bytes does not affect
// it, which is why the CRC stands beside it.
std::uint32_t byteSum32(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : bytes)
    sum += b;
  return sum;
}

// The common reflected CRC-32, as used by zlib: the text "123456789" gives 0xCBF43926 and no bytes
// give 0. The table is built on the first call and then shared; C++ makes that initialisation
// happen once even with several threads.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // Runs the eight bit steps for one byte value in advance, so the loop over the data needs
      // one lookup per byte.
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Starting from all ones makes leading zero bytes count; from zero they would leave the value
  // unchanged.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes)
    crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string reportHtml(const Configuration& config, const LanguageTable& lang,
                       const ReportOptions& o) {
  const VariantInfo& info = variantInfo(config.variant);
  char date[16];
  // Gives the form 2000-01-05; snprintf cuts a longer text to the buffer instead of overrunning
  // it.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", o.year, o.month, o.day);
  const std::string title = "Commissioning report: " + config.name;
  std::string html =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/><title>" +
      xmlText(title) +
      "</title><style>body{font-family:sans-serif;font-size:10pt}"
      "table{border-collapse:collapse;margin-bottom:8pt}"
      "th,td{border:1px solid #999999;padding:1px 4px;text-align:left}"
      "th{background-color:#e8e8e8}.warn{color:#b00000}</style></head><body>";
  html += "<h1>" + xmlText(title) + "</h1><table>";
  html += row({"Product", hardwareCode(config.variant) + " " + info.description});
  html += row({"Software", softwareCode(config.variant) + " version " + info.version});
  html += row({"Configuration", config.name});
  html += row({"Date", date});
  html += "</table>";
  html += parametersSection(config, lang);
  html += tablesSection(config, lang);
  html += mapSection(config, o);
  html += banksSection(config, lang);
  html += descriptionSection(config.variant, o);
  return html + "</body></html>\n";
}

} // namespace tess
