#pragma once
// The drop-down lists of the general parameters: their items in order (index 0 first).

#include <string>
#include <vector>

#include "shell/language.h"

namespace tess {

enum class ParamList {
  None,
  CanBaud,     // 10K .. 1000K (ten items)
  CanopenBaud, // J1939, NMEA 2000 and CANopen: 10K .. 1000K without 62.5K
  DnetBaud,
  ProfibusBaud,
  ModbusMasterBaud,
  ModbusSlaveBaud,
  SerialBaud,
  MBusBaud,
  Parity,     // NONE, ODD, EVEN
  MBusParity, // NONE, EVEN, ODD
  SerialInterface,
  StopBits,
  DataBits,
  EnableMode,
  SnmpVersion,
  SecurityLevel,
  AuthorityMode,
  PrivacyMode,
  SnmpMap,
  SnmpMapType,
  AuxIntDim,
  DmxDirection,
};

// The items as shown; entries of the language table where it holds them.
std::vector<std::string> listItems(ParamList list, const LanguageTable& lang);
// The items in the built-in language (what "shown" elements store).
std::vector<std::string> listItems(ParamList list);
int listSize(ParamList list);

// Index values of the lists that rules refer to.
namespace item {
inline constexpr int kRs232 = 0;
inline constexpr int kParityNone = 0;
inline constexpr int kTwoStopBits = 1;
inline constexpr int kSevenBits = 1;
inline constexpr int kVersion3 = 2;
inline constexpr int kNoAuthNoPriv = 0;
inline constexpr int kAuthNoPriv = 1;
inline constexpr int kAuthPriv = 2;
inline constexpr int kAes = 1;
inline constexpr int kDynamicMap = 1;
inline constexpr int kDmxIn = 0;
inline constexpr int kDmxOut = 1;
} // namespace item

} // namespace tess
