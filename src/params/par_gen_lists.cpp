/*
 * Answers for the items and the length of a drop-down list from one static table. Both listItems
 * overloads and listSize look the list up through find, so a list without a table row, such as
 * None, comes out empty with size 0. An item's position is its index in the parameter values,
 * which makes the order within a row binding.
 */
#include "params/par_gen_lists.h"

namespace tess {
namespace {

// The items give the count and the built-in texts even when firstEntry is set, so such a list
// needs as many consecutive language entries as it has items.
struct ListDef {
  ParamList list;
  std::vector<const char*> items;
  int firstEntry; // language entry of the first item, or -1 when the items are fixed texts
};

const std::vector<ListDef>& lists() {
  // Moving an item changes what a stored index means, and the item constants in the header with
  // it. Similar lists differ here: index 1 is ODD in Parity but EVEN in MBusParity.
  static const std::vector<ListDef> kLists = {
      {ParamList::CanBaud,
       {"10K", "20K", "50K", "62.5K", "100K", "125K", "250K", "500K", "800K", "1000K"},
       -1},
      {ParamList::CanopenBaud,
       {"10K", "20K", "50K", "100K", "125K", "250K", "500K", "800K", "1000K"},
       -1},
      {ParamList::DnetBaud, {"125K", "250K", "500K"}, -1},
      {ParamList::ProfibusBaud, {"Auto Baudrate"}, -1},
      {ParamList::ModbusMasterBaud,
       {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400", "500000",
        "625000"},
       -1},
      {ParamList::ModbusSlaveBaud,
       {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800"},
       -1},
      {ParamList::SerialBaud,
       {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"},
       -1},
      {ParamList::MBusBaud, {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"}, -1},
      {ParamList::Parity, {"NONE", "ODD", "EVEN"}, -1},
      {ParamList::MBusParity, {"NONE", "EVEN", "ODD"}, -1},
      {ParamList::SerialInterface, {"RS232", "RS485"}, -1},
      {ParamList::StopBits, {"1 Stop Bit", "2 Stop Bits"}, -1},
      {ParamList::DataBits, {"8 bits", "7 Bits"}, -1},
      {ParamList::EnableMode, {"0=Enable, 1=Disable", "0=Disable, 1=Enable"}, -1},
      {ParamList::SnmpVersion, {"1", "2", "3"}, 981},
      {ParamList::SecurityLevel, {"NoAuth NoPriv", "Auth NoPriv", "Auth Priv"}, -1},
      {ParamList::AuthorityMode, {"MD5", "SHA"}, -1},
      {ParamList::PrivacyMode, {"DES", "AES"}, -1},
      {ParamList::SnmpMap, {"Fixed", "Variable"}, -1},
      {ParamList::SnmpMapType, {"Fixed Map", "Dynamic Map (Recommended)"}, -1},
      {ParamList::AuxIntDim, {"2 Bytes", "4 Bytes", "8 Bytes"}, 901},
      {ParamList::DmxDirection, {"IN", "OUT"}, -1},
  };
  return kLists;
}

const ListDef* find(ParamList list) {
  for (const ListDef& d : lists())
    if (d.list == list) return &d;
  return nullptr;
}

} // namespace

std::vector<std::string> listItems(ParamList list, const LanguageTable& lang) {
  const ListDef* d = find(list);
  if (!d) return {};
  std::vector<std::string> out;
  // Entries run on from firstEntry: the third AuxIntDim item, i = 2, reads entry 901 + 2 = 903.
  for (size_t i = 0; i < d->items.size(); ++i)
    out.push_back(d->firstEntry >= 0 ? lang[d->firstEntry + static_cast<int>(i)] : d->items[i]);
  return out;
}

// Does not depend on the language in use, so the texts matched and written in ParGen.xml stay the
// same for all users.
std::vector<std::string> listItems(ParamList list) {
  const ListDef* d = find(list);
  if (!d) return {};
  return {d->items.begin(), d->items.end()};
}

int listSize(ParamList list) {
  const ListDef* d = find(list);
  return d ? static_cast<int>(d->items.size()) : 0;
}

} // namespace tess
