// Telegrams built by hand from the application-layer layouts; expected values worked out by hand.
#include <gtest/gtest.h>

#include <random>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "mbus/mbus_tables.h"
#include "support/test_support.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

using test::buildTelegram;

struct RecordCase {
  const char* name;
  Bytes records;
  int dataField;
  std::string value;
  std::string quantity;
  int typeIndex;
  int vifeIndex;
  std::string dataFieldText;
  const char* error = ""; // errata text, empty when decodable
};

const char* const kType = "Errore tipo di dati non analizzabili";
const char* const kNot = "Non analizabile";

const RecordCase kRecords[] = {
    {"Int8", {0x01, 0x13, 0x05}, 1, "0.005", "Volume m3", 2, 0, "8 Bit Integer"},
    {"Int16Negative",
     {0x02, 0x5B, 0xF6, 0xFF},
     2,
     "-10",
     "Flow Temperature \u00B0C",
     12,
     0,
     "16 Bit Integer"},
    {"Int24SignExtended",
     {0x03, 0x06, 0xFF, 0xFF, 0xFF},
     3,
     "-1000",
     "Energy Wh",
     0,
     0,
     "24 Bit Integer"},
    {"Int32", {0x04, 0x03, 0xE8, 0x03, 0x00, 0x00}, 4, "1000", "Energy Wh", 0, 0, "32 Bit Integer"},
    {"Real32", {0x05, 0x2B, 0x00, 0x00, 0xC0, 0x3F}, 5, "1.5", "Power W", 6, 0, "32 Bit Real"},
    {"Int48Negative",
     {0x06, 0x13, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80},
     6,
     "-140737488355.327",
     "Volume m3",
     2,
     0,
     "48 Bit Integer"},
    {"Int64",
     {0x07, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     7,
     "-1",
     "Energy Wh",
     0,
     0,
     "64 Bit Integer"},
    {"Bcd2", {0x09, 0x13, 0x42}, 9, "0.042", "Volume m3", 2, 0, "2 Digit BCD"},
    {"Bcd4", {0x0A, 0x13, 0x34, 0x12}, 10, "1.234", "Volume m3", 2, 0, "4 Digit BCD"},
    {"Bcd6", {0x0B, 0x13, 0x56, 0x34, 0x12}, 11, "123.456", "Volume m3", 2, 0, "6 Digit BCD"},
    {"Bcd8",
     {0x0C, 0x13, 0x78, 0x56, 0x34, 0x12},
     12,
     "12345.678",
     "Volume m3",
     2,
     0,
     "8 Digit BCD"},
    {"Bcd12",
     {0x0E, 0x13, 0x90, 0x78, 0x56, 0x34, 0x12, 0x00},
     14,
     "1234567.89",
     "Volume m3",
     2,
     0,
     "12 Digit BCD"},
    {"NegativeBcd4", {0x0A, 0x13, 0x34, 0xF2}, 10, "-0.234", "Volume m3", 2, 0, "4 Digit BCD"},
    {"NegativeBcd8",
     {0x0C, 0x13, 0x78, 0x56, 0x34, 0xF2},
     12,
     "-2345.678",
     "Volume m3",
     2,
     0,
     "8 Digit BCD"},
    {"BcdWithHexDigit", {0x0A, 0x13, 0x3A, 0x12}, 10, "", "Volume m3", 2, 0, "4 Digit BCD", kType},
    {"DateTypeG",
     {0x02, 0x6C, 0x0E, 0x33},
     2,
     "14/03/2024",
     "Time Point Date (Type G)",
     20,
     0,
     "16 Bit Integer"},
    {"DateTimeTypeF",
     {0x04, 0x6D, 0x1E, 0x0D, 0x0E, 0x33},
     4,
     "14/03/2024 13:30",
     "Time Point Date and Time (Type F)",
     20,
     0,
     "32 Bit Integer"},
    {"DateTimeTypeI",
     {0x06, 0x6D, 0x2D, 0x1E, 0x8D, 0x0E, 0x33, 0x0B},
     6,
     "Thursday 14/03/2024 13:30:45",
     "Time Point Date and Time (Type I)",
     20,
     0,
     "48 Bit Integer"},
    {"TimeTypeJ",
     {0x03, 0x6D, 0x2D, 0x1E, 0x0D},
     3,
     "13:30:45",
     "Time Point Time (Type J)",
     20,
     0,
     "24 Bit Integer"},
    {"LvarAscii",
     {0x0D, 0xFD, 0x0C, 0x03, 0x43, 0x42, 0x41},
     13,
     "ABC",
     "Model / Version",
     19,
     7,
     "Variable Length - ASCII String with 3characters"},
    {"LvarPositiveBcd",
     {0x0D, 0x13, 0xC2, 0x34, 0x12},
     13,
     "1.234",
     "Volume m3",
     2,
     0,
     "Variable Length - Positive BCD Number with 4 digits"},
    {"LvarNegativeBcd",
     {0x0D, 0x13, 0xD2, 0x34, 0x12},
     13,
     "-1.234",
     "Volume m3",
     2,
     0,
     "Variable Length - Negative BCD Number with 4 digits"},
    {"LvarBinary",
     {0x0D, 0x13, 0xE2, 0x34, 0x12},
     13,
     "4.66",
     "Volume m3",
     2,
     0,
     "Variable Length - Binary Number with 2 Bytes"},
    {"LvarF4IsA32ByteBinaryNumberNotAFloat",
     {0x0D, 0x2B, 0xF4, 0x00, 0x00, 0xC0, 0x3F},
     13,
     "",
     "Power W",
     6,
     0,
     "Variable Length - Binary Number with 32 Bytes",
     kNot},
    {"LvarReserved",
     {0x0D, 0x13, 0xFB, 0x00},
     13,
     "",
     "Volume m3",
     2,
     0,
     "Variable Length - Reserved",
     kType},
    {"ExtensionFB", {0x02, 0xFB, 0x00, 0x0A, 0x00}, 2, "1", "Energy MWh", 19, 51, "16 Bit Integer"},
    {"ExtensionFDVolts",
     {0x02, 0xFD, 0x48, 0xE6, 0x00},
     2,
     "23",
     "Electric Units Volts",
     19,
     38,
     "16 Bit Integer"},
    {"ExtensionFDAtPhase",
     {0x02, 0xFD, 0xC8, 0xFC, 0x01, 0xE6, 0x00},
     2,
     "23",
     "Electric Units Volts - At Phase L1",
     19,
     38,
     "16 Bit Integer"},
    {"AccessCodeUser",
     {0x04, 0xFD, 0x12, 0x01, 0x00, 0x00, 0x00},
     4,
     "1",
     "Access Code User",
     19,
     13,
     "32 Bit Integer"},
    {"CombinablePerHour",
     {0x04, 0x93, 0x22, 0x10, 0x27, 0x00, 0x00},
     4,
     "10",
     "Volume m3 - Per Hour",
     2,
     72,
     "32 Bit Integer"},
    {"ErrorCodeVife",
     {0x04, 0x93, 0x15, 0x00, 0x00, 0x00, 0x00},
     4,
     "0",
     "Volume m3 - No Data Available (undefined value)",
     2,
     121,
     "32 Bit Integer"},
    {"CorrectionFactor",
     {0x02, 0x93, 0x73, 0x10, 0x27},
     2,
     "0.01",
     "Volume m3 - Moltiplicative Correction Factor: 10^(-3)",
     2,
     103,
     "16 Bit Integer"},
    {"PlainTextUnit",
     {0x02, 0xFC, 0x03, 0x48, 0x52, 0x25, 0x74, 0x22, 0x15},
     2,
     "54.1",
     "%RH - Moltiplicative Correction Factor: 10^(-2)",
     21,
     103,
     "16 Bit Integer"},
    {"OnTimeHoursNotScaled",
     {0x04, 0x22, 0x30, 0x00, 0x00, 0x00},
     4,
     "48",
     "On Time Hours",
     4,
     0,
     "32 Bit Integer"},
    {"FabricationNo",
     {0x0C, 0x78, 0x78, 0x56, 0x34, 0x12},
     12,
     "12345678",
     "Fabrication No",
     23,
     0,
     "8 Digit BCD"},
    {"ReservedVif", {0x01, 0x6F, 0x05}, 1, "5", "Reserved", -1, 0, "8 Bit Integer"},
    {"MoreThanTenDifes",
     {0x84, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x03, 0x01, 0x00,
      0x00, 0x00},
     4,
     "1",
     "Energy Wh",
     0,
     0,
     "32 Bit Integer",
     kNot},
    {"TruncatedData", {0x04, 0x03, 0x01, 0x02}, 4, "", "Energy Wh", 0, 0, "32 Bit Integer", kNot},
    {"TruncatedDife", {0x84}, 4, "", "", -1, 0, "32 Bit Integer", kNot},
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class DecodeRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(DecodeRecord, GivesValueTextsAndIndexes) {
  const RecordCase& c = GetParam();
  const DecodedTelegram t = decodeTelegram(buildTelegram(c.records));
  // A record with errata makes its telegram invalid, and the telegram says which record.
  EXPECT_EQ(t.valid, *c.error == '\0') << t.error;
  EXPECT_EQ(t.error, *c.error ? std::string("record 1: ") + c.error : std::string());
  ASSERT_EQ(t.records.size(), 1u);
  const TVariable_MBus& v = t.records[0];
  EXPECT_EQ(v.dimension, c.dataField);
  EXPECT_EQ(v.Description, c.quantity);
  EXPECT_EQ(v.type_data, c.typeIndex);
  EXPECT_EQ(v.Type_Data_Vife, c.vifeIndex);
  EXPECT_EQ(v.DataFieldStr, c.dataFieldText);
  EXPECT_EQ(v.sterror, c.error);
  EXPECT_EQ(v.errata, *c.error != '\0');
  EXPECT_EQ(v.ValueStr, c.value);
}

INSTANTIATE_TEST_SUITE_P(Records, DecodeRecord, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decoder, ReadsTheFixedHeader) {
  const DecodedTelegram t = decodeTelegram(buildTelegram({0x01, 0x13, 0x05}, 0x21));
  ASSERT_TRUE(t.valid);
  EXPECT_EQ(t.address, 0x21);
  EXPECT_EQ(t.ci, 0x72);
  EXPECT_EQ(t.idText, "12345678");
  EXPECT_EQ(t.manufacturer, 0x0442);
  EXPECT_EQ(t.manufacturerLetters, "ABB");
  EXPECT_EQ(t.version, 1);
  EXPECT_EQ(t.mediumText, "Water");
  EXPECT_EQ(t.accessNumber, 42);
  EXPECT_FALSE(t.moreRecords);
  const TVariable_MBus& v = t.records[0];
  EXPECT_EQ(v.FunctionFieldStr, "Istantaneous value");
  EXPECT_EQ(v.Data_Hex, "05");
  EXPECT_EQ(v.dato_A, 5u);
  EXPECT_EQ(v.vifvalue, 0x13);
}

TEST(Decoder, DifeChainGivesStorageTariffAndSubunit) {
  // DIF C4: storage bit 1, 32-bit; DIFE D5: subunit 1, tariff 1, storage 5; DIFE 02: storage 2.
  const DecodedTelegram t =
      decodeTelegram(buildTelegram({0xC4, 0xD5, 0x02, 0x03, 0x01, 0x00, 0x00, 0x00}));
  ASSERT_EQ(t.records.size(), 1u);
  const TVariable_MBus& v = t.records[0];
  EXPECT_EQ(v.storage_number, 1u + (5u << 1) + (2u << 5));
  EXPECT_EQ(v.tarif, 1u);
  EXPECT_EQ(v.device, 1u);
  EXPECT_EQ(v.numdife, 2);
  EXPECT_EQ(v.DIFE_List, "$D5 $02 ");
}

TEST(Decoder, FunctionFieldTexts) {
  const struct {
    std::uint8_t dif;
    int function;
    const char* text;
  } cases[] = {{0x04, 0, "Istantaneous value"},
               {0x14, 1, "Maximum value"},
               {0x24, 2, "Minimum value"},
               {0x34, 3, "Value during error state"}};
  for (const auto& c : cases) {
    const DecodedTelegram t = decodeTelegram(buildTelegram({c.dif, 0x03, 0x01, 0, 0, 0}));
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.records[0].function_fild, c.function);
    EXPECT_EQ(t.records[0].FunctionFieldStr, c.text);
  }
}

TEST(Decoder, ManufacturerDataFillerAndMoreRecordsMark) {
  for (const std::uint8_t mark : {0x0F, 0x1F}) {
    const DecodedTelegram t = decodeTelegram(
        buildTelegram({0x2F, 0x04, 0x03, 0xE8, 0x03, 0x00, 0x00, 0x2F, 0x2F, mark, 0x01, 0x02}));
    ASSERT_EQ(t.records.size(), 2u);
    const TVariable_MBus& m = t.records[1];
    EXPECT_EQ(m.Description, "Manufacturer Specific Data");
    EXPECT_TRUE(m.errata);
    EXPECT_EQ(m.sterror, "Errore Frame dati costruttore non analizzabili");
    EXPECT_EQ(m.Data_Hex, "0102");
    EXPECT_EQ(t.moreRecords, mark == 0x1F);
  }
}

TEST(Decoder, RefusesFramesThatAreNotValidTelegrams) {
  Bytes good = buildTelegram({0x01, 0x13, 0x05});
  Bytes badSum = good;
  badSum[good.size() - 2] ^= 0xFF;
  Bytes cut(good.begin(), good.end() - 1);
  for (const Bytes& f : {badSum, cut, Bytes{0xE5}, Bytes{}}) {
    const DecodedTelegram t = decodeTelegram(f);
    EXPECT_FALSE(t.valid);
    EXPECT_FALSE(t.error.empty());
    EXPECT_TRUE(t.records.empty());
  }
}

TEST(Decoder, HostileUserDataNeverReadsPastTheFrame) {
  std::mt19937 random(20240314);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 230); // 21 bytes of header alone is too short
  for (int i = 0; i < 20000; ++i) {
    Bytes records(static_cast<std::size_t>(length(random)));
    for (auto& b : records)
      b = static_cast<std::uint8_t>(byte(random));
    const Bytes frame = buildTelegram(records);
    const DecodedTelegram t = decodeTelegram(frame);
    ASSERT_EQ(t.kind, TelegramKind::LongHeader);
    ASSERT_TRUE(t.headerRead);
    std::size_t bytes = 0;
    for (const auto& v : t.records)
      bytes += v.raw.size();
    EXPECT_LE(bytes, records.size());
  }
}

TEST(Tables, ManufacturerLettersAndMedia) {
  EXPECT_EQ(manufacturerLetters(0x0442), "ABB");
  EXPECT_EQ(manufacturerLetters(0x0000), "???");
  EXPECT_EQ(manufacturerLetters(0x7FFF), "???");
  const std::pair<int, const char*> media[] = {{7, "Water"},
                                               {22, "Cold Water"},
                                               {12, "Heat (inlet) "},
                                               {8, "Heat Cost Allocator."},
                                               {0x20, "Other"}};
  for (const auto& [code, text] : media)
    EXPECT_EQ(mediumText(static_cast<std::uint8_t>(code)), text);
}

TEST(Tables, IdentificationTextHasAtLeastTwoHexDigits) {
  EXPECT_EQ(identificationText(0x00000000), "00");
  EXPECT_EQ(identificationText(0x00000005), "05");
  EXPECT_EQ(identificationText(0x00000123), "123");
  EXPECT_EQ(identificationText(0x9000000A), "9000000A");
}

TEST(Tables, TypeIndexOfEveryVifGroup) {
  const std::pair<int, int> cases[] = {
      {0x00, 0},  {0x0F, 1},  {0x17, 2},  {0x1F, 3},  {0x23, 4},  {0x27, 5},  {0x2F, 6},
      {0x37, 7},  {0x3F, 8},  {0x47, 9},  {0x4F, 10}, {0x57, 11}, {0x5B, 12}, {0x5F, 13},
      {0x63, 14}, {0x67, 15}, {0x6B, 16}, {0x6C, 20}, {0x6D, 20}, {0x6E, 22}, {0x6F, -1},
      {0x73, 17}, {0x77, 18}, {0x78, 23}, {0x79, 24}, {0x7A, 25}, {0x7B, 19}, {0x7C, 21},
      {0x7D, 19}, {0x7E, -1}, {0x7F, -1}, {0x83, 0}};
  for (const auto& [vif, type] : cases)
    EXPECT_EQ(primaryVif(static_cast<std::uint8_t>(vif)).typeIndex, type) << vif;
}

} // namespace
} // namespace tess::mbus
