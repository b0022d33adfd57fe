// Telegrams built by hand from the application-layer layouts: variable-length binary numbers,
// the date and time types with their flag bits and special codes, every kind of telegram by its
// CI field, and when a telegram is valid. Expected texts worked out by hand.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "mbus/mbus_decoder.h"
#include "mbus/telegram_report.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

using test::buildFrame;
using test::buildTelegram;

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// n data bytes 01 02 03 ...
Bytes counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<std::uint8_t>(i + 1);
  return b;
}

Bytes withBadChecksum(Bytes f) {
  f[f.size() - 2] ^= 0x55;
  return f;
}

const char* const kType = "Errore tipo di dati non analizzabili";
const char* const kNot = "Non analizabile";
const char* const kTimeInvalid = "Date and time marked invalid by the meter";
const char* const kNoDate = "No date (fields out of range)";
const std::string kLongHeaderLine =
    "Primary Address = 1 - CI = $72 - Secondary Address = 12345678 - "
    "Manufacturer = ABB(1090) - Version = 1 - Type = Water - "
    "Access Number = 42 - Status = $00";

struct TelegramCase {
  const char* name;
  Bytes frame;
  bool valid;
  std::string error;  // the telegram's
  std::string header; // first line of the text form
  std::size_t records;
  std::string value = "";         // of the first record
  std::string dataFieldText = ""; // of the first record; empty: not checked
  const char* recordError = "";   // of the first record
};

// Header lines with " - Invalid telegram: ..." appended.
std::string invalid(const std::string& header, const std::string& error) {
  return (header.empty() ? "" : header + " - ") + "Invalid telegram: " + error;
}

const TelegramCase kCases[] = {
    // ---- variable length: LVAR 0xF0..0xF6 are binary numbers of 16 to 64 bytes ----
    {"LvarF0Is16ByteBinaryAndTheNextRecordFollowsIt",
     buildTelegram(join({{0x0D, 0x13, 0xF0}, counting(16), {0x01, 0x13, 0x05}})),
     true,
     "",
     kLongHeaderLine,
     2,
     "raw 16 bytes, too wide for a number: 0102030405060708090A0B0C0D0E0F10",
     "Variable Length - Binary Number with 16 Bytes"},
    {"LvarF4Is32ByteBinary",
     buildTelegram(join({{0x0D, 0x13, 0xF4}, Bytes(32, 0xAB)})),
     true,
     "",
     kLongHeaderLine,
     1,
     "raw 32 bytes, too wide for a number: " + [] {
       std::string s;
       for (int i = 0; i < 32; ++i)
         s += "AB";
       return s;
     }(),
     "Variable Length - Binary Number with 32 Bytes"},
    {"LvarF5Is48ByteBinary",
     buildTelegram(join({{0x0D, 0x13, 0xF5}, Bytes(48, 0x00), {0x01, 0x13, 0x05}})),
     true,
     "",
     kLongHeaderLine,
     2,
     "raw 48 bytes, too wide for a number: " + std::string(96, '0'),
     "Variable Length - Binary Number with 48 Bytes"},
    {"LvarF6Is64ByteBinary",
     buildTelegram(join({{0x0D, 0x13, 0xF6}, Bytes(64, 0x00)})),
     true,
     "",
     kLongHeaderLine,
     1,
     "raw 64 bytes, too wide for a number: " + std::string(128, '0'),
     "Variable Length - Binary Number with 64 Bytes"},
    {"LvarF0ShorterThan16BytesIsTruncated",
     buildTelegram(join({{0x0D, 0x13, 0xF0}, counting(4)})),
     false,
     std::string("record 1: ") + kNot,
     invalid(kLongHeaderLine, std::string("record 1: ") + kNot),
     1,
     "",
     "Variable Length - Binary Number with 16 Bytes",
     kNot},
    {"LvarF7IsReserved",
     buildTelegram({0x0D, 0x13, 0xF7, 0x00}),
     false,
     std::string("record 1: ") + kType,
     invalid(kLongHeaderLine, std::string("record 1: ") + kType),
     1,
     "",
     "Variable Length - Reserved",
     kType},

    // ---- type G date (VIF 0x6C) ----
    {"DateGYear96IsIn1996",
     buildTelegram({0x02, 0x6C, 0x0E, 0xC3}),
     true,
     "",
     kLongHeaderLine,
     1,
     "14/03/1996"},
    {"DateGEveryDayMonthAndYear",
     buildTelegram({0x02, 0x6C, 0xE0, 0xFF}),
     true,
     "",
     kLongHeaderLine,
     1,
     "every day/every month/every year"},
    {"DateGMonthOutOfRangeShowsNoDate",
     buildTelegram({0x02, 0x6C, 0x0E, 0x3D}),
     true,
     "",
     kLongHeaderLine,
     1,
     kNoDate},
    {"DateGNeverSetShowsNoDate",
     buildTelegram({0x02, 0x6C, 0x00, 0x00}),
     true,
     "",
     kLongHeaderLine,
     1,
     kNoDate},

    // ---- type F date and time (VIF 0x6D, 4 bytes) ----
    {"DateTimeFYear96WithoutCenturyIs1996",
     buildTelegram({0x04, 0x6D, 0x1E, 0x0D, 0x0E, 0xC3}),
     true,
     "",
     kLongHeaderLine,
     1,
     "14/03/1996 13:30"},
    {"DateTimeFCenturyBitsGive2096",
     buildTelegram({0x04, 0x6D, 0x1E, 0x2D, 0x0E, 0xC3}),
     true,
     "",
     kLongHeaderLine,
     1,
     "14/03/2096 13:30"},
    {"DateTimeFCenturyBitsGive2005",
     buildTelegram({0x04, 0x6D, 0x1E, 0x2D, 0xAE, 0x03}),
     true,
     "",
     kLongHeaderLine,
     1,
     "14/03/2005 13:30"},
    {"DateTimeFSummerTime",
     buildTelegram({0x04, 0x6D, 0x1E, 0x8D, 0x0E, 0x33}),
     true,
     "",
     kLongHeaderLine,
     1,
     "14/03/2024 13:30 (summer time)"},
    {"DateTimeFTimeInvalidBit",
     buildTelegram({0x04, 0x6D, 0x9E, 0x0D, 0x0E, 0x33}),
     false,
     std::string("record 1: ") + kTimeInvalid,
     invalid(kLongHeaderLine, std::string("record 1: ") + kTimeInvalid),
     1,
     "Invalid date and time",
     "32 Bit Integer",
     kTimeInvalid},
    {"DateTimeFEveryYearHourAndMinute",
     buildTelegram({0x04, 0x6D, 0x3F, 0x1F, 0xEE, 0xF3}),
     true,
     "",
     kLongHeaderLine,
     1,
     "14/03/every year every hour:every minute"},

    // ---- type J time (3 bytes) ----
    {"TimeJEverySecond",
     buildTelegram({0x03, 0x6D, 0x3F, 0x1E, 0x0D}),
     true,
     "",
     kLongHeaderLine,
     1,
     "13:30:every second"},
    {"TimeJHourOutOfRangeShowsNoTime",
     buildTelegram({0x03, 0x6D, 0x2D, 0x1E, 0x19}),
     true,
     "",
     kLongHeaderLine,
     1,
     kNoDate},

    // ---- type I date and time (6 bytes) ----
    {"DateTimeISummerTime",
     buildTelegram({0x06, 0x6D, 0x2D, 0x5E, 0x8D, 0x0E, 0x33, 0x0B}),
     true,
     "",
     kLongHeaderLine,
     1,
     "Thursday 14/03/2024 13:30:45 (summer time)"},
    {"DateTimeITimeInvalidBit",
     buildTelegram({0x06, 0x6D, 0x2D, 0x9E, 0x8D, 0x0E, 0x33, 0x0B}),
     false,
     std::string("record 1: ") + kTimeInvalid,
     invalid(kLongHeaderLine, std::string("record 1: ") + kTimeInvalid),
     1,
     "Invalid date and time",
     "48 Bit Integer",
     kTimeInvalid},
    {"DateTimeIYear96NoWeekday",
     buildTelegram({0x06, 0x6D, 0x2D, 0x1E, 0x0D, 0x0E, 0xC3, 0x0B}),
     true,
     "",
     kLongHeaderLine,
     1,
     "14/03/1996 13:30:45"},

    // ---- telegram kinds by CI field ----
    {"LongHeaderWithoutRecords",
     buildTelegram({}),
     true,
     "",
     kLongHeaderLine,
     0},
    {"LongHeaderMostSignificantByteFirst",
     buildFrame(0x76,
                {0x12, 0x34, 0x56, 0x78, 0x04, 0x42, 0x01, 0x07, 0x2A, 0x00, 0x00, 0x00, 0x04,
                 0x13, 0x00, 0x01, 0xE2, 0x40, 0x02, 0x6C, 0x33, 0x0E}),
     true,
     "",
     "Primary Address = 1 - CI = $76 - Secondary Address = 12345678 - Manufacturer = ABB(1090) - "
     "Version = 1 - Type = Water - Access Number = 42 - Status = $00",
     2,
     "123.456",
     "32 Bit Integer"},
    {"LongHeaderTooShort",
     buildFrame(0x72, {0x78, 0x56, 0x34, 0x12, 0x42, 0x04, 0x01, 0x07, 0x2A, 0x00}),
     false,
     "wrong length: too short for the 12-byte data header",
     invalid("Primary Address = 1 - CI = $72",
             "wrong length: too short for the 12-byte data header"),
     0},
    {"ShortHeader",
     buildFrame(0x7A, {0x2A, 0x10, 0x00, 0x00, 0x01, 0x13, 0x05}),
     true,
     "",
     "Primary Address = 1 - CI = $7A - Access Number = 42 - Status = $10",
     1,
     "0.005",
     "8 Bit Integer"},
    {"NoHeader",
     buildFrame(0x78, {0x01, 0x13, 0x05}),
     true,
     "",
     "Primary Address = 1 - CI = $78",
     1,
     "0.005"},
    {"ApplicationErrorWithItsCode",
     buildFrame(0x70, {0x01}),
     true,
     "",
     "Primary Address = 1 - CI = $70 - Application Error = $01 Unimplemented CI-Field",
     0},
    {"ApplicationErrorWithoutCodeIsUnspecified",
     buildFrame(0x70, {}),
     true,
     "",
     "Primary Address = 1 - CI = $70 - Application Error = $00 Unspecified error",
     0},
    {"FixedStructure",
     buildFrame(0x73, {0x78, 0x56, 0x34, 0x12, 0x2A, 0x00, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00,
                       0x01, 0x00, 0x00, 0x00}),
     true,
     "",
     "Primary Address = 1 - CI = $73 - Secondary Address = 12345678 - Type = Other - "
     "Access Number = 42 - Status = $00",
     2,
     "1234",
     "8 Digit BCD"},
    {"FixedStructureTooShort",
     buildFrame(0x73, {0x78, 0x56, 0x34, 0x12, 0x2A, 0x00, 0x00, 0x00}),
     false,
     "fixed data structure too short",
     invalid("Primary Address = 1 - CI = $73", "fixed data structure too short"),
     0},
    {"UnsupportedCi",
     buildFrame(0x51, {0x01, 0x13, 0x05}),
     false,
     "CI $51 not supported",
     invalid("Primary Address = 1 - CI = $51", "CI $51 not supported"),
     0},
    {"ChecksumErrorReadsNoField",
     withBadChecksum(buildTelegram({0x01, 0x13, 0x05})),
     false,
     "checksum error",
     invalid("", "checksum error"),
     0},
    {"LengthFieldNotMatchingTheBytes",
     [] {
       Bytes f = buildTelegram({0x01, 0x13, 0x05});
       f.insert(f.end() - 2, 0x00);
       return f;
     }(),
     false,
     "wrong length: the length field does not match the bytes received",
     invalid("", "wrong length: the length field does not match the bytes received"),
     0},
    {"ManufacturerDataKeepsTheTelegramValid",
     buildTelegram({0x01, 0x13, 0x05, 0x1F, 0x01, 0x02}),
     true,
     "",
     kLongHeaderLine + " - More records follow",
     2,
     "0.005"},
};

void PrintTo(const TelegramCase& c, std::ostream* os) { *os << c.name; }

class DecodeTelegramKind : public ::testing::TestWithParam<TelegramCase> {};

TEST_P(DecodeTelegramKind, ReadsWhatTheTelegramCarriesAndSaysWhetherItIsValid) {
  const TelegramCase& c = GetParam();
  const DecodedTelegram t = decodeTelegram(c.frame);
  EXPECT_EQ(t.valid, c.valid);
  EXPECT_EQ(t.error, c.error);
  const std::string text = telegramText(t);
  EXPECT_EQ(text.substr(0, text.find('\n')), c.header);
  ASSERT_EQ(t.records.size(), c.records);
  if (c.records == 0) return;
  const TVariable_MBus& v = t.records[0];
  EXPECT_EQ(v.ValueStr, c.value);
  if (!c.dataFieldText.empty()) {
    EXPECT_EQ(v.DataFieldStr, c.dataFieldText);
  }
  EXPECT_EQ(v.sterror, c.recordError);
  EXPECT_EQ(v.errata, *c.recordError != '\0');
}

INSTANTIATE_TEST_SUITE_P(Telegrams, DecodeTelegramKind, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

const Bytes& frameOf(std::string_view name) {
  for (const TelegramCase& c : kCases)
    if (c.name == name) return c.frame;
  throw std::logic_error("no case " + std::string(name));
}

TEST(DecodeTelegramKind, MostSignificantByteFirstAppliesToHeaderAndData) {
  const DecodedTelegram t = decodeTelegram(frameOf("LongHeaderMostSignificantByteFirst"));
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.idNumber, 0x12345678u);
  EXPECT_EQ(t.manufacturerLetters, "ABB");
  EXPECT_EQ(t.records[0].Data_Hex, "0001E240"); // as sent
  EXPECT_EQ(t.records[0].dato_A, 0x0001E240u);
  EXPECT_EQ(t.records[1].ValueStr, "14/03/2024");
}

TEST(DecodeTelegramKind, ApplicationErrorKeepsTheMetersFurtherBytes) {
  const DecodedTelegram t = decodeTelegram(buildFrame(0x70, {0x08, 0xAA, 0x55}));
  EXPECT_TRUE(t.valid);
  EXPECT_EQ(t.kind, TelegramKind::ApplicationError);
  EXPECT_EQ(t.applicationError, 8);
  EXPECT_EQ(t.applicationErrorText,
            "Application too busy for handling readout request (further bytes AA 55)");
}

TEST(DecodeTelegramKind, JsonGivesValidityFirstAndNullForFieldsNotCarried) {
  EXPECT_EQ(telegramJson(decodeTelegram(buildFrame(0x51, {}))),
            "{\"valid\": false, \"error\": \"CI $51 not supported\", \"address\": 1, \"ci\": 81, "
            "\"id\": null, \"manufacturer\": null, \"manufacturer_code\": null, \"version\": null, "
            "\"medium\": null, \"medium_text\": null, \"access_number\": null, \"status\": null, "
            "\"more_records\": false, \"records\": []}");
  EXPECT_EQ(telegramJson(decodeTelegram(buildFrame(0x70, {0x02}, 3))),
            "{\"valid\": true, \"error\": \"\", \"address\": 3, \"ci\": 112, \"id\": null, "
            "\"manufacturer\": null, \"manufacturer_code\": null, \"version\": null, "
            "\"medium\": null, \"medium_text\": null, \"access_number\": null, \"status\": null, "
            "\"more_records\": false, \"application_error\": 2, \"application_error_text\": "
            "\"Buffer too long, truncated\", \"records\": []}");
}

// Texts are checked and copied eight characters at a time, the last eight overlapping: an escape
// at either end of a word, in the overlap only, and texts of every length about a word.
TEST(DecodeTelegramKind, JsonEscapesTextsOfAnyLengthAtAnyPlace) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"a", R"("a")"},
      {"1234567", R"("1234567")"},
      {"12345678", R"("12345678")"},
      {"123456789", R"("123456789")"},
      {"1234567812345678", R"("1234567812345678")"},
      {"12345678123456789", R"("12345678123456789")"},
      {"\"", R"("\"")"},
      {"\\abcdef", R"("\\abcdef")"},
      {"abcdef\\", R"("abcdef\\")"},
      {"\"bcdefgh", R"("\"bcdefgh")"},
      {"abcdefg\"", R"("abcdefg\"")"},
      {"abcdefgh\"", R"("abcdefgh\"")"},   // only in the last, overlapping eight
      {"abcdefghi\n", R"("abcdefghi\n")"}, // the same
      {"abcdefgh\tjklmnopq", R"("abcdefgh\tjklmnopq")"},
      {"\r\n", R"("\r\n")"},
      {std::string_view("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x1F", R"("\u0001\u001F")"},
      {"0123456789ABCDE\x1F", R"("0123456789ABCDE\u001F")"},
      {" !#~\x7F", "\" !#~\x7F\""}, // space and DEL are plain
      {"\xC2\xB0"
       "C, \xC3\xA9t\xC3\xA9",
       "\"\xC2\xB0"
       "C, \xC3\xA9t\xC3\xA9\""}, // UTF-8 as it is
  };
  DecodedTelegram t = decodeTelegram(buildFrame(0x70, {0x02}));
  for (const Case& c : cases) {
    t.error = std::string(c.text);
    const std::string json = telegramJson(t);
    const std::string expected = "{\"valid\": true, \"error\": " + std::string(c.json) + ", ";
    EXPECT_EQ(json.substr(0, expected.size()), expected) << testing::PrintToString(c.text);
  }
}

} // namespace
} // namespace tess::mbus
