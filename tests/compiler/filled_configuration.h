/*
 * Builds the text of a variant's project files from one random generator and returns them in a map
 * keyed by file, writing nothing to disk. filledConfiguration picks a filler for each file: ParGen
 * from the variant's parameter descriptors, tables from their schema, and meters and DeviceNet
 * offsets from fixed templates. The generator is passed by reference and its state runs on from
 * file to file. An extra draw in one filler therefore changes what later files hold for the same
 * seed.
 */
#pragma once
// Seeded configurations of any variant with every file it reads filled with values that mostly
// fit their fields: rows in every section, parameters at their defaults and bounds, meters with
// unit texts, DeviceNet offsets.

#include <map>
#include <random>
#include <string>

#include "compiler_test_util.h"
#include "params/par_gen_descriptors.h"
#include "shell/variant_registry.h"
#include "tables/table_registry.h"

namespace tess::test {

// Needs at least one choice: with an empty list, size() - 1 wraps to the largest size_t and the
// index falls outside the vector. A value listed twice is drawn twice as often.
inline std::string pickOne(std::mt19937& random, const std::vector<std::string>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

inline std::string filledParGen(std::mt19937& random, Variant variant) {
  Elements elements;
  for (const ParamDescriptor* d : descriptorsFor(variant)) {
    // The generator is asked only for parameters that have a key, and one draw in three leaves the
    // parameter out, so files with missing elements occur as well.
    if (!d->hasKey() || std::uniform_int_distribution<int>(0, 2)(random) == 0) continue;
    std::vector<std::string> choices = {d->def};
    // Both bounds become candidates only when they are constants of the descriptor. A parameter
    // with maxFrom set offers just its default.
    if (d->range.present && !d->range.maxFrom)
      choices.insert(choices.end(), {std::to_string(d->range.min), std::to_string(d->range.max)});
    if (std::string_view(d->element) == "SNMP_MAP")
      choices.push_back("VARIABLE"); // the meter map's other layout
    elements.emplace_back(d->element, pickOne(random, choices));
  }
  return parGenXml(elements);
}

// The order of the tests decides: a check box first, then a column's own items, and only then
// guesses from the attribute's name. A drop-down whose attribute contains "Name" therefore still
// gets one of its listed items. "Y" stands twice, which makes it two in three.
inline std::string filledCell(std::mt19937& random, const ColumnDef& column) {
  if (column.editor == EditorKind::CheckBox) return pickOne(random, {"Y", "N", "Y"});
  if (!column.items.empty()) return pickOne(random, column.items);
  const std::string& a = column.attribute;
  if (a.find("Name") != std::string::npos || a.find("Desc") != std::string::npos || a == "Mnemonic")
    return pickOne(random, {"Pump 7", "Tank level", ""});
  if (a.find("IP") != std::string::npos) return "192.168.1.20";
  return pickOne(random, {"0", "1", "2", "3", "4", "7"});
}

inline std::string filledList(std::mt19937& random, const ListSchema& schema) {
  std::vector<ListSectionText> sections;
  for (const GridDef& grid : schema.grids) {
    ListSectionText section{grid.section, {}};
    // The lower limit of one keeps every section of the schema filled; zero rows never occur.
    const int rows = std::uniform_int_distribution<int>(1, 4)(random);
    for (int r = 0; r < rows; ++r) {
      Elements row;
      for (const ColumnDef& column : grid.columns)
        row.emplace_back(column.attribute, filledCell(random, column));
      section.rows.push_back(std::move(row));
    }
    sections.push_back(std::move(section));
  }
  return listXml(schema.root, sections, schema.rowElement);
}

// Three meters with three variables each, nine variables in all. Only the values passed through
// any vary with the seed; the others are the same in every document.
inline std::string filledMeters(std::mt19937& random) {
  const auto any = [&](const std::vector<std::string>& c) { return pickOne(random, c); };
  std::string xml = "<M_Bus>";
  for (int n = 0; n < 3; ++n) {
    xml += "<Nodo Enable_Node=\"1\" Descrizione=\"meter " + std::to_string(n) +
           "\" Node_ID_Type=\"" + any({"0", "1"}) + "\" ID_Primary=\"" + any({"1", "250"}) +
           "\" ID_Secondary=\"" + any({"12345678", "87654321"}) + "\" Send_SND_NKE=\"" +
           any({"0", "1"}) + "\" Reset_App=\"" + any({"0", "1"}) + "\" Node_State=\"" +
           any({"0", "1"}) + "\" Ident_Num=\"" + any({"0", "1"}) + "\" BCDtoINT_IN=\"1\"" +
           " Swap_IN=\"1\" Var_List_Type=\"1\" Cut_After=\"3\"" +
           " NS_Community_Name=\"public\" NS_OnTimer=\"1\" NS_Timer=\"500\" NS_Desc=\"state\"" +
           " NS_IP_Add=\"10.0.0.9\" IN_Community_Name=\"ident\" IN_Desc=\"number\">";
    for (int v = 0; v < 3; ++v)
      xml += "<Variabile Enable=\"1\" Desc=\"v" + std::to_string(v) + "\" Type=\"" +
             any({"0", "21", "3"}) + "\" Fun_Field=\"" + any({"0", "1", "2"}) + "\" Dim=\"" +
             any({"0", "2", "7"}) + "\" Unit=\"5\" Scale=\"1\" StoNumber=\"2\" Tariff=\"1\"" +
             " VIFE=\"3\" BCDtoINT=\"1\" SWAP=\"1\" TP_Mod_Regs=\"1\" ForceInteger32=\"1\"" +
             " Conv_Float=\"1\" Length=\"6\" Position=\"2\" Post_Operation=\"1\"" +
             " VIF_ASCII=\"kWh\" Var_Community_Name=\"vars\" Var_OnTimer=\"1\"" +
             " Var_Timer=\"100\" Var_Desc=\"value\" Var_IP_Add=\"10.0.0.8\"/>";
    xml += "</Nodo>";
  }
  return xml + "</M_Bus>";
}

// Uses no random draw, so the text is the same on every call. The input offsets of node n are n *
// 8 to n * 8 + 3, for example 8 to 11 for node 1, and its output rows are "None" and 300 + n.
inline std::string filledDeviceNetOffsets() {
  std::string xml = "<DNETM>";
  for (int n = 0; n < 4; ++n) {
    xml += "<Nodo_DNET><ByteIN>";
    for (int k = 0; k < 4; ++k)
      xml += "<row Offset=\"" + std::to_string(n * 8 + k) + "\"/>";
    xml += "</ByteIN><ByteOUT><row Offset=\"None\"/><row Offset=\"" + std::to_string(300 + n) +
           "\"/></ByteOUT></Nodo_DNET>";
  }
  return xml + "</DNETM>";
}

// The files of one configuration of the variant, by file.
inline std::map<ProjectFile, std::string> filledConfiguration(Variant variant,
                                                              std::mt19937& random) {
  std::map<ProjectFile, std::string> files;
  files[ProjectFile::ParGen] = filledParGen(random, variant);
  // A file of the variant that has no table schema and is neither MBus nor DnetDefOff gets no
  // entry in the map.
  for (ProjectFile file : projectFiles(variant)) {
    if (const ListSchema* schema = findTableSchema(file))
      files[file] = filledList(random, *schema);
    else if (file == ProjectFile::MBus)
      files[file] = filledMeters(random);
    else if (file == ProjectFile::DnetDefOff)
      files[file] = filledDeviceNetOffsets();
  }
  return files;
}

} // namespace tess::test
