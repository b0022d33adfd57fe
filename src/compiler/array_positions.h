#pragma once
// Where a table row's data lie in the gateway's data arrays, as the device tables encode it. The
// table builders and the data-array map both call these, so the map shows what the device does.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compiler/table_support.h"
#include "params/par_gen_file.h"
#include "shell/variant_registry.h"

namespace tess {

// A received parameter group: the bytes taken from the group (first byte, count). The group's
// place in the input array is the running sum of the counts of the rows before it.
struct PgnGroupBytes {
  std::uint32_t start = 0;
  std::uint32_t count = 8;
};
PgnGroupBytes pgnReceiveBytes(const RowReader& row, bool j1939);
// A transmitted group: its length, laid at the running sum of the rows before it.
std::uint32_t pgnTransmitBytes(const RowReader& row);

// Address words an SDO entry uses: 1, 2, or 4 (N Byte 4 brings the third and fourth together).
int sdoAddressCount(long long nByte);

// The mapped bytes of one DeviceNet node's offset list: (byte of the node, array position) for
// the first byteCount entries that hold a number ("None" and the like are skipped).
std::vector<std::pair<std::size_t, long long>>
deviceNetMappedBytes(const std::vector<std::string>& offsets, long long byteCount);

// Bits an SNMP object takes from its position: NumBits bits for an integer, NumBits bytes for a
// string.
long long trapBitCount(bool isInt, long long numBits);

// The SNMP mapping mode a compile follows: SNMP_MapType in 16 to 19, 1 in 30 and 1018, 0 elsewhere
// and without ParGen.xml.
int snmpMapType(Variant variant, const ParGenFile& parGen);
// The product sends traps from (and takes SNMP sets into) its data array by SNMP_Trap.xml.
bool readsTrapTable(Variant variant, int mapType, const ParGenFile& parGen);

// The meter network's data area: 1024 in the M-Bus / SNMP product, else PROFINET_NB_OUT
// (default 1439) held to 1..1439.
std::uint16_t mbusDataAreaSize(Variant variant, const ParGenFile& parGen);

} // namespace tess
