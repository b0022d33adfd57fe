/*
 * Builds one table of dialog rows on first use and answers questions about it by variant and
 * group. Rows placed by parameter records come first, then those from buildRows, and rowsFor keeps
 * that order while leaving out rows the variant does not have. Visibility is a separate, later
 * step: rowVisible applies a row's rule to the current values, so it must be asked again after a
 * change to a key that isLayoutKey names. The table is static, which lets callers hold on to the
 * row and group pointers they get.
 */
#include "params/par_gen_rows.h"

#include "params/par_gen_descriptors.h"
#include "params/par_gen_lists.h"

#include <memory>
#include <set>

namespace tess {
namespace {

const VariantSet kS = vset::kSnmpAgent;

// Show_SNMP_Ver3: Version while the map is dynamic (variants 16 to 19 choose it) ...
bool versionShown(Variant variant, const ParGenValues& v) {
  // Variants that do not choose a map type skip this test, so their Version row is always visible.
  if (vset::kChoosesMapType.has(variant)) return v.index("SNMP_MapType") == item::kDynamicMap;
  return true;
}
// ... User and Security Level with version 3 ...
bool version3Shown(Variant variant, const ParGenValues& v) {
  // Each rule builds on the one before it, so a fixed map hides the user, security, authority and
  // privacy rows as well, whatever values they still hold.
  return versionShown(variant, v) && v.index(key::kSnmpVersion) == item::kVersion3;
}
// ... Authority with authentication ...
bool authorityShown(Variant variant, const ParGenValues& v) {
  // An unset or non-numeric level reads as -1 and matches neither constant, which keeps the rows
  // hidden.
  const int level = v.index("SNMP_VER3_SECURITY_LEVEL");
  return version3Shown(variant, v) && (level == item::kAuthNoPriv || level == item::kAuthPriv);
}
// ... Privacy with privacy too.
bool privacyShown(Variant variant, const ParGenValues& v) {
  return version3Shown(variant, v) && v.index("SNMP_VER3_SECURITY_LEVEL") == item::kAuthPriv;
}

// Called for two group boxes with different variants, so the version rows and their rules stay the
// same in both. The caption entries are 980 and then 984 to 989; 981 to 983 hold the items of the
// version list.
void addVersionRows(std::vector<RowSpec>& t, const char* group, VariantSet variants) {
  t.push_back(
      {group, RowKind::Field, {key::kSnmpVersion}, 980, "", variants, -1, {}, versionShown});
  t.push_back(
      {group, RowKind::Field, {"SNMP_VER3_USER"}, 984, "", variants, -1, {}, version3Shown});
  t.push_back({group,
               RowKind::Field,
               {"SNMP_VER3_SECURITY_LEVEL"},
               985,
               "",
               variants,
               -1,
               {},
               version3Shown});
  t.push_back(
      {group, RowKind::Field, {"SNMP_VER3_AUTHORITY"}, 986, "", variants, -1, {}, authorityShown});
  t.push_back({group,
               RowKind::Field,
               {"SNMP_VER3_AUTHORITY_MODE"},
               987,
               "",
               variants,
               -1,
               {},
               authorityShown});
  // The Hex key shares this row but has a narrower condition: hexBoxShown also asks for AES, while
  // the row itself appears with DES too.
  t.push_back({group,
               RowKind::Field,
               {"SNMP_VER3_PRIVACY", "SNMP_VER3_PRIVACY_HEX"},
               988,
               "",
               variants,
               -1,
               {},
               privacyShown});
  t.push_back(
      {group, RowKind::Field, {"SNMP_VER3_PRIVACY_MODE"}, 989, "", variants, -1, {}, privacyShown});
}

// Adds the address, mask and gateway rows with three consecutive captions: a firstCaption of 89
// gives 89, 90 and 91.
void addAddressRows(std::vector<RowSpec>& t, const char* group, const std::string& prefix,
                    int firstCaption) {
  // Each string has its own allocation because a growing vector moves its elements, and moving a
  // short std::string would invalidate the c_str pointers already handed out.
  static std::vector<std::unique_ptr<std::string>> pool; // the rows keep pointers into it
  const auto name = [&](const std::string& s) {
    pool.push_back(std::make_unique<std::string>(prefix + s));
    return pool.back()->c_str();
  };
  t.push_back(
      {group, RowKind::Octets, {name("IP1"), name("IP2"), name("IP3"), name("IP4")}, firstCaption});
  t.push_back({group,
               RowKind::Octets,
               {name("SM1"), name("SM2"), name("SM3"), name("SM4")},
               firstCaption + 1});
  // The enabling key comes first: the check box belongs to the first key, and rowsFor tests that
  // key to decide whether the variant has the row.
  t.push_back({group,
               RowKind::Octets,
               {name("EN_GAT"), name("GAT1"), name("GAT2"), name("GAT3"), name("GAT4")},
               firstCaption + 2});
}

RowSpec field(const char* group, std::vector<const char*> keys, int caption,
              VariantSet shownFor = VariantSet::all()) {
  return {group, RowKind::Field, std::move(keys), caption, "", shownFor};
}

// The order of the calls is the order on screen. Several rows are variants of one visible line,
// with the same caption but another key.
std::vector<RowSpec> buildRows() {
  std::vector<RowSpec> t;
  const char* pn = "GB_PROFINET";
  addAddressRows(t, pn, "PROFINET_", 89);
  // The caption is entry 92, or 151 for the tunnel variants.
  t.push_back(
      {pn,
       RowKind::Field,
       {"PROFINET_PORT"},
       92,
       "",
       VariantSet::all() - VariantSet{16, 17, 18, 19, 21, 23, 30, 32, 33, 35, 37, 1018, 2004},
       151,
       vset::kTunnel});
  const VariantSet can{0, 27, 15, 34};
  t.push_back(field(pn, {"PROFINET_SEND_BACK_CAN_MESS"}, 861, can));
  t.push_back(field(pn, {"PROFINET_SEND_REPLAY_TUNNEL_PORT"}, 862, can));
  t.push_back({pn, RowKind::Field, {"PROFINET_NAME_STA"}, 93, "", VariantSet::all(), 864, kS});
  t.push_back({pn, RowKind::WorkingMode, {"Working_mode"}, 94, "", {10}});
  t.push_back(field(pn, {"PROFINET_AUTO_CALC_BYTE"}, 857, {10}));
  t.push_back(field(pn, {"SNMP_AUX_INT_DIM"}, 900, {21}));
  t.push_back(field(pn, {"SNMP_Contact"}, 964, kS - VariantSet{23}));
  t.push_back(field(pn, {"SNMP_Location"}, 965, kS - VariantSet{23}));
  t.push_back({pn, RowKind::Field, {"SNMP_MapType"}, -1, "Map Type", vset::kChoosesMapType});
  addVersionRows(t, pn, kS);
  t.push_back(field(pn, {"SNMP_MAP"}, 1837, {21}));
  // The variant sets of the five rows with caption 97 do not overlap, so a variant gets at most
  // one input size. The output rows with caption 98 follow the same split, except that variant 10
  // joins them and so has an output size without an input size.
  const VariantSet profinetSizes{0, 27, 1, 8, 24, 9, 36, 13, 20, 31};
  t.push_back(field(pn, {"PROFINET_NB_IN"}, 97, profinetSizes));
  t.push_back(field(pn, {"MODBUS_MASTER_NB_IN"}, 97, {4, 25}));
  t.push_back(field(pn, {"MODBUS_SLAVE_NB_IN"}, 97, {5, 26}));
  t.push_back(field(pn, {"MODBUS_TCP_MASTER_NB_IN"}, 97, {11}));
  t.push_back(field(pn, {"MODBUS_TCP_Slave_NB_IN"}, 97, {12}));
  t.push_back(field(pn, {"PROFINET_NB_OUT"}, 98, profinetSizes | VariantSet{10}));
  t.push_back(field(pn, {"MODBUS_MASTER_NB_OUT"}, 98, {4, 25}));
  t.push_back(field(pn, {"MODBUS_SLAVE_NB_OUT"}, 98, {5, 26}));
  t.push_back(field(pn, {"MODBUS_TCP_MASTER_NB_OUT"}, 98, {11}));
  t.push_back(field(pn, {"MODBUS_TCP_Slave_NB_OUT"}, 98, {12}));
  t.push_back(field(pn, {"PROFINET_ENABLE_DIAGNOSTIC", "PROFINET_DIAGNOSTIC_ADDRESS"}, 711,
                    {0, 27, 4, 25, 8, 1, 11}));
  // Variant 0 shows caption 1838 here, variants 4 and 25 show 957.
  t.push_back({pn,
               RowKind::Field,
               {"PROFINET_ENABLE_MODBUS_POLLS", "PROFINET_MODBUS_POLLS_ADDRESS"},
               957,
               "",
               {0, 4, 25},
               1838,
               {0}});
  t.push_back(field(pn, {"PROFINET_WHEN_NODE_IS_NOT_PRESENT"}, 1858, {8}));
  t.push_back(field(pn, {"PROFINET_ENABLE_CANOPEN_CMD", "PROFINET_CANOPEN_CMD_INDEX"}, 974, {8}));
  t.push_back(field(pn, {"PROFINET_ENABLE_CANOPEN_STATUS_BYTE", "PROFINET_CANOPEN_STATUS_BYTE"},
                    1853, {8}));
  t.push_back(field(pn, {"PROFINET_ENABLE_CANOPEN_TIMEOUT_SYNC", "PROFINET_CANOPEN_TIMEOUT_SYNC"},
                    1855, {8}));

  // The agent's version rows follow the rows its records place in GB_SNMP.
  addVersionRows(t, "GB_SNMP", {20});
  return t;
}

// The row a record places in its family's group box.
RowSpec placedRow(const ParamDescriptor& d) {
  // A std::set never moves its nodes, so the c_str pointers stay valid as names are added, and a
  // repeated name reuses the stored one.
  static std::set<std::string> names; // the rows keep pointers into it
  const auto name = [&](const std::string& n) { return names.insert(n).first->c_str(); };
  RowSpec r{d.row.group, RowKind::Field, {}, d.row.caption, d.row.fixedCaption};
  r.caption2 = d.row.caption2;
  r.record = &d;
  const std::string element = d.element;
  // The record names only the first octet's element; the other keys are derived from it.
  if (d.row.octets) {
    r.kind = RowKind::Octets;
    // Cuts off the kind and the digit. "PROFINET_IP1" has 12 characters, so at = 9, the prefix is
    // "PROFINET_" and the kind is "IP". "GAT1" is one longer: "PROFINET_GAT1" has 13, which gives
    // 9 again and the kind "GAT".
    const std::size_t at = element.size() - (element.ends_with("GAT1") ? 4 : 3);
    const std::string prefix = element.substr(0, at);
    const std::string kind = element.substr(at, element.size() - at - 1);
    // Goes in before the octets, since the first key of a gateway row must be its check box.
    if (kind == "GAT") r.keys.push_back(name(prefix + "EN_GAT"));
    for (int i = 1; i <= 4; ++i)
      r.keys.push_back(name(prefix + kind + std::to_string(i)));
  } else {
    // A second caption is what makes a two-line row; a key beside it is added independently of
    // that.
    if (r.caption2 >= 0) r.kind = RowKind::TwoLines;
    r.keys.push_back(name(d.key()));
    if (d.row.beside) r.keys.push_back(d.row.beside);
  }
  return r;
}

const std::vector<RowSpec>& rows() {
  static const std::vector<RowSpec> kRows = [] {
    std::vector<RowSpec> t;
    for (const ParamDescriptor* d : allDescriptors())
      if (d->row.group) t.push_back(placedRow(*d));
    // Appended after the record rows, which puts the version rows of GB_SNMP below the rows its
    // records place there.
    const std::vector<RowSpec> laidOut = buildRows();
    t.insert(t.end(), laidOut.begin(), laidOut.end());
    return t;
  }();
  return kRows;
}

// Only GB_PROFINET has a separate caption for the SNMP agents; the others keep -1 and use their
// one caption.
const std::vector<GroupSpec>& groups() {
  static const std::vector<GroupSpec> kGroups = {
      {"GB_PROFINET", 88, 863},
      {"GB_CAN", 99},
      {"GB_DNET_Master", 101},
      {"GB_DNET_Slave", 104},
      {"GB_PROFIBUS_Slave", 109},
      {"GB_Modbus_Master", 114},
      {"GB_Modbus_Slave", 120},
      {"GB_NMEA2000", 125},
      {"GB_J1939", 129},
      {"GB_CANopen", 133},
      {"GB_Serial", 139},
      {"GB_MBus", 143},
      {"GB_Modbus_TCP_Master", 646},
      {"GB_Modbus_TCP_Slave", 649},
      {"GB_EtherNetIP", 880},
      {"GB_SNMP", 917},
      {"GB_DMX", 937},
      {"GB_Ethernet", 1805},
  };
  return kGroups;
}

} // namespace

const GroupSpec* findGroup(const std::string& objectName) {
  for (const GroupSpec& g : groups())
    if (objectName == g.objectName) return &g;
  return nullptr;
}

std::vector<const GroupSpec*> groupsFor(Variant variant) {
  // GB_PROFINET is there even for a variant that findVariant does not know. A second group whose
  // name is not in the table is left out, so the result holds no null pointer.
  std::vector<const GroupSpec*> out{findGroup("GB_PROFINET")};
  const VariantInfo* info = findVariant(variant);
  if (info && info->secondGroup)
    if (const GroupSpec* g = findGroup(info->secondGroup)) out.push_back(g);
  return out;
}

std::vector<const RowSpec*> rowsFor(Variant variant, const std::string& group) {
  std::vector<const RowSpec*> out;
  for (const RowSpec& r : rows()) {
    // Both tests must pass: the row's own variant set here, and below a descriptor of the variant
    // behind the row. Listing a variant in shownFor is thus not enough to show a field.
    if (group != r.group || !r.shownFor.has(variant)) continue;
    // A record's own row shows where the variant has that very record.
    const bool shown = r.record ? findDescriptor(variant, r.record->key()) == r.record
                                : findDescriptor(variant, r.keys.front()) != nullptr;
    if (shown) out.push_back(&r);
  }
  return out;
}

int rowCaption(const RowSpec& row, Variant variant) {
  return row.captionAlt >= 0 && row.altFor.has(variant) ? row.captionAlt : row.caption;
}

int groupCaption(const GroupSpec& group, Variant variant) {
  return group.captionSnmp >= 0 && vset::kSnmpAgent.has(variant) ? group.captionSnmp
                                                                 : group.caption;
}

bool rowVisible(const RowSpec& row, Variant variant, const ParGenValues& values) {
  return !row.when || row.when(variant, values);
}

// Repeats the privacy rule because the mode keeps its value while the row is hidden: AES left over
// from version 3 must not bring up the box under version 2.
bool hexBoxShown(Variant variant, const ParGenValues& values) {
  return vset::kSnmpAgent.has(variant) && privacyShown(variant, values) &&
         values.index("SNMP_VER3_PRIVACY_MODE") == item::kAes;
}

// Has to cover the keys that the visibility rules and hexBoxShown read; a key left out would leave
// rows on screen that no longer fit the values. The Hex key itself is not read by those rules.
bool isLayoutKey(const std::string& key) {
  return key == "SNMP_MapType" || key == "SNMP_VER3_SECURITY_LEVEL" || key == key::kSnmpVersion ||
         key == "SNMP_VER3_PRIVACY_MODE" || key == "SNMP_VER3_PRIVACY_HEX";
}

} // namespace tess
