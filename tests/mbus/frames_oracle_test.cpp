// Real meter telegrams (tests/data/mbus-frames, BSD licensed, see LICENSE-libmbus there) checked
// against the normalized output of an independent decoder.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "support/test_support.h"

namespace tess::mbus {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> frameNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(test::testData("mbus-frames")))
    if (e.path().extension() == ".hex") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

int oracleFunction(const std::string& text) {
  if (text == "Instantaneous value" || text == "Actual value") return 0;
  if (text == "Maximum value") return 1;
  if (text == "Minimum value") return 2;
  if (text == "Value during error state") return 3;
  return -1; // manufacturer data
}

bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// The other decoder converts some quantities to a base unit where ours keeps the unit the meter
// names (durations in their own unit, extension-table energy in MWh): the factors between the two.
struct UnitFactor {
  const char* suffix; // end of our quantity text
  double factor;
};
const UnitFactor kUnitFactors[] = {
    {"Seconds", 1},      {"Minutes", 60},    {"Hours", 3600},   {"Days", 86400},
    {"Energy MWh", 1e6}, {"Energy GJ", 1e9}, {"Power MW", 1e6},
};

double inOracleUnit(const TVariable_MBus& v) {
  for (const auto& u : kUnitFactors) {
    const std::string suffix = u.suffix;
    const std::string& q = v.Desc_Type_Data;
    if (q.size() >= suffix.size() &&
        q.compare(q.size() - suffix.size(), suffix.size(), suffix) == 0)
      return v.numericValue * u.factor;
  }
  return v.numericValue;
}

std::string withoutLeadingZeros(std::string s) {
  while (s.size() > 1 && s[0] == '0')
    s.erase(0, 1);
  return s;
}

class RealTelegram : public ::testing::TestWithParam<std::string> {};

TEST_P(RealTelegram, AgreesWithIndependentDecoder) {
  const std::string name = GetParam();
  const auto dir = test::testData("mbus-frames");
  const HexParse hex = parseHexBytes(test::readText(dir / (name + ".hex")));
  ASSERT_TRUE(hex.error.empty()) << hex.error;
  const DecodedTelegram t = decodeTelegram(hex.bytes);
  // A meter may mark its clock invalid: the other decoder still shows a (zero) date for it, ours
  // flags the record and therefore the telegram.
  const bool clockInvalid = std::any_of(t.records.begin(), t.records.end(), [](const auto& v) {
    return std::string_view(v.sterror) == kErrorTimeInvalid;
  });
  ASSERT_EQ(t.valid, !clockInvalid) << t.error;

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((dir / (name + ".norm.xml")).c_str()));
  const auto root = doc.child("MBusData");
  const auto info = root.child("SlaveInformation");
  // Ours keeps at least two digits.
  EXPECT_EQ(withoutLeadingZeros(t.idText), withoutLeadingZeros(info.child_value("Id")));
  if (info.child("Manufacturer")) {
    EXPECT_EQ(t.manufacturerLetters, info.child_value("Manufacturer"));
  }
  EXPECT_EQ(std::to_string(t.accessNumber), info.child_value("AccessNumber"));

  std::vector<pugi::xml_node> records;
  for (auto r : root.children("DataRecord"))
    records.push_back(r);
  ASSERT_EQ(t.records.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const auto& ours = t.records[i];
    const auto& theirs = records[i];
    const int function = oracleFunction(theirs.child_value("Function"));
    if (function < 0) {
      EXPECT_TRUE(ours.dif == 0x0F || ours.dif == 0x1F);
      continue;
    }
    if (std::string_view(ours.sterror) == kErrorTimeInvalid) {
      // The "time invalid" bit: bit 7 of the minute byte (type F) or of the minute byte of type I.
      const std::size_t minuteByte = ours.raw.size() == 6 ? 1 : 0;
      EXPECT_TRUE(ours.raw.size() >= 4 && (ours.raw[minuteByte] & 0x80)) << ours.Data_Hex;
      EXPECT_EQ(ours.ValueStr, "Invalid date and time");
    } else {
      EXPECT_FALSE(ours.errata) << ours.sterror;
    }
    EXPECT_EQ(ours.function_fild, function);
    if (theirs.child("StorageNumber")) {
      EXPECT_EQ(std::to_string(ours.storage_number), theirs.child_value("StorageNumber"));
    }
    if (theirs.child("Tariff")) {
      EXPECT_EQ(std::to_string(ours.tarif), theirs.child_value("Tariff"));
    }
    if (theirs.child("Device")) {
      EXPECT_EQ(std::to_string(ours.device), theirs.child_value("Device"));
    }
    double expected = 0;

    if (parseNumber(theirs.child_value("Value"), expected) && ours.hasNumber) {
      EXPECT_NEAR(inOracleUnit(ours), expected, 5e-7 + std::fabs(expected) * 1e-9)
          << ours.Description;
    }
    if (parseNumber(theirs.child_value("Value"), expected) && !ours.hasNumber)
      ADD_FAILURE() << "no number for " << theirs.child_value("Value") << " " << ours.Description;
  }
}

// Decoding every telegram into one reused result gives what a fresh decode gives.
TEST(RealTelegrams, ReusedResultMatchesFreshDecode) {
  const auto dir = test::testData("mbus-frames");
  DecodedTelegram reused;
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& name : frameNames()) {
      SCOPED_TRACE(name);
      const HexParse hex = parseHexBytes(test::readText(dir / (name + ".hex")));
      const DecodedTelegram fresh = decodeTelegram(hex.bytes);
      decodeTelegramInto(hex.bytes, reused);
      ASSERT_EQ(reused.records.size(), fresh.records.size());
      EXPECT_EQ(reused.idText, fresh.idText);
      for (std::size_t i = 0; i < fresh.records.size(); ++i) {
        EXPECT_EQ(reused.records[i].ValueStr, fresh.records[i].ValueStr);
        EXPECT_EQ(reused.records[i].Description, fresh.records[i].Description);
        EXPECT_EQ(reused.records[i].DIFE_List, fresh.records[i].DIFE_List);
        EXPECT_EQ(reused.records[i].VIF_ASCII, fresh.records[i].VIF_ASCII);
        EXPECT_EQ(reused.records[i].datagiorno, fresh.records[i].datagiorno);
        EXPECT_EQ(reused.records[i].errata, fresh.records[i].errata);
        EXPECT_EQ(reused.records[i].hasNumber, fresh.records[i].hasNumber);
      }
    }
  }
  decodeTelegramInto(std::vector<std::uint8_t>{0x68, 0x00}, reused);
  EXPECT_FALSE(reused.valid);
  EXPECT_TRUE(reused.records.empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, RealTelegram, ::testing::ValuesIn(frameNames()),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

} // namespace
} // namespace tess::mbus
