/*
 * Pins the product table: which variant numbers exist, what each product is called, and which
 * steps and project files it offers. Some tests compare chosen products with exact values, others
 * loop over allVariants() and check rules that hold for each entry. Nothing is modified, so the
 * tests may run in any order. Adding a product means extending the number set in the first test
 * and each description file set it belongs to.
 */
#include <gtest/gtest.h>

#include <set>

#include "build_settings.h"
#include "shell/variant_registry.h"

namespace tess {
namespace {

// The numbers 0 to 37 make 38 products, and 1018 and 2004 bring them to forty. The rejected values
// lie just outside the run on either side. Looking up an unknown number throws instead of
// returning a default entry.
TEST(VariantRegistry, HoldsExactlyTheFortyProducts) {
  std::set<Variant> seen;
  for (const VariantInfo& v : allVariants()) seen.insert(v.variant);
  std::set<Variant> expected;
  for (Variant v = 0; v <= 37; ++v) expected.insert(v);
  expected.insert(1018);
  expected.insert(2004);
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(isValidVariant(38));
  EXPECT_FALSE(isValidVariant(-1));
  EXPECT_THROW(variantInfo(1000), std::out_of_range);
}

// The title tail is what follows the firm name in the window title. The firm is kept out of the
// table because it comes from the build settings.
struct IdentityCase {
  Variant variant;
  const char* software;
  const char* hardware;
  const char* document; // nullptr: none
  const char* titleTail;
  const char* description;
  const char* version;
};

// The ordinary products carry their number in all three codes, as in SWX27, HDX27 and MNX27. The
// last two have codes that do not follow from their number, and no document code.
TEST(VariantRegistry, IdentityAndCodes) {
  const IdentityCase cases[] = {
      {0, "SWX00", "HDX00", "MNX00", " - Tesselator SWX00 - PROFINET / CAN ",
       "PROFINET / CAN - Converter", "1.115"},
      {27, "SWX27", "HDX27", "MNX27", " - Tesselator SWX27 - PROFINET / CAN ",
       "PROFINET / CAN - Converter", "1.000"},
      {21, "SWX21", "HDX21", "MNX21", " - Tesselator SWX21 - M-Bus Master / SNMP Agent ",
       "M-Bus Master / SNMP Agent - Converter", "1.202"},
      {35, "SWX35", "HDX35", "MNX35", " - Tesselator SWX35 - SNMP Agent / EtherNet/IP Slave ",
       "SNMP Agent / EtherNet/IP Slave - Converter", "1.000"},
      {1018, "X90", "HDX90", nullptr, " - Tesselator X90 - Modbus Master / SNMP ",
       "Modbus Master / SNMP - Converter", "1.700"},
      {2004, "X91", "HDX91", nullptr, " - Tesselator X91 - PROFINET / Modbus m ",
       "PROFINET / Modbus Master - Converter", "1.817"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    EXPECT_EQ(softwareCode(c.variant), c.software);
    EXPECT_EQ(hardwareCode(c.variant), c.hardware);
    EXPECT_EQ(documentCode(c.variant).has_value(), c.document != nullptr);
    if (c.document) {
      EXPECT_EQ(*documentCode(c.variant), c.document);
    }
    // Wrapped in std::string so that the characters are compared, not two pointers.
    EXPECT_EQ(variantInfo(c.variant).description, std::string(c.description));
    EXPECT_EQ(variantInfo(c.variant).version, std::string(c.version));
  }
  // The indexes refer to rows of the table above: 0 is variant 0, 4 is 1018 and 5 is 2004.
  // Inserting or reordering rows means adjusting them.
  EXPECT_EQ(windowTitle(0), std::string(build::kVendorName) + cases[0].titleTail);
  EXPECT_EQ(windowTitle(1018), std::string(build::kOemAFirm) + cases[4].titleTail);
  EXPECT_EQ(windowTitle(2004), std::string(build::kOemBFirm) + cases[5].titleTail);
}

// Holds each product to the rules shared by the whole table, so a new entry with a missing row, a
// wrong label count or a malformed text fails under its own number.
TEST(VariantRegistry, EveryProductIsConsistent) {
  for (const VariantInfo& v : allVariants()) {
    SCOPED_TRACE(v.variant);
    const auto rows = stepRows(v.variant);
    // Fatal, because the checks below index into the rows.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_LE(rows.size(), 10u);
    // The last row is Update Device alone; row 2 is Set Communication.
    EXPECT_EQ(rows.back(), std::vector<Step>{Step::CreateBin});
    EXPECT_EQ(rows[1], std::vector<Step>{Step::ParGen});
    // One step label per row.
    EXPECT_EQ(static_cast<size_t>(v.stepLabels), rows.size());
    const std::string version = v.version;
    EXPECT_EQ(version.size(), 5u);
    EXPECT_EQ(version.substr(0, 2), "1.");
    // The suffix is 12 characters long, so finding it 12 before the end proves that the text ends
    // with it: in "PROFINET / CAN - Converter" it starts at 14, and 14 + 12 is the full length of
    // 26.
    EXPECT_EQ(std::string(v.description).find(" - Converter") + 12, std::string(v.description).size());
    // The trailing blank is part of the text and also ends the window titles.
    EXPECT_EQ(std::string(v.titlePair).back(), ' ');
    const auto files = projectFiles(v.variant);
    EXPECT_EQ(files[0], ProjectFile::ParGen);
    EXPECT_EQ(files[1], ProjectFile::SnmpTrap);
  }
}

// The outer list holds the rows from top to bottom, the inner one the steps that share a row; both
// orders count in the comparison.
struct StepCase {
  Variant variant;
  std::vector<std::vector<Step>> rows;
};

// The choice covers the extremes: 2004 has the minimum of three rows and no New step, 33 the
// maximum of ten. Variant 3 puts two description files in one row, while 20 gives each its own.
TEST(VariantRegistry, StepRowsOfTellingProducts) {
  using S = Step;
  const StepCase cases[] = {
      {2004, {{S::Open}, {S::ParGen}, {S::CreateBin}}},
      {0,
       {{S::New, S::Open},
        {S::ParGen},
        {S::CanRecFrame, S::CanRecInfo},
        {S::CanSendFrame, S::CanSendInfo},
        {S::ProfinetXml},
        {S::CreateBin}}},
      {33,
       {{S::New, S::Open},
        {S::ParGen},
        {S::SdoServer},
        {S::SdoClient},
        {S::Pdo},
        {S::NodeGuard},
        {S::ReStartDevices},
        {S::SnmpTrap},
        {S::SnmpMib, S::CanopenEds},
        {S::CreateBin}}},
      {3, {{S::New, S::Open}, {S::ParGen}, {S::ProfinetXml, S::ProfibusGsd}, {S::CreateBin}}},
      {23, {{S::New, S::Open}, {S::ParGen}, {S::ProfibusGsd}, {S::CreateBin}}},
      {20, {{S::New, S::Open}, {S::ParGen}, {S::SnmpTrap}, {S::ProfinetXml}, {S::SnmpMib}, {S::CreateBin}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    EXPECT_EQ(stepRows(c.variant), c.rows);
  }
  EXPECT_EQ(stepRows(8).size(), 9u);
}

// Gathers the variants that offer each kind of file and compares whole sets, so a product wrongly
// added fails just as one left out does. The sets overlap: 3 offers two kinds, 2004 none.
TEST(VariantRegistry, DescriptionFilesOffered) {
  std::set<Variant> gsdml, gsd, eds, mib;
  for (const VariantInfo& v : allVariants()) {
    if (hasStep(v.variant, Step::ProfinetXml)) gsdml.insert(v.variant);
    if (hasStep(v.variant, Step::ProfibusGsd)) gsd.insert(v.variant);
    if (hasStep(v.variant, Step::CanopenEds)) eds.insert(v.variant);
    if (hasStep(v.variant, Step::SnmpMib)) mib.insert(v.variant);
  }
  EXPECT_EQ(gsdml, (std::set<Variant>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 22, 24,
                                      25, 26, 27, 28, 29, 31, 36}));
  EXPECT_EQ(gsd, (std::set<Variant>{3, 23}));
  EXPECT_EQ(eds, (std::set<Variant>{8, 24, 33}));
  EXPECT_EQ(mib, (std::set<Variant>{15, 16, 17, 18, 19, 20, 21, 30, 32, 33, 34, 35, 37, 1018}));
}

// Picks products where one property does not imply another: 23 has the SNMP agent in its first
// group but no trap step, while 20 has the trap step but no agent there. A product without a
// second group holds a null pointer, so test for it before use.
TEST(VariantRegistry, FilesAndGroups) {
  EXPECT_EQ(variantInfo(2004).secondGroup, nullptr);
  EXPECT_STREQ(variantInfo(20).secondGroup, "GB_SNMP");
  EXPECT_EQ(projectFiles(11).back(), ProjectFile::ModbusTcpSetAccess);
  EXPECT_EQ(projectFiles(2004).back(), ProjectFile::ModbusSetAccess);
  EXPECT_EQ(projectFiles(8).size(), 7u);
  EXPECT_TRUE(hasSnmpAgentInFirstGroup(23));
  EXPECT_FALSE(hasStep(23, Step::SnmpTrap));
  EXPECT_FALSE(hasSnmpAgentInFirstGroup(20));
  EXPECT_TRUE(hasScanDecode(21));
  EXPECT_FALSE(hasVendorLink(1018));
}

// A set drops duplicates, so its size equals the number of products only if no two share an
// identifier.
TEST(VariantRegistry, PerVariantIdentifiersAreDistinct) {
  std::set<std::string> ids;
  for (const VariantInfo& v : allVariants()) ids.insert(profinetDeviceId(v.variant));
  EXPECT_EQ(ids.size(), allVariants().size());
  EXPECT_EQ(profinetDeviceId(0).size(), 6u);
}

} // namespace
} // namespace tess
