// Records the scan engine fills: one per meter found and one per decoded data record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess::mbus {

using Bytes = std::vector<std::uint8_t>;

// Type index of a record whose VIF has no entry in the type list.
inline constexpr int kNoTypeIndex = -1;

struct TVariable_MBus {
  std::uint32_t dato_A = 0; // raw value, low 32 bits (little-endian bytes)
  std::uint32_t dato_B = 0; // raw value, high 32 bits
  int dimension = 0;        // DIF data-field code 0..15
  int function_fild = 0;    // DIF function field 0..3
  std::uint64_t storage_number = 0;
  std::uint32_t tarif = 0;
  std::uint32_t device = 0;     // subunit
  int type_data = kNoTypeIndex; // type index of the network model
  int Type_Data_Vife = 0;       // VIFE list index of the network model
  bool errata = false;          // record not decodable
  std::string_view sterror;     // its text (static)
  int nbyte = 0;                // data bytes
  std::string_view descdim;     // data-field text (static)
  int numdife = 0;
  int numvife = 0;
  std::uint8_t vifvalue = 0; // the VIF byte
  std::uint8_t PrinVIFE = 0; // first VIFE (0 when none)
  std::uint8_t dif = 0;
  std::string DIFE_List;      // "$xx " per DIFE
  std::string VIFE_List;      // "$xx " per VIFE
  std::string Data_Hex;       // data bytes as hex text, telegram order
  Bytes raw;                  // data bytes, telegram order
  std::string VIF_ASCII;      // plain-text unit
  std::string Description;    // quantity text with VIFE meanings
  std::string Desc_Type_Data; // quantity text of the VIF alone
  std::string datagiorno;     // date text of time-point records
  std::string tempo;          // time text of time-point records
  std::string ValueStr;       // scaled value as text
  // Fixed texts of the code tables: views of static storage, valid for the program's life.
  std::string_view FunctionFieldStr;
  std::string_view DataFieldStr;
  bool Is_BCD = false;
  bool Enable = true;
  bool hasNumber = false; // numericValue holds the scaled number
  double numericValue = 0.0;
};

struct TSlave_MBus {
  std::uint8_t Primary_Addresss = 0;
  std::string Secondary_Addresss; // identification number as hex text
  std::uint16_t Manufacture = 0;
  std::uint8_t Version = 0;
  std::uint8_t Medium = 0;
  std::uint8_t Status = 0;
  std::string descManufacture;
  std::string descmedium;
  std::string description;
  bool Enable = true; // ticked in the result tree (or never shown)
  std::vector<TVariable_MBus> List_Var;
};

// What a telegram's CI field makes of it, and so which header fields it carries.
enum class TelegramKind : std::uint8_t {
  NotAFrame,        // failed the long-frame checks: nothing in it was read
  LongHeader,       // CI 0x72 (0x76: multi-byte fields most significant byte first)
  ShortHeader,      // CI 0x7A: access number, status, configuration
  NoHeader,         // CI 0x78: records right after the CI field
  FixedStructure,   // CI 0x73 / 0x77
  ApplicationError, // CI 0x70: an error code instead of data
  Unsupported,      // any other CI
};

// Header fields a kind of telegram carries; the others were never read.
inline bool hasLinkFields(TelegramKind k) { return k != TelegramKind::NotAFrame; }
inline bool hasIdentification(TelegramKind k) { // identification number and medium
  return k == TelegramKind::LongHeader || k == TelegramKind::FixedStructure;
}
inline bool hasManufacturer(TelegramKind k) { // manufacturer and version
  return k == TelegramKind::LongHeader;
}
inline bool hasAccessAndStatus(TelegramKind k) {
  return k == TelegramKind::LongHeader || k == TelegramKind::ShortHeader ||
         k == TelegramKind::FixedStructure;
}
inline bool hasSignature(TelegramKind k) {
  return k == TelegramKind::LongHeader || k == TelegramKind::ShortHeader;
}

// One decoded RSP_UD telegram.
struct DecodedTelegram {
  // A complete, checksummed long frame of a supported kind, every record decodable (manufacturer
  // data aside). False also for an unsupported CI or a record with errata.
  bool valid = false;
  std::string error; // why not valid; empty when valid
  TelegramKind kind = TelegramKind::NotAFrame;
  bool headerRead = false;   // the header its kind carries was complete and is read
  bool msbFirst = false;     // CI 0x76: multi-byte fields most significant byte first
  int applicationError = -1; // CI 0x70: the error code (0 when the telegram has none)
  std::string applicationErrorText;
  std::uint8_t address = 0;
  std::uint8_t ci = 0;
  std::uint32_t idNumber = 0; // the four identification bytes, little-endian
  std::string idText;         // as in Secondary_Addresss
  std::uint16_t manufacturer = 0;
  std::string manufacturerLetters;
  std::uint8_t version = 0;
  std::uint8_t medium = 0;
  std::string mediumText;
  std::uint8_t accessNumber = 0;
  std::uint8_t status = 0;
  std::uint16_t signature = 0;
  bool moreRecords = false; // a 0x1F record: the meter has a further telegram
  std::vector<TVariable_MBus> records;
};

} // namespace tess::mbus
