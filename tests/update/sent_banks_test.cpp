// The banks of the last successful update: kept as one set with their manifest, replaced whole,
// never kept without banks, and a manifest that names a foreign file is refused.

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "update/sent_banks.h"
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
