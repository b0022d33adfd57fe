// Value texts of numbers must read exactly as the C library's "%.15g" (zero of either sign as "0").
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "mbus/mbus_decoder.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

// Compares the decoder's number texts with a reference printed by the C library, first for plain
// doubles and then for values that travel through a complete telegram. The reference treats zero
// separately, because the library would print negative zero with its sign. The telegram tests
// assemble a data record byte by byte, wrap it, decode it and compare the text of the single
// record that results. Random generators start from fixed seeds, so a failure comes back on the
// next run.
std::string printed(double v) {
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

TEST(NumberText, MatchesTheDefaultFloatFormOnTrickyValues) {
  // Covers the places where the form changes: 0.0001 is still plain while 0.00001 needs an
  // exponent, and 999999999999999.9 rounds up at 15 digits to 1e+15. The smallest subnormal, the
  // largest doubles and the infinities mark the ends of the range.
  const double values[] = {0.0,
                           -0.0,
                           1,
                           -1,
                           7,
                           100,
                           -2.5,
                           0.1,
                           0.0001,
                           0.00001,
                           -0.000015,
                           1.5e-7,
                           54.321,
                           21.5367031097412,
                           1.0 / 3,
                           -2.0 / 3,
                           0.1 + 0.2,
                           123456.7890123456,
                           1e14,
                           99999999999999.9,
                           123456789012345,
                           -123456789012345,
                           999999999999999,
                           999999999999999.4,
                           999999999999999.9,
                           1e15,
                           -1e15,
                           1234567890123456,
                           9007199254740993.0,
                           1e16,
                           1e300,
                           -1e-300,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double v : values)
    EXPECT_EQ(formatNumber(v), printed(v)) << v;
}

TEST(NumberText, MatchesTheDefaultFloatFormOnRandomValues) {
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double any;
    // Any 64-bit pattern is taken as a double, which reaches extreme exponents and subnormals;
    // copying the bytes is the defined way to reinterpret them.
    std::memcpy(&any, &bits, sizeof any);
    if (!std::isnan(any)) {
      EXPECT_EQ(formatNumber(any), printed(any)) << any;
    }
    // Whole numbers around the 15-digit limit and small ones.
    double whole = static_cast<double>(static_cast<std::int64_t>(bits >> (i % 64)));
    // An odd i shifts by at least one bit, so the number is not negative before this. When the
    // shift leaves nothing, the result is negative zero, which must still read "0".
    if (i % 2) whole = -whole;
    EXPECT_EQ(formatNumber(whole), printed(whole)) << whole;
  }
}

// Whole data scaled by the unit's power of ten (and a correction factor VIFE) through the decoder,
// where scaled whole numbers take their own path to text.
TEST(NumberText, ScaledWholeDataReadsAsTheDefaultFloatForm) {
  // These powers of ten are exact as doubles, so an expected value is rounded just once. The
  // largest exponent drawn below is 5, the smallest -18, which is beyond the table.
  static constexpr double kPow[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::mt19937_64 random(1214);
  const std::int64_t fixed[] = {0,
                                1,
                                -1,
                                5,
                                10,
                                1000,
                                -1000,
                                12345,
                                100000,
                                999999999999999,
                                -999999999999999,
                                1000000000000000,
                                123456789012345678,
                                std::numeric_limits<std::int64_t>::min(),
                                std::numeric_limits<std::int64_t>::max()};
  for (int i = 0; i < 6000; ++i) {
    std::int64_t n;
    // The fixed edge values go first, one per round, each with a random scale; random numbers
    // follow.
    if (i < static_cast<int>(std::size(fixed))) {
      n = fixed[i];
    } else {
      const std::uint64_t bits = random();
      // The low six bits choose the shift, from 0 to 63, so short and long numbers both occur.
      n = static_cast<std::int64_t>(bits >> (bits % 64));
      // Negates in unsigned arithmetic, where wrapping around is defined.
      if (bits & 1) n = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(n));
      if (bits & 2) n -= n % 1000; // trailing zeros
    }
    // Energy Wh 10^(e-3) or, through the second extension table, Ampere 10^(e-12); then a
    // correction factor 10^(c-6).
    const int e = static_cast<int>(random() % 8);
    const int c = static_cast<int>(random() % 8);
    const bool ampere = random() % 2;
    // For example energy with e = 3 and c = 6 gives 0, and current with e = 0 and c = 0 gives -18.
    const int exponent = (ampere ? e - 12 : e - 3) + c - 6;
    // 0x07 announces a 64-bit integer, so exactly eight data bytes must follow the unit bytes.
    Bytes record{0x07};
    if (ampere) {
      record.push_back(0xFD);
      // 0xD0 is the ampere code 0x50 with the top bit set, which says that another unit byte
      // follows; the energy code carries the same bit.
      record.push_back(static_cast<std::uint8_t>(0xD0 + e));
    } else {
      record.push_back(static_cast<std::uint8_t>(0x80 + e));
    }
    // The correction factor has its top bit clear and so ends the unit bytes.
    record.push_back(static_cast<std::uint8_t>(0x70 + c));
    // Data goes out with the lowest byte first.
    for (int b = 0; b < 8; ++b)
      record.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(n) >> (8 * b)));
    const DecodedTelegram t = decodeTelegram(test::buildTelegram(record));
    ASSERT_EQ(t.records.size(), 1u);
    const auto d = static_cast<double>(n);
    double expected;
    // Negative exponents divide by a power of ten instead of multiplying by a fraction, since
    // 0.001 is not exact as a double and could change the last digits.
    if (exponent >= 0)
      expected = d * kPow[exponent];
    else
      expected = -exponent < 16 ? d / kPow[-exponent] : d / std::pow(10.0, -exponent);
    EXPECT_EQ(t.records[0].ValueStr, printed(expected)) << n << " 10^" << exponent;
  }
}

// BCD digits also arrive lowest byte first: 21 43 05 00 reads as 00054321, and at 10^-3 gives
// 54.321. In the last case D2 stands for two bytes of negative BCD, so 50 12 reads as -1250 and at
// 10^-2 gives -12.5.
TEST(NumberText, ScaledBcdDataReadsAsTheDefaultFloatForm) {
  const struct {
    Bytes record;
    const char* value;
  } cases[] = {
      {{0x0C, 0x13, 0x21, 0x43, 0x05, 0x00}, "54.321"}, // 8-digit BCD, 10^-3 m3
      {{0x0C, 0x10, 0x00, 0x00, 0x10, 0x00}, "0.1"},    // 10^-6 m3
      {{0x0C, 0x10, 0x01, 0x00, 0x00, 0x00}, "1e-06"},  // exponent form below 10^-4
      {{0x0C, 0x10, 0x00, 0x01, 0x00, 0x00}, "0.0001"}, // still the plain form
      {{0x0C, 0x10, 0x00, 0x00, 0x50, 0xF1}, "-1.5"},   // sign nibble F
      {{0x0E, 0x00, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99}, "999999999.999"},
      {{0x0D, 0x01, 0xD2, 0x50, 0x12}, "-12.5"}, // LVAR negative BCD, 10^-2
  };
  for (const auto& c : cases) {
    const DecodedTelegram t = decodeTelegram(test::buildTelegram(c.record));
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.records[0].ValueStr, c.value);
  }
}

} // namespace
} // namespace tess::mbus
