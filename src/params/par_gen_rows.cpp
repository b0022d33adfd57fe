#include "params/par_gen_rows.h"

#include "params/par_gen_descriptors.h"
#include "params/par_gen_lists.h"

#include <memory>

namespace tess {
namespace {

const VariantSet kS = vset::kSnmpAgent;

// Show_SNMP_Ver3: Version while the map is dynamic (variants 16 to 19 choose it) ...
bool versionShown(Variant variant, const ParGenValues& v) {
  if (VariantSet{16, 17, 18, 19}.has(variant)) return v.index("SNMP_MapType") == item::kDynamicMap;
  return true;
}
// ... User and Security Level with version 3 ...
bool version3Shown(Variant variant, const ParGenValues& v) {
  return versionShown(variant, v) && v.index(key::kSnmpVersion) == item::kVersion3;
}
// ... Authority with authentication ...
bool authorityShown(Variant variant, const ParGenValues& v) {
  const int level = v.index("SNMP_VER3_SECURITY_LEVEL");
  return version3Shown(variant, v) && (level == item::kAuthNoPriv || level == item::kAuthPriv);
}
// ... Privacy with privacy too.
bool privacyShown(Variant variant, const ParGenValues& v) {
  return version3Shown(variant, v) && v.index("SNMP_VER3_SECURITY_LEVEL") == item::kAuthPriv;
}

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

void addAddressRows(std::vector<RowSpec>& t, const char* group, const std::string& prefix,
                    int firstCaption) {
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
  t.push_back({group,
               RowKind::Octets,
               {name("EN_GAT"), name("GAT1"), name("GAT2"), name("GAT3"), name("GAT4")},
               firstCaption + 2});
}

RowSpec field(const char* group, std::vector<const char*> keys, int caption,
              VariantSet shownFor = VariantSet::all()) {
  return {group, RowKind::Field, std::move(keys), caption, "", shownFor};
}

std::vector<RowSpec> buildRows() {
  std::vector<RowSpec> t;
  const char* pn = "GB_PROFINET";
  addAddressRows(t, pn, "PROFINET_", 89);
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
  t.push_back({pn, RowKind::Field, {"SNMP_MapType"}, -1, "Map Type", {16, 17, 18, 19}});
  addVersionRows(t, pn, kS);
  t.push_back(field(pn, {"SNMP_MAP"}, 1837, {21}));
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

  t.push_back(field("GB_CAN", {"CAN_BAUDRATE"}, 100));

  t.push_back(field("GB_DNET_Master", {"DNETM_ID_DEV"}, 102));
  t.push_back(field("GB_DNET_Master", {"DNETM_BAUDRATE"}, 103));

  t.push_back(field("GB_DNET_Slave", {"DNETS_ID_DEV"}, 105));
  t.push_back(field("GB_DNET_Slave", {"DNETS_BAUDRATE"}, 106));
  t.push_back(field("GB_DNET_Slave", {"DNETS_NB_IN"}, 107));
  t.push_back(field("GB_DNET_Slave", {"DNETS_NB_OUT"}, 108));

  const char* pb = "GB_PROFIBUS_Slave";
  t.push_back(field(pb, {"PROFIBUS_SLAVE_ID_DEV"}, 110));
  t.push_back(field(pb, {"PROFIBUS_SLAVE_BAUDRATE"}, 111));
  t.push_back(field(pb, {"PROFIBUS_SLAVE_NB_IN"}, 112));
  t.push_back(field(pb, {"PROFIBUS_SLAVE_NB_OUT"}, 113));
  t.push_back(field(pb, {"PROFIBUS_SLAVE_RESET_DATA"}, 970, {3}));

  const char* mm = "GB_Modbus_Master";
  const VariantSet mmPn{4, 25};
  t.push_back(field(mm, {"MODBUS_MASTER_SERIAL"}, 115));
  t.push_back(field(mm, {"MODBUS_MASTER_BAUDRATE"}, 116));
  t.push_back(field(mm, {"MODBUS_MASTER_PARITY"}, 117));
  t.push_back(field(mm, {"MODBUS_MASTER_STOPBITS"}, 959, mmPn));
  t.push_back(field(mm, {"MODBUS_MASTER_TIMEOUT"}, 118));
  t.push_back(field(mm, {"MODBUS_MASTER_CYCLICDELAY"}, 119));
  t.push_back(field(mm, {"MODBUS_MASTER_ENABLE_POLL"}, 966, mmPn));
  t.push_back(field(mm, {"MODBUS_MASTER_CLEAR_DATA"}, 1835, mmPn));
  t.push_back(field(mm, {"MODBUS_MASTER_ENABLE_MODE"}, 1852, mmPn));

  const char* ms = "GB_Modbus_Slave";
  t.push_back(field(ms, {"MODBUS_SLAVE_SERIAL"}, 121));
  t.push_back(field(ms, {"MODBUS_SLAVE_BAUDRATE"}, 122));
  t.push_back(field(ms, {"MODBUS_SLAVE_PARITY"}, 123));
  t.push_back(field(ms, {"MODBUS_SLAVE_STOPBITS"}, 1829, {5, 26}));
  t.push_back(field(ms, {"MODBUS_SLAVE_IDDEVICE"}, 124));
  t.push_back(field(ms, {"MODBUS_SLAVE_READ_INPUT_REG"}, 968, {5, 26}));
  t.push_back(field(ms, {"MODBUS_SLAVE_SWAPBYTES"}, 1804, {16, 37}));

  t.push_back(field("GB_NMEA2000", {"NMEA2000_BAUDRATE"}, 126));
  t.push_back(field("GB_NMEA2000", {"NMEA2000_TIMEOUT"}, 127));
  t.push_back(field("GB_NMEA2000", {"NMEA2000_PEER_TO_PEER"}, 128));

  const char* j = "GB_J1939";
  t.push_back(field(j, {"J1939_BAUDRATE"}, 130));
  t.push_back(field(j, {"J1939_TIMEOUT"}, 131));
  t.push_back(field(j, {"J1939_PEER_TO_PEER"}, 132));
  t.push_back(field(j, {"J1939_ID"}, 997));
  t.push_back({j,
               RowKind::Field,
               {"J1939_EN_NOT_STANDARD_CANCEL_DATA", "J1939_NOT_STANDARD_CANCEL_DATA_VALUE"},
               -1,
               "Not Standard Cancel Data"});

  const char* co = "GB_CANopen";
  t.push_back(field(co, {"CANopen_IDDev"}, 134));
  t.push_back(field(co, {"CANopen_BAUDRATE"}, 135));
  t.push_back(field(co, {"CANopen_Set_Operational"}, 136));
  t.push_back(field(co, {"CANopen_Network_Start", "CANopen_Delay"}, 137));
  t.push_back(field(co, {"CANopen_SDO_TimeOut"}, 138));
  t.push_back(field(co, {"CANopen_Sync_Enable", "CANopen_Sync_Time"}, 904));
  t.push_back(field(co, {"CANopen_Enable_Restart"}, 975, {8, 33}));
  t.push_back(field(co, {"CANopen_Enable_Reset_Data"}, 977, {8, 33}));
  t.push_back(field(co, {"CANopen_Triggered_SDO_Enable"}, 990));
  t.push_back(field(co, {"CANopen_Triggered_SDO_Address_Input"}, 991));
  t.push_back(field(co, {"CANopen_Triggered_SDO_Address_Output"}, 992));
  t.push_back(field(co, {"CANopen_HeartBeat_Time"}, 1831));
  t.push_back(field(co, {"CANopen_Reset_Data_PROFINET_Fault"}, 1844, {8, 24}));
  t.push_back(
      field(co, {"CANopen_Enable_ID_Baud_ProfiNet", "CANopen_ID_Baud_ProfiNet"}, 1847, {8, 24}));

  t.push_back(field("GB_Serial", {"SERIAL_SERIAL"}, 140));
  t.push_back(field("GB_Serial", {"SERIAL_BAUDRATE"}, 141));
  t.push_back(field("GB_Serial", {"SERIAL_PARITY"}, 142));
  t.push_back(field("GB_Serial", {"SERIAL_DATABITS"}, 1833));

  t.push_back(field("GB_MBus", {"Meter_Baud"}, 144));
  t.push_back(field("GB_MBus", {"Meter_Par"}, 145));
  t.push_back(field("GB_MBus", {"Meter_Req_Delay"}, 146));
  t.push_back({"GB_MBus",
               RowKind::TwoLines,
               {"Meter_NS_Error_Code"},
               147,
               "",
               VariantSet::all(),
               -1,
               {},
               nullptr,
               148});

  const char* tm = "GB_Modbus_TCP_Master";
  t.push_back(field(tm, {"Modbus_TCP_Master_TimeOut"}, 647));
  t.push_back(field(tm, {"Modbus_TCP_Master_Cyclic"}, 648));
  addAddressRows(t, tm, "Modbus_TCP_Master_", 713);

  const char* ts = "GB_Modbus_TCP_Slave";
  t.push_back(field(ts, {"Modbus_TCP_Slave_Port"}, 650));
  addAddressRows(t, ts, "Modbus_TCP_Slave_", 716);
  t.push_back(field(ts, {"Modbus_TCP_Slave_READ_INPUT_REG"}, 969));
  t.push_back(field(ts, {"Modbus_TCP_Slave_SWAPBYTES"}, 1828, {17}));

  const char* eip = "GB_EtherNetIP";
  addAddressRows(t, eip, "EtherNetIP_", 881);
  t.push_back(field(eip, {"EtherNetIP_PORT"}, 884));
  t.push_back(field(eip, {"EtherNetIP_Num_Byte_In"}, 1840, {35}));
  t.push_back(field(eip, {"EtherNetIP_Num_Byte_Out"}, 1841, {35}));

  const char* sn = "GB_SNMP";
  addAddressRows(t, sn, "SNMP_", 918);
  t.push_back(field(sn, {"SNMP_Name_of_Station"}, 864));
  t.push_back(field(sn, {"SNMP_Contact"}, 964, {20}));
  t.push_back(field(sn, {"SNMP_Location"}, 965, {20}));
  addVersionRows(t, sn, {20});

  t.push_back(field("GB_DMX", {key::kDmxChannels}, 938));
  t.push_back(field("GB_DMX", {"DMX_TYPE"}, 950));

  const char* et = "GB_Ethernet";
  addAddressRows(t, et, "Ethernet_", 1806);
  t.push_back(field(et, {"Ethernet_TCP_Port"}, 1809));
  t.push_back(field(et, {"Ethernet_UDP_Port"}, 1810));
  return t;
}

const std::vector<RowSpec>& rows() {
  static const std::vector<RowSpec> kRows = buildRows();
  return kRows;
}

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
  std::vector<const GroupSpec*> out{findGroup("GB_PROFINET")};
  const VariantInfo* info = findVariant(variant);
  if (info && info->secondGroup)
    if (const GroupSpec* g = findGroup(info->secondGroup)) out.push_back(g);
  return out;
}

std::vector<const RowSpec*> rowsFor(Variant variant, const std::string& group) {
  std::vector<const RowSpec*> out;
  for (const RowSpec& r : rows())
    if (group == r.group && r.shownFor.has(variant) && findDescriptor(variant, r.keys.front()))
      out.push_back(&r);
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

bool hexBoxShown(Variant variant, const ParGenValues& values) {
  return vset::kSnmpAgent.has(variant) && privacyShown(variant, values) &&
         values.index("SNMP_VER3_PRIVACY_MODE") == item::kAes;
}

bool isLayoutKey(const std::string& key) {
  return key == "SNMP_MapType" || key == "SNMP_VER3_SECURITY_LEVEL" || key == key::kSnmpVersion ||
         key == "SNMP_VER3_PRIVACY_MODE" || key == "SNMP_VER3_PRIVACY_HEX";
}

} // namespace tess
