/*
 * Works out which bytes or bits of the device's data arrays a table row or a ParGen.xml setting
 * stands for. The functions keep no state and do not call one another; row fields or variant sets
 * pick the rule. Running sums over rows are left to the caller, and readsTrapTable takes the
 * mapping mode that snmpMapType works out.
 */
#include "compiler/array_positions.h"

#include "tables/pgn_rows.h"

#include <algorithm>

#include "shell/text_util.h"
#include "shell/variant_sets.h"

namespace tess {

PgnGroupBytes pgnReceiveBytes(const RowReader& r, bool j1939) {
  // FP counts as transport only outside J1939.
  const bool transport = j1939 ? r.flag("TP") : (r.flag("TP") || r.flag("FP"));
  PgnGroupBytes g;
  g.count = kPgnFrameBytes;
  if (pgnCountSource(PgnDirection::Receive, transport, r.isNumber("TP_Start"),
                     r.isNumber("TP_NByte")) == PgnCountSource::ByteCount) {
    g.start = r.fieldOr("TP_Start", 0, 16);
    g.count = r.fieldOr("TP_NByte", 0, 16);
  }
  return g;
}

std::uint32_t pgnTransmitBytes(const RowReader& r) {
  return pgnCountSource(PgnDirection::Transmit, false, false, r.isNumber("TP_NByte")) ==
                 PgnCountSource::ByteCount
             ? r.field("TP_NByte", 16)
             : kPgnFrameBytes;
}

// 3 gives 2 addresses; 0 and negative values give 1.
int sdoAddressCount(long long nByte) { return nByte >= 4 ? 4 : nByte >= 2 ? 2 : 1; }

std::vector<std::pair<std::size_t, long long>>
deviceNetMappedBytes(const std::vector<std::string>& offsets, long long byteCount) {
  std::vector<std::pair<std::size_t, long long>> mapped;
  for (std::size_t k = 0; k < offsets.size() && static_cast<long long>(k) < byteCount; ++k) {
    // Skipped entries still use up their index: "5", "None", "9" with byteCount 3 gives (0, 5) and
    // (2, 9).
    const long long offset = toIntDef(offsets[k], -1);
    if (offset >= 0) mapped.emplace_back(k, offset);
  }
  return mapped;
}

long long trapBitCount(bool isInt, long long numBits) { return isInt ? numBits : numBits * 8; }

int snmpMapType(Variant variant, const ParGenFile& parGen) {
  if (!parGen.exists) return 0;
  if (vset::kChoosesMapType.has(variant))
    return static_cast<int>(parGen.integer("SNMP_MapType", 0));
  return vset::kDynamicMapOnly.has(variant) ? 1 : 0;
}

bool readsTrapTable(Variant variant, int mapType, const ParGenFile& parGen) {
  if (vset::kTrapsAlways.has(variant)) return true;
  if (vset::kMapType.has(variant)) return mapType == 1;
  // Compared without regard to case or surrounding blanks; a missing setting means false.
  if (vset::kReadsSnmpMap.has(variant))
    return toUpper(trim(parGen.text("SNMP_MAP").value_or(""))) == "VARIABLE";
  return false;
}

std::uint16_t mbusDataAreaSize(Variant variant, const ParGenFile& parGen) {
  if (variant == 21) return 1024;
  const long long out = parGen.integer("PROFINET_NB_OUT", 1439);
  // 0 becomes 1 and 2000 becomes 1439, so the cast loses nothing.
  return static_cast<std::uint16_t>(std::clamp<long long>(out, 1, 1439));
}

} // namespace tess
