#include "params/par_gen_descriptors.h"

#include <cstdlib>
#include <set>

#include "params/par_gen_file.h"
#include "params/par_gen_sizes.h"

namespace tess {
namespace {

using D = ParamDescriptor;

constexpr D text(const char* element, const char* def) {
  D d;
  d.element = element;
  d.def = def;
  return d;
}
constexpr D flag(const char* element) {
  D d = text(element, "0");
  d.encoding = Encoding::Flag;
  return d;
}
constexpr D index(const char* element, ParamList list, const char* def) {
  D d = text(element, def);
  d.encoding = Encoding::Index;
  d.list = list;
  return d;
}
constexpr D shown(const char* element, ParamList list, const char* def) {
  D d = index(element, list, def);
  d.encoding = Encoding::Shown;
  return d;
}
constexpr D fixed(const char* element, const char* value) {
  D d = text(element, value);
  d.encoding = Encoding::Fixed;
  return d;
}
constexpr D versionFlag(const char* element, int versionIndex) {
  D d = text(element, "2");
  d.encoding = Encoding::VersionFlag;
  d.list = ParamList::SnmpVersion;
  d.keyName = key::kSnmpVersion;
  d.versionIndex = versionIndex;
  return d;
}
constexpr D derivedText(const char* element, DerivedWriter writer) {
  D d = text(element, "");
  d.encoding = Encoding::Derived;
  d.derive = writer;
  return d;
}

// Element names built from a prefix live as long as the program.
const char* intern(const std::string& name) {
  static std::set<std::string> names;
  return names.insert(name).first->c_str();
}

struct AddressBlock {
  const char* prefix;      // "PROFINET_" gives PROFINET_IP1 ... PROFINET_EN_GAT
  const char* ip[4];       // defaults of the address
  int firstEntry;          // message of IP 1; mask and gateway follow
  int firstEntrySnmp = -1; // the same for the SNMP-agent variants
  const char* newLastOctet = nullptr;
  const char* group = nullptr; // the group box with the address's three rows
  int firstCaption = -1;       // caption of the address row; mask and gateway follow
};

// IP 1-4, mask 1-4, gateway 1-4 (checked while the GATEWAY box is on), the GATEWAY box.
void addAddress(std::vector<D>& t, const AddressBlock& a, VariantSet variants) {
  static const char* const kMask[4] = {"255", "255", "255", "0"};
  static const char* const kGateway[4] = {"192", "168", "0", "1"};
  const std::string p = a.prefix;
  const char* enGat = intern(p + "EN_GAT");
  const auto octet = [&](const char* kind, int i, const char* def, int offset) {
    D d = text(intern(p + kind + std::to_string(i + 1)), def)
              .only(variants)
              .maxLen(3)
              .check(0, 255, a.firstEntry + offset + i);
    if (a.firstEntrySnmp >= 0) d = d.snmpEntry(a.firstEntrySnmp + offset + i);
    return d;
  };
  // The first octet of each kind carries the row of all four.
  const auto rowOf = [&](D d, int i, int row) {
    if (i == 0 && a.group) d = d.shownIn(a.group, a.firstCaption + row);
    d.row.octets = i == 0 && a.group;
    return d;
  };
  for (int i = 0; i < 4; ++i) {
    D d = rowOf(octet("IP", i, a.ip[i], 0), i, 0);
    if (i == 3 && a.newLastOctet) d = d.startsNew(a.newLastOctet);
    t.push_back(d);
  }
  for (int i = 0; i < 4; ++i)
    t.push_back(rowOf(octet("SM", i, kMask[i], 4), i, 1));
  for (int i = 0; i < 4; ++i)
    t.push_back(rowOf(octet("GAT", i, kGateway[i], 8).when(enGat), i, 2));
  t.push_back(flag(enGat).only(variants));
}

// The SNMP version fields, as the agent block and variant 20's group store them.
void addSnmpVersion(std::vector<D>& t, VariantSet variants, bool withHex) {
  t.push_back(versionFlag("SNMP_VERSION1", 0).only(variants));
  t.push_back(versionFlag("SNMP_VERSION2", 1).only(variants));
  t.push_back(versionFlag("SNMP_VERSION3", 2).only(variants));
  t.push_back(text("SNMP_VER3_USER", "").only(variants).maxLen(19));
  t.push_back(shown("SNMP_VER3_SECURITY_LEVEL", ParamList::SecurityLevel, "0").only(variants));
  t.push_back(text("SNMP_VER3_AUTHORITY", "").only(variants).maxLen(15));
  t.push_back(shown("SNMP_VER3_AUTHORITY_MODE", ParamList::AuthorityMode, "0").only(variants));
  t.push_back(text("SNMP_VER3_PRIVACY", "").only(variants));
  t.push_back(shown("SNMP_VER3_PRIVACY_MODE", ParamList::PrivacyMode, "0").only(variants));
  if (withHex) t.push_back(flag("SNMP_VER3_PRIVACY_HEX").only(variants));
}

// Contact and Location; the first group box shows them unless the family's own group does.
void addContact(std::vector<D>& t, VariantSet variants, const char* group = nullptr) {
  D contact = text("SNMP_Contact", "").only(variants).maxLen(16);
  D location = text("SNMP_Location", "").only(variants).maxLen(16);
  if (group) {
    contact = contact.shownIn(group, 964);
    location = location.shownIn(group, 965);
  }
  t.push_back(contact);
  t.push_back(location);
}

// DMX: the channel number and direction are stored as the two PROFINET sizes.
std::string dmxNbIn(const ParGenValues& v) {
  return v.index("DMX_TYPE") == item::kDmxOut ? v.get(key::kDmxChannels) : "1";
}
std::string dmxNbOut(const ParGenValues& v) {
  return v.index("DMX_TYPE") == item::kDmxOut ? "1" : v.get(key::kDmxChannels);
}
void readDmx(const ParGenFile* file, ParGenValues& v) {
  if (!file) return;
  const auto type = file->text("DMX_TYPE");
  const bool in = type && *type == "0";
  v.set("DMX_TYPE", in ? "0" : "1");
  const auto channels = file->text(in ? "PROFINET_NB_OUT" : "PROFINET_NB_IN");
  v.set(key::kDmxChannels, channels ? *channels : "512");
}

constexpr const char* kNbIn = "PROFINET_NB_IN";
constexpr const char* kNbOut = "PROFINET_NB_OUT";
constexpr const char* kDiag = "PROFINET_ENABLE_DIAGNOSTIC";

// The sizes of a family whose defaults differ by context (par_gen_sizes.h names each).
D sized(const char* element, const SizeDefaults& d, int entry) {
  return text(element, intern(std::to_string(d.dialog)))
      .check(1, 1439, entry)
      .inBank(d.bank)
      .inDescription(d.description);
}
D nbIn(const SizeDefaults& d) { return sized(kNbIn, d, 166); }
D nbOut(const SizeDefaults& d) { return sized(kNbOut, d, 167); }
D nbOut(const char* def) { return text(kNbOut, def).check(1, 1439, 167); }
D diagAddress(const char* nbOutKey, long long less) {
  return text("PROFINET_DIAGNOSTIC_ADDRESS", "0").check(0, 0, 712).upTo(nbOutKey, less).when(kDiag);
}

struct Family {
  VariantSet variants;
  std::vector<D> params;
};

std::vector<D> identity() {
  std::vector<D> t;
  addAddress(t, {"PROFINET_", {"192", "168", "0", "5"}, 152, 865}, VariantSet::all());
  // The device's own port where the file has none differs from what the dialog offers.
  const VariantSet canopen{8, 24};
  const VariantSet modbus{4, 25, 2004};
  const VariantSet tcp{11, 12};
  t.push_back(text("PROFINET_PORT", "2000").only(vset::kTunnel - canopen - modbus));
  t.push_back(text("PROFINET_PORT", "2000").only(canopen).inBank(10002));
  t.push_back(text("PROFINET_PORT", "2000").only(modbus).inBank(10001));
  t.push_back(fixed("PROFINET_PORT", "34964")
                  .only(VariantSet::all() - vset::kTunnel - tcp - VariantSet{33}));
  t.push_back(fixed("PROFINET_PORT", "34964").only(tcp).inBank(10001));
  t.push_back(fixed("PROFINET_PORT", "34964").only({33}).inBank(10002));
  t.push_back(text("PROFINET_NAME_STA", "devicename1").only(vset::kShortStationName).maxLen(15));
  t.push_back(text("PROFINET_NAME_STA", "devicename1")
                  .only(VariantSet::all() - vset::kShortStationName)
                  .maxLen(31));
  return t;
}

std::vector<D> snmpAgent() {
  std::vector<D> t;
  addContact(t, {21});
  addSnmpVersion(t, vset::kSnmpAgent, true);
  t.push_back(shown("SNMP_MAP", ParamList::SnmpMap, "0").only({21}));
  return t;
}

std::vector<Family> families() {
  std::vector<Family> f;
  const char* canPolls = key::kNumCanPolls;
  const char* modbusPolls = key::kNumModbusPolls;

  // CAN
  f.push_back({{0, 27},
               {flag("PROFINET_SEND_BACK_CAN_MESS"), flag("PROFINET_SEND_REPLAY_TUNNEL_PORT"),
                nbIn(sizes::kCan), nbOut(sizes::kCan), flag(kDiag), diagAddress(kNbOut, 8),
                flag("PROFINET_ENABLE_MODBUS_POLLS").only({0}),
                text("PROFINET_MODBUS_POLLS_ADDRESS", "0")
                    .only({0})
                    .check(0, 0, 1839)
                    .upTo(kNbOut, 0, canPolls)
                    .when("PROFINET_ENABLE_MODBUS_POLLS"),
                index("CAN_BAUDRATE", ParamList::CanBaud, "9").shownIn("GB_CAN", 100)}});
  // CAN / SNMP
  {
    Family fam{{15, 34},
               {flag("PROFINET_SEND_BACK_CAN_MESS"), flag("PROFINET_SEND_REPLAY_TUNNEL_PORT"),
                index("SNMP_AUX_INT_DIM", ParamList::AuxIntDim, "0")}};
    addContact(fam.params, VariantSet::all());
    fam.params.push_back(index("CAN_BAUDRATE", ParamList::CanBaud, "9").shownIn("GB_CAN", 100));
    f.push_back(fam);
  }
  // DeviceNet master
  f.push_back({{1},
               {nbIn(sizes::kDeviceNetMaster), nbOut(sizes::kDeviceNetMaster), flag(kDiag),
                diagAddress(kNbOut, 8),
                text("DNETM_ID_DEV", "0").check(0, 63, 168).shownIn("GB_DNET_Master", 102),
                index("DNETM_BAUDRATE", ParamList::DnetBaud, "2").shownIn("GB_DNET_Master", 103)}});
  // DeviceNet slave
  f.push_back({{2},
               {text("DNETS_ID_DEV", "10").check(0, 63, 169).shownIn("GB_DNET_Slave", 105),
                index("DNETS_BAUDRATE", ParamList::DnetBaud, "2").shownIn("GB_DNET_Slave", 106),
                text("DNETS_NB_IN", "455").check(0, 455, 170).shownIn("GB_DNET_Slave", 107),
                text("DNETS_NB_OUT", "455").check(0, 455, 171).shownIn("GB_DNET_Slave", 108)}});
  // PROFIBUS slave: the baud rate is always automatic.
  {
    const char* pb = "GB_PROFIBUS_Slave";
    D baud = fixed("PROFIBUS_SLAVE_BAUDRATE", "0").shownIn(pb, 111);
    baud.list = ParamList::ProfibusBaud;
    const D id = text("PROFIBUS_SLAVE_ID_DEV", "10").check(1, 125, 172).shownIn(pb, 110);
    const D pbIn = text("PROFIBUS_SLAVE_NB_IN", "244").check(0, 244, 173).shownIn(pb, 112);
    const D pbOut = text("PROFIBUS_SLAVE_NB_OUT", "244").check(0, 244, 174).shownIn(pb, 113);
    f.push_back({{3, 23},
                 {id.only({23}),
                  // Variant 3's PROFIBUS record keeps 0 for what the file does not give.
                  id.only({3}).inBank(0), baud, pbIn.only({23}), pbIn.only({3}).inBank(0),
                  pbOut.only({23}), pbOut.only({3}).inBank(0),
                  flag("PROFIBUS_SLAVE_RESET_DATA").only({3}).shownIn(pb, 970)}});
  }
  // Modbus master, PROFINET side (4, 25, 2004) and SNMP side (18, 30, 1018)
  {
    const VariantSet pn{4, 25, 2004};
    const VariantSet sn{18, 30, 1018};
    // The update-only edition has no field of the family on screen, and no check of them.
    const VariantSet unchecked = vset::kUpdateOnly;
    const char* mm = "GB_Modbus_Master";
    Family fam{
        pn | sn,
        {text("MODBUS_MASTER_NB_IN", "512").only(pn).check(1, 1439, 166).notCheckedFor(unchecked),
         text("MODBUS_MASTER_NB_OUT", "512").only(pn).check(1, 1439, 167).notCheckedFor(unchecked),
         flag(kDiag).only(pn),
         diagAddress("MODBUS_MASTER_NB_OUT", 1).only(pn).notCheckedFor(unchecked),
         flag("PROFINET_ENABLE_MODBUS_POLLS").only(pn),
         text("PROFINET_MODBUS_POLLS_ADDRESS", "0")
             .only(pn)
             .check(0, 0, 958)
             .upTo("MODBUS_MASTER_NB_IN", 0, modbusPolls)
             .when("PROFINET_ENABLE_MODBUS_POLLS")
             .notCheckedFor(unchecked)}};
    addContact(fam.params, sn);
    D mapType = index("SNMP_MapType", ParamList::SnmpMapType, "0").only({18}).startsNew("1");
    D mapFixed = fixed("SNMP_MapType", "1").only({30, 1018});
    mapFixed.list = ParamList::SnmpMapType;
    fam.params.insert(
        fam.params.end(),
        {mapType, mapFixed,
         index("MODBUS_MASTER_SERIAL", ParamList::SerialInterface, "0").shownIn(mm, 115),
         index("MODBUS_MASTER_BAUDRATE", ParamList::ModbusMasterBaud, "7").shownIn(mm, 116),
         index("MODBUS_MASTER_PARITY", ParamList::Parity, "0").shownIn(mm, 117),
         index("MODBUS_MASTER_STOPBITS", ParamList::StopBits, "0").only(pn).shownIn(mm, 959),
         text("MODBUS_MASTER_TIMEOUT", "1000")
             .shownIn(mm, 118)
             .check(0, 100000, 175)
             .checkBefore("MODBUS_MASTER_NB_IN")
             .notCheckedFor(unchecked),
         text("MODBUS_MASTER_CYCLICDELAY", "100")
             .shownIn(mm, 119)
             .check(0, 10000, 176)
             .checkBefore("MODBUS_MASTER_NB_IN")
             .notCheckedFor(unchecked),
         flag("MODBUS_MASTER_ENABLE_POLL").only(pn).shownIn(mm, 966),
         flag("MODBUS_MASTER_CLEAR_DATA").only(pn).shownIn(mm, 1835),
         index("MODBUS_MASTER_ENABLE_MODE", ParamList::EnableMode, "0")
             .only(pn)
             .shownIn(mm, 1852)});
    f.push_back(fam);
  }
  // Modbus slave
  const char* ms = "GB_Modbus_Slave";
  const D slaveSerial =
      index("MODBUS_SLAVE_SERIAL", ParamList::SerialInterface, "0").shownIn(ms, 121);
  const D slaveBaud =
      index("MODBUS_SLAVE_BAUDRATE", ParamList::ModbusSlaveBaud, "7").shownIn(ms, 122);
  const D slaveParity = index("MODBUS_SLAVE_PARITY", ParamList::Parity, "0").shownIn(ms, 123);
  // The device answers as slave 1 where the file names none.
  const D slaveId =
      text("MODBUS_SLAVE_IDDEVICE", "10").check(1, 247, 177).inBank(1).shownIn(ms, 124);
  f.push_back(
      {{5, 26},
       {text("MODBUS_SLAVE_NB_IN", "512").check(1, 1439, 166),
        text("MODBUS_SLAVE_NB_OUT", "512").check(1, 1439, 167), slaveSerial, slaveBaud, slaveParity,
        index("MODBUS_SLAVE_STOPBITS", ParamList::StopBits, "0").shownIn(ms, 1829),
        slaveId.checkBefore("MODBUS_SLAVE_NB_IN"),
        flag("MODBUS_SLAVE_READ_INPUT_REG").startsNew("1").shownIn(ms, 968)}});
  // Modbus slave / SNMP: variant 37 keeps the dynamic map.
  {
    Family fam{{16, 37},
               {slaveSerial, slaveBaud, slaveParity, slaveId,
                flag("MODBUS_SLAVE_SWAPBYTES").shownIn(ms, 1804)}};
    addContact(fam.params, VariantSet::all());
    D mapFixed = fixed("SNMP_MapType", "1").only({37});
    mapFixed.list = ParamList::SnmpMapType;
    fam.params.push_back(index("SNMP_MapType", ParamList::SnmpMapType, "0").only({16}));
    fam.params.push_back(mapFixed);
    f.push_back(fam);
  }
  // J1939; variant 32 keeps the Contact and Location its dialog shows.
  {
    const char* j = "GB_J1939";
    Family fam{{6, 14, 32}, {}};
    addContact(fam.params, {32});
    fam.params.insert(fam.params.end(),
                      {index("J1939_BAUDRATE", ParamList::CanopenBaud, "5").shownIn(j, 130),
                       text("J1939_TIMEOUT", "0").check(0, 100000, 178).shownIn(j, 131),
                       flag("J1939_PEER_TO_PEER").shownIn(j, 132),
                       text("J1939_ID", "0").check(0, 255, 998).shownIn(j, 997),
                       flag("J1939_EN_NOT_STANDARD_CANCEL_DATA")
                           .shownIn(j, -1, "J1939_NOT_STANDARD_CANCEL_DATA_VALUE")
                           .captioned("Not Standard Cancel Data"),
                       text("J1939_NOT_STANDARD_CANCEL_DATA_VALUE", "255")
                           .check(0, 255, 999)
                           .when("J1939_EN_NOT_STANDARD_CANCEL_DATA")});
    f.push_back(fam);
  }
  // NMEA 2000
  f.push_back({{7, 28},
               {index("NMEA2000_BAUDRATE", ParamList::CanopenBaud, "5").shownIn("GB_NMEA2000", 126),
                text("NMEA2000_TIMEOUT", "0").check(0, 100000, 179).shownIn("GB_NMEA2000", 127),
                flag("NMEA2000_PEER_TO_PEER").shownIn("GB_NMEA2000", 128)}});
  // CANopen
  {
    const VariantSet v8{8};
    const char* co = "GB_CANopen";
    Family fam{{8, 24, 33}, {}};
    addContact(fam.params, {33});
    fam.params.insert(
        fam.params.end(),
        {nbIn(sizes::kCanopen),
         nbOut(sizes::kCanopen),
         flag(kDiag).only(v8),
         diagAddress(kNbOut, 8).only(v8),
         text("PROFINET_WHEN_NODE_IS_NOT_PRESENT", "0").only(v8).check(0, 255, 1859).when(kDiag),
         flag("PROFINET_ENABLE_CANOPEN_CMD").only(v8),
         text("PROFINET_CANOPEN_CMD_INDEX", "0")
             .only(v8)
             .check(0, 0, 976)
             .upTo(kNbOut, 14)
             .when("PROFINET_ENABLE_CANOPEN_CMD"),
         flag("PROFINET_ENABLE_CANOPEN_STATUS_BYTE").only(v8),
         text("PROFINET_CANOPEN_STATUS_BYTE", "0")
             .only(v8)
             .check(1, 0, 1854)
             .upTo(kNbOut, 2)
             .when("PROFINET_ENABLE_CANOPEN_STATUS_BYTE"),
         flag("PROFINET_ENABLE_CANOPEN_TIMEOUT_SYNC").only(v8),
         text("PROFINET_CANOPEN_TIMEOUT_SYNC", "1000")
             .only(v8)
             .check(1, 10000000, 1856)
             .when("PROFINET_ENABLE_CANOPEN_TIMEOUT_SYNC"),
         text("CANopen_IDDev", "1").check(1, 127, 180).shownIn(co, 134),
         index("CANopen_BAUDRATE", ParamList::CanopenBaud, "5").shownIn(co, 135),
         flag("CANopen_Set_Operational").shownIn(co, 136),
         flag("CANopen_Network_Start").shownIn(co, 137, "CANopen_Delay"),
         text("CANopen_Delay", "0").check(0, 255, 181).when("CANopen_Network_Start"),
         text("CANopen_SDO_TimeOut", "10000").check(0, 100000, 182).shownIn(co, 138),
         flag("CANopen_Sync_Enable").shownIn(co, 904, "CANopen_Sync_Time"),
         text("CANopen_Sync_Time", "1000")
             .startsNew("0")
             .check(1, 4000000, 905)
             .when("CANopen_Sync_Enable"),
         flag("CANopen_Enable_Restart").only({8, 33}).shownIn(co, 975),
         flag("CANopen_Enable_Reset_Data").only({8, 33}).shownIn(co, 977),
         flag("CANopen_Triggered_SDO_Enable").shownIn(co, 990),
         text("CANopen_Triggered_SDO_Address_Input", "0")
             .shownIn(co, 991)
             .check(0, 0, 994)
             .upTo(kNbIn, 10)
             .when("CANopen_Triggered_SDO_Enable"),
         text("CANopen_Triggered_SDO_Address_Output", "0")
             .shownIn(co, 992)
             .check(0, 0, 996)
             .upTo(kNbOut, 5)
             .when("CANopen_Triggered_SDO_Enable"),
         text("CANopen_HeartBeat_Time", "1000").check(10, 30000, 1832).shownIn(co, 1831),
         flag("CANopen_Reset_Data_PROFINET_Fault").only({8, 24}).shownIn(co, 1844),
         flag("CANopen_Enable_ID_Baud_ProfiNet")
             .only({8, 24})
             .shownIn(co, 1847, "CANopen_ID_Baud_ProfiNet"),
         text("CANopen_ID_Baud_ProfiNet", "0")
             .only({8, 24})
             .check(0, 0, 1848)
             .upTo(kNbIn, 2)
             .formatted()
             .when("CANopen_Enable_ID_Baud_ProfiNet")});
    f.push_back(fam);
  }
  // Serial
  f.push_back(
      {{9, 36},
       {text(kNbIn, "500").check(1, 500, 183), text(kNbOut, "500").check(1, 500, 184),
        index("SERIAL_SERIAL", ParamList::SerialInterface, "0").shownIn("GB_Serial", 140),
        index("SERIAL_BAUDRATE", ParamList::SerialBaud, "7").shownIn("GB_Serial", 141),
        index("SERIAL_PARITY", ParamList::Parity, "0").shownIn("GB_Serial", 142),
        // The list's index in the dialog; the device takes 8 data bits without the file's.
        index("SERIAL_DATABITS", ParamList::DataBits, "0").inBank(8).shownIn("GB_Serial", 1833)}});
  // M-Bus; variant 21 stores fixed sizes.
  f.push_back(
      {{10, 21},
       {nbOut("1439").only({10}), fixed(kNbOut, "1024").only({21}),
        flag("PROFINET_AUTO_CALC_BYTE").only({10}),
        fixed("PROFINET_AUTO_CALC_BYTE", "0").only({21}), flag("Working_mode"),
        index("Meter_Baud", ParamList::MBusBaud, "0").shownIn("GB_MBus", 144),
        index("Meter_Par", ParamList::MBusParity, "2").shownIn("GB_MBus", 145),
        text("Meter_Req_Delay", "100").check(0, 864000, 185).shownIn("GB_MBus", 146),
        text("Meter_NS_Error_Code", "0").check(0, 255, 186).shownIn("GB_MBus", 147).secondLine(148),
        index("SNMP_AUX_INT_DIM", ParamList::AuxIntDim, "0").only({21})}});
  // Modbus TCP master
  {
    Family fam{{11, 19},
               {text("MODBUS_TCP_MASTER_NB_IN", "512").only({11}).check(1, 1439, 166),
                text("MODBUS_TCP_MASTER_NB_OUT", "512").only({11}).check(1, 1439, 167),
                flag(kDiag).only({11}), text("PROFINET_DIAGNOSTIC_ADDRESS", "0").only({11})}};
    addContact(fam.params, {19});
    fam.params.push_back(index("SNMP_MapType", ParamList::SnmpMapType, "0").only({19}));
    fam.params.push_back(text("Modbus_TCP_Master_TimeOut", "1000")
                             .shownIn("GB_Modbus_TCP_Master", 647)
                             .check(0, 100000, 651)
                             .checkBefore("MODBUS_TCP_MASTER_NB_IN"));
    fam.params.push_back(text("Modbus_TCP_Master_Cyclic", "100")
                             .shownIn("GB_Modbus_TCP_Master", 648)
                             .check(0, 10000, 652)
                             .checkBefore("MODBUS_TCP_MASTER_NB_IN"));
    addAddress(fam.params,
               {"Modbus_TCP_Master_",
                {"192", "168", "0", "5"},
                719,
                -1,
                nullptr,
                "GB_Modbus_TCP_Master",
                713},
               VariantSet::all());
    f.push_back(fam);
  }
  // Modbus TCP slave
  {
    const char* ts = "GB_Modbus_TCP_Slave";
    Family fam{{12, 17},
               {text("MODBUS_TCP_Slave_NB_IN", "512")
                    .only({12})
                    .check(1, 1439, 166)
                    .checkBefore("Modbus_TCP_Slave_IP1"),
                text("MODBUS_TCP_Slave_NB_OUT", "512")
                    .only({12})
                    .check(1, 1439, 167)
                    .checkBefore("Modbus_TCP_Slave_IP1"),
                text("Modbus_TCP_Slave_Port", "502").shownIn(ts, 650)}};
    addAddress(fam.params,
               {"Modbus_TCP_Slave_", {"192", "168", "0", "5"}, 731, -1, nullptr, ts, 716},
               VariantSet::all());
    fam.params.push_back(flag("Modbus_TCP_Slave_READ_INPUT_REG").startsNew("1").shownIn(ts, 969));
    addContact(fam.params, {17});
    fam.params.push_back(index("SNMP_MapType", ParamList::SnmpMapType, "0").only({17}));
    fam.params.push_back(flag("Modbus_TCP_Slave_SWAPBYTES").only({17}).shownIn(ts, 1828));
    f.push_back(fam);
  }
  // EtherNet/IP; variant 35 keeps the Contact and Location its dialog shows.
  {
    Family fam{{13, 35}, {}};
    addContact(fam.params, {35});
    // Variant 35 stores its sizes in EtherNetIP_Num_Byte_In/Out; these are not on its screen.
    fam.params.push_back(text(kNbIn, "496").check(1, 496, 885).notCheckedFor({35}));
    fam.params.push_back(text(kNbOut, "496").check(1, 496, 886).notCheckedFor({35}));
    const char* eip = "GB_EtherNetIP";
    addAddress(fam.params, {"EtherNetIP_", {"192", "168", "0", "5"}, 887, -1, "10", eip, 881},
               VariantSet::all());
    fam.params.push_back(fixed("EtherNetIP_PORT", "44818").shownIn(eip, 884));
    fam.params.push_back(
        text("EtherNetIP_Num_Byte_In", "500").only({35}).check(0, 500, 1842).shownIn(eip, 1840));
    fam.params.push_back(
        text("EtherNetIP_Num_Byte_Out", "496").only({35}).check(0, 496, 1843).shownIn(eip, 1841));
    f.push_back(fam);
  }
  // PROFINET slave / SNMP: the agent's own identity.
  {
    Family fam{{20},
               {sized(kNbIn, sizes::kProfinetSnmp, 922).check(1, 1023, 922),
                sized(kNbOut, sizes::kProfinetSnmp, 923).check(1, 1023, 923)}};
    const char* sn = "GB_SNMP";
    addAddress(fam.params, {"SNMP_", {"192", "168", "0", "11"}, 924, -1, nullptr, sn, 918},
               VariantSet::all());
    fam.params.push_back(text("SNMP_Name_of_Station", "snmpname1").maxLen(15).shownIn(sn, 864));
    addContact(fam.params, VariantSet::all(), sn);
    addSnmpVersion(fam.params, VariantSet::all(), false);
    f.push_back(fam);
  }
  // DMX
  {
    D channels = derivedText(kNbIn, dmxNbIn).as(key::kDmxChannels).check(1, 512, 939);
    channels.def = "512";
    f.push_back(
        {{22, 29},
         {channels.shownIn("GB_DMX", 938), derivedText(kNbOut, dmxNbOut).as(""),
          index("DMX_TYPE", ParamList::DmxDirection, "1").readBy(readDmx).shownIn("GB_DMX", 950)}});
  }
  // Ethernet
  {
    Family fam{{31}, {nbIn(sizes::kEthernet), nbOut(sizes::kEthernet)}};
    const char* et = "GB_Ethernet";
    addAddress(fam.params, {"Ethernet_", {"192", "168", "0", "10"}, 1811, -1, nullptr, et, 1806},
               VariantSet::all());
    // The dialog offers 2000; the device's own ports are 10001.
    fam.params.push_back(text("Ethernet_TCP_Port", "2000").inBank(10001).shownIn(et, 1809));
    fam.params.push_back(text("Ethernet_UDP_Port", "2000").inBank(10001).shownIn(et, 1810));
    f.push_back(fam);
  }
  return f;
}

struct Tables {
  std::vector<D> identity = tess::identity();
  std::vector<D> snmp = snmpAgent();
  std::vector<Family> families = tess::families();
};

const Tables& tables() {
  static const Tables kTables;
  return kTables;
}

} // namespace

std::vector<const ParamDescriptor*> descriptorsFor(Variant variant) {
  std::vector<const ParamDescriptor*> out;
  const Tables& t = tables();
  const auto add = [&](const std::vector<D>& list, VariantSet block) {
    if (!block.has(variant)) return;
    for (const D& d : list)
      if (d.variants.has(variant)) out.push_back(&d);
  };
  add(t.identity, VariantSet::all());
  add(t.snmp, vset::kSnmpAgent);
  for (const Family& f : t.families)
    add(f.params, f.variants);
  return out;
}

std::vector<const ParamDescriptor*> allDescriptors() {
  std::vector<const ParamDescriptor*> out;
  const Tables& t = tables();
  for (const D& d : t.identity)
    out.push_back(&d);
  for (const D& d : t.snmp)
    out.push_back(&d);
  for (const Family& f : t.families)
    for (const D& d : f.params)
      out.push_back(&d);
  return out;
}

const ParamDescriptor* findDescriptor(Variant variant, const std::string& key) {
  for (const ParamDescriptor* d : descriptorsFor(variant))
    if (d->hasKey() && d->key() == key) return d;
  return nullptr;
}

const ParamDescriptor* findElement(Variant variant, std::string_view element) {
  for (const ParamDescriptor* d : descriptorsFor(variant))
    if (element == d->element) return d;
  return nullptr;
}

long long bankDefault(const ParamDescriptor& d) {
  return d.bankDef ? *d.bankDef : std::strtoll(d.def, nullptr, 10);
}

long long descriptionDefault(const ParamDescriptor& d) {
  return d.descriptionDef ? *d.descriptionDef : std::strtoll(d.def, nullptr, 10);
}

int stationNameMaxLength(Variant variant) { return vset::kShortStationName.has(variant) ? 15 : 31; }

int privacyMaxLength(Variant variant, const ParGenValues& values) {
  const bool longer = vset::kLongPrivacy.has(variant);
  const bool hex = vset::kSnmpAgent.has(variant) &&
                   values.index("SNMP_VER3_PRIVACY_MODE") == item::kAes &&
                   values.flag("SNMP_VER3_PRIVACY_HEX");
  if (hex) return longer ? 32 : 30;
  return longer ? 16 : 15;
}

} // namespace tess
