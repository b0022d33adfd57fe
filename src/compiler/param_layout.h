#pragma once
// Parameter records as data: each row says which bytes of which record take which ParGen.xml key
// under which rule. The same rows drive the readers, the explanation and the tests.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compiler/byte_block.h"
#include "compiler/field_note.h"
#include "params/par_gen_file.h"

namespace tess {

enum class ParamRecord : std::uint8_t { Main, K64, Profibus, Ethernet };

constexpr std::size_t kMainRecordSize = 844;
constexpr std::size_t kParamRecordSize = 2044; // K64, PROFIBUS, Ethernet
constexpr std::size_t kParamBlockSize = 2048;
constexpr std::size_t kMainGapAt = 712;
constexpr std::size_t kMainGapSize = 1200;

enum class RateTable : std::uint8_t { Can, CanOpen, DeviceNet, ModbusMaster, ModbusSlave, Serial };

enum class Rule : std::uint8_t {
  Const,    // value
  OrConst,  // field |= value
  Int,      // key as integer, default value
  IntTimes, // key × arg, default value
  Bit,      // field |= 1 << arg when key is "1"
  ClearBit, // field &= ~(1 << arg) when key is "1"
  TextIs,   // arg when the key's text is exactly `text`, else value
  BitRate,  // code of table arg (RateTable) to bit/s, default code value
  PlusOne,  // key + 1 (default value) when switch key2 is "1", else 0
  IfSwitch, // key (default value) when switch key2 is "1", else arg
  StopBits, // key (default value); 1 is stored as 2
  CanPort,  // key (default value); 34962, 34963, 34964 and 10000 become 2000
  Ip,       // keys key+"IP1".."IP4", one byte each, defaults from text
  Mask,     // keys key+"SM1".."SM4", defaults 255.255.255.0
  Gateway,  // keys key+"GAT1".."GAT4" (192.168.0.1), 255.255.255.255 unless key+"EN_GAT" is "1"
  Text,     // key's characters, one byte each, default text
  CopyMain, // `width` bytes of the main record from offset arg
  Special,  // a named rule of its own (arg: SpecialRule)
};

enum class SpecialRule : int { SnmpAgent, DmxSizes };

struct FieldSpec {
  ParamRecord rec;
  std::uint16_t offset;
  std::uint8_t width;
  Rule rule;
  const char* key = nullptr;
  long long value = 0;
  int arg = 0;
  const char* key2 = nullptr;
  const char* text = nullptr;
};

// The records one compile fills, with optional notes per record.
struct ParamRecords {
  Bytes main = Bytes(kMainRecordSize, 0);
  Bytes k64 = Bytes(kParamRecordSize, 0);
  Bytes profibus = Bytes(kParamRecordSize, 0);
  Bytes ethernet = Bytes(kParamRecordSize, 0);
  FieldNotes mainNotes, k64Notes, profibusNotes, ethernetNotes;
  bool trace = false;

  Bytes& bytes(ParamRecord r);
  const Bytes& bytes(ParamRecord r) const;
  FieldNotes& notes(ParamRecord r);
  // Reset values of every record (the parts that are not zero).
  void reset();
  // Writes value and, when tracing, names its source.
  void put(ParamRecord r, std::size_t offset, int width, std::uint64_t value,
           const std::string& source, bool merge = false);
  void putText(ParamRecord r, std::size_t offset, std::size_t width, std::string_view text,
               const std::string& source, bool secret = false);
  void putBytes(ParamRecord r, std::size_t offset, std::span<const std::uint8_t> bytes,
                const std::string& source, bool secret);
};

// Applies rows in order. Rows whose rule reads ParGen.xml need the file.
void applyFields(std::span<const FieldSpec> fields, const ParGenFile& parGen,
                 ParamRecords& records);

// The inverse of applyFields: the ParGen.xml elements that make the records' bytes, from the same
// rows. An element several rows read is set by the first. Where a rule stores two values alike
// (stop bits 1 and 2, a port replaced by 2000) the stored one comes back and `alike` names the
// element; a value no element makes (a field that is not a multiple of its factor) is left out.
// `asDefault` receives the elements whose stored value is what the rule writes when the element is
// missing: a file without them makes the same bytes.
void readFields(std::span<const FieldSpec> fields, const ParamRecords& records, ParGenFile& out,
                std::vector<std::string>* alike, std::vector<std::string>* asDefault = nullptr);

std::uint32_t bitRate(RateTable table, long long code);
// The stored form of a switch: exactly "1" is on.
bool isOn(const ParGenFile& parGen, const char* key);

// Builders for the layout tables.
constexpr FieldSpec cnst(ParamRecord r, int off, int w, long long v) {
  return {r, static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(w), Rule::Const, nullptr,
          v};
}
constexpr FieldSpec orBits(ParamRecord r, int off, int w, long long v) {
  return {r, static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(w), Rule::OrConst, nullptr,
          v};
}
constexpr FieldSpec num(ParamRecord r, int off, int w, const char* key, long long def) {
  return {r, static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(w), Rule::Int, key, def};
}
// The default of a row reading a parameter is the parameter record's bank default: the reader
// of each variant fills it in (paramReader), so a layout never holds a second copy of it.
inline constexpr long long kFromRecord = INT64_MIN;
constexpr FieldSpec num(ParamRecord r, int off, int w, const char* key) {
  return num(r, off, w, key, kFromRecord);
}
constexpr FieldSpec numTimes(ParamRecord r, int off, int w, const char* key, long long def,
                             int factor) {
  return {r,
          static_cast<std::uint16_t>(off),
          static_cast<std::uint8_t>(w),
          Rule::IntTimes,
          key,
          def,
          factor};
}
constexpr FieldSpec bit(ParamRecord r, int off, int w, int bitNo, const char* key) {
  return {r,    static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(w), Rule::Bit, key, 0,
          bitNo};
}
constexpr FieldSpec clearBit(ParamRecord r, int off, int w, int bitNo, const char* key) {
  return {
      r,    static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(w), Rule::ClearBit, key, 0,
      bitNo};
}
constexpr FieldSpec textIs(ParamRecord r, int off, int w, const char* key, const char* text,
                           int ifEqual, long long otherwise) {
  return {r,
          static_cast<std::uint16_t>(off),
          static_cast<std::uint8_t>(w),
          Rule::TextIs,
          key,
          otherwise,
          ifEqual,
          nullptr,
          text};
}
constexpr FieldSpec rate(ParamRecord r, int off, const char* key, RateTable t, int defCode) {
  return {r, static_cast<std::uint16_t>(off), 4, Rule::BitRate, key, defCode, static_cast<int>(t)};
}
constexpr FieldSpec plusOne(ParamRecord r, int off, int w, const char* key, const char* switchKey) {
  return {r,
          static_cast<std::uint16_t>(off),
          static_cast<std::uint8_t>(w),
          Rule::PlusOne,
          key,
          0,
          0,
          switchKey};
}
constexpr FieldSpec ifSwitch(ParamRecord r, int off, int w, const char* key, long long def,
                             const char* switchKey, int otherwise) {
  return {r,
          static_cast<std::uint16_t>(off),
          static_cast<std::uint8_t>(w),
          Rule::IfSwitch,
          key,
          def,
          otherwise,
          switchKey};
}
constexpr FieldSpec stopBits(ParamRecord r, int off, int w, const char* key) {
  return {r, static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(w), Rule::StopBits, key, 0};
}
constexpr FieldSpec canPort(ParamRecord r, int off, const char* key, long long def) {
  return {r, static_cast<std::uint16_t>(off), 2, Rule::CanPort, key, def};
}
constexpr FieldSpec ipAddress(ParamRecord r, int off, const char* prefix, const char* def) {
  return {r, static_cast<std::uint16_t>(off), 4, Rule::Ip, prefix, 0, 0, nullptr, def};
}
constexpr FieldSpec ipMask(ParamRecord r, int off, const char* prefix) {
  return {r, static_cast<std::uint16_t>(off), 4, Rule::Mask, prefix};
}
constexpr FieldSpec ipGateway(ParamRecord r, int off, const char* prefix) {
  return {r, static_cast<std::uint16_t>(off), 4, Rule::Gateway, prefix};
}
constexpr FieldSpec text(ParamRecord r, int off, int w, const char* key, const char* def) {
  return {r,
          static_cast<std::uint16_t>(off),
          static_cast<std::uint8_t>(w),
          Rule::Text,
          key,
          0,
          0,
          nullptr,
          def};
}
constexpr FieldSpec copyMain(ParamRecord r, int off, int w, int mainOffset) {
  return {r,
          static_cast<std::uint16_t>(off),
          static_cast<std::uint8_t>(w),
          Rule::CopyMain,
          nullptr,
          0,
          mainOffset};
}
constexpr FieldSpec special(SpecialRule rule) {
  return {ParamRecord::Main, 0, 0, Rule::Special, nullptr, 0, static_cast<int>(rule)};
}

} // namespace tess
