// The banks of the last successful update: kept as one set with their manifest, replaced whole,
// never kept without banks, and a manifest that names a foreign file is refused.

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "support/test_support.h"
#include "update/sent_banks.h"
#include "update/update_preview.h"
#include "update_test_util.h"

namespace tess::test {
namespace {

namespace fs = std::filesystem;

TEST(SentBanks, KeptWithTheirManifestAndReplacedWhole) {
  TempDir config;
  const fs::path bin = config.path() / "bin";
  writeText(bin / "bank1.bin", "AAAA");
  writeText(bin / "bank2.bin", "BB");
  EXPECT_FALSE(readSentBanks(config.path()).known);

  ASSERT_EQ(keepSentBanks(config.path(), {bin / "bank1.bin", bin / "bank2.bin", bin / "bank2.bin"},
                          {"2026-01-02T03:04:05Z", "10.0.0.9", "Ethernet_Update.exe", {}}),
            "");
  SentBanks kept = readSentBanks(config.path());
  ASSERT_TRUE(kept.known);
  EXPECT_EQ(kept.error, "");
  EXPECT_EQ(kept.folder, bin / "sent");
  EXPECT_EQ(kept.manifest.time, "2026-01-02T03:04:05Z");
  EXPECT_EQ(kept.manifest.device, "10.0.0.9");
  EXPECT_EQ(kept.manifest.updater, "Ethernet_Update.exe");
  EXPECT_EQ(kept.manifest.files, (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  EXPECT_EQ(readText(bin / "sent" / "bank1.bin"), "AAAA");

  // A later update of fewer banks: the earlier ones it did not send are gone.
  writeText(bin / "bank1.bin", "CCCC");
  ASSERT_EQ(keepSentBanks(config.path(), {bin / "bank1.bin"}, {"t", "10.0.0.10", "u", {}}), "");
  kept = readSentBanks(config.path());
  EXPECT_EQ(kept.manifest.files, std::vector<std::string>{"bank1.bin"});
  EXPECT_EQ(readText(bin / "sent" / "bank1.bin"), "CCCC");
  EXPECT_FALSE(fs::exists(bin / "sent" / "bank2.bin"));
  EXPECT_FALSE(fs::exists(bin / "sent" / "sent-set.journal"));
}

TEST(SentBanks, NothingIsKeptWithoutBanksOrWhenABankCannotBeRead) {
  TempDir config;
  UpdateInputs in = inputsFor(0, {true, true, false, true});
  in.configFolder = config.path();
  EXPECT_EQ(keepUpdateBanks(in, "Ethernet_Update.exe"), "");
  EXPECT_FALSE(fs::exists(config.path() / "bin" / "sent"));

  in.boxes.configuration = true; // the banks were never compiled
  EXPECT_NE(keepUpdateBanks(in, "Ethernet_Update.exe"), "");
  EXPECT_FALSE(readSentBanks(config.path()).known);
}

TEST(SentBanks, AManifestNamingAForeignFileIsRefused) {
  TempDir config;
  writeText(config.path() / "bin" / "sent" / "sent.xml",
            "<Sent_Banks><Time>t</Time><Device>d</Device><Updater>u</Updater>"
            "<Bank file=\"../../ParGen.xml\" size=\"1\"/></Sent_Banks>");
  const SentBanks kept = readSentBanks(config.path());
  EXPECT_TRUE(kept.known);
  EXPECT_NE(kept.error.find("names an unknown file \"../../ParGen.xml\""), std::string::npos)
      << kept.error;
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// What the update dialog says before sending, by what the last update left.
TEST(UpdatePreview, SaysWhatChangedSinceTheLastUpdate) {
  TempDir config;
  const fs::path bin = config.path() / "bin";
  LanguageTable lang;
  const auto compileAndKeep = [&] {
    const CompileResult r = compileConfiguration(0, config.path());
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(writeBanks(r.output, bin), "");
    ASSERT_EQ(keepSentBanks(config.path(),
                            {bin / "bank1.bin", bin / "bank3.bin", bin / "bank2.bin"},
                            {"t", "10.0.0.9", "u", {}}),
              "");
  };
  UpdatePreview p = previewUpdate(0, config.path(), lang);
  EXPECT_EQ(previewHeading(p), "No earlier update of this configuration is known");

  writeText(config.path() / "ParGen.xml", "<Par_Gen><CAN_BAUDRATE>3</CAN_BAUDRATE></Par_Gen>");
  compileAndKeep();
  p = previewUpdate(0, config.path(), lang);
  EXPECT_EQ(previewHeading(p), "The device will receive the same banks as last time");

  // The bit rate is in the main block and copied into the K64 block: every copy is a field.
  writeText(config.path() / "ParGen.xml", "<Par_Gen><CAN_BAUDRATE>4</CAN_BAUDRATE></Par_Gen>");
  p = previewUpdate(0, config.path(), lang);
  ASSERT_EQ(p.state, UpdatePreview::State::Changes);
  EXPECT_EQ(previewHeading(p), "Changes since the last update to 10.0.0.9: " +
                                   std::to_string(p.changes.size()) + " fields");
  EXPECT_EQ(previewDeviceNote(p, "10.0.0.9"), "");
  EXPECT_EQ(previewDeviceNote(p, "10.0.0.7"), "The last update went to 10.0.0.9; this one goes to "
                                              "10.0.0.7, which may hold other banks.");
  for (const BankChange& c : p.changes)
    EXPECT_EQ(previewLine(c, 0, lang).rfind("Baudrate: ", 0), 0u) << previewLine(c, 0, lang);

  // Kept banks that no longer fit the product: said, not hidden.
  fs::resize_file(bin / "sent" / "bank1.bin", 10);
  p = previewUpdate(0, config.path(), lang);
  EXPECT_EQ(previewHeading(p),
            "The changes since the last update to 10.0.0.9 cannot be shown: The bank file " +
                (bin / "sent" / "bank1.bin").string() +
                " holds 10 bytes; this product writes exactly 2048 bytes there.");
}

} // namespace
} // namespace tess::test
