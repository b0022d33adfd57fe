// diff: one edit of a configuration is one named change (plus the counts and copies the
// compiler derives from it); identical inputs give none; bank folders read back compare alike.

#include <gtest/gtest.h>

#include <map>

#include "compiler/bank_diff.h"
#include "compiler/bank_folder.h"
#include "compiler_test_util.h"
#include "shell/configuration.h"

namespace tess::test {
namespace {

using Files = std::map<ProjectFile, std::string>;

CompileOutput compiled(Variant v, const Files& files) {
  CompileOptions options;
  options.trace = true;
  const CompileResult r = compileConfiguration(configurationFromFiles(v, "T", files), options);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.output;
}

std::vector<BankChange> diffOf(Variant v, const Files& a, const Files& b) {
  const CompileOutput fresh = newConfigurationLayout(v).output;
  return diffBanks({compiled(v, a).banks, true}, {compiled(v, b).banks, true}, &fresh);
}

std::string canFrames(const std::vector<std::string>& cobIds) {
  std::vector<Elements> rows;
  for (const std::string& id : cobIds)
    rows.push_back({{"Cob_Id", id},
                    {"Type", "2.0A (11 bits)"},
                    {"Dimension", "8"},
                    {"TimeOut", "1000"},
                    {"Mnemonic", "m"}});
  return listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames", rows}});
}

// Trap rows numbered by the given indices (each index gives the same row wherever it stands).
std::string trapRows(const std::vector<int>& indices) {
  std::vector<Elements> list;
  for (int i : indices)
    list.push_back({{"Enable", "Y"},
                    {"Community_Name", "public"},
                    {"Type", "Int"},
                    {"On_Change", "Y"},
                    {"On_Command", "N"},
                    {"On_Timer", "Y"},
                    {"Time", "1000"},
                    {"Position", std::to_string(2 * i)},
                    {"Bit", "0"},
                    {"NumBits", "16"},
                    {"Description", "r" + std::to_string(i)},
                    {"IP_Address", "192.168.0.100"},
                    {"Conversion", "None"},
                    {"Mnemonic", "m"}});
  return listXml("SNMP_Trap", {{"SNMP_Trap_Read", list}});
}

std::string traps(int rows) {
  std::vector<int> indices;
  for (int i = 0; i < rows; ++i)
    indices.push_back(i);
  return trapRows(indices);
}

std::string meters(const std::string& secondOfNode2) {
  auto node = [](const std::string& primary, const std::string& secondary) {
    return "<Nodo Enable_Node=\"1\" ID_Primary=\"" + primary + "\" ID_Secondary=\"" + secondary +
           "\" Descrizione=\"n" + primary +
           "\" Send_SND_NKE=\"1\" Node_State=\"1\" Ident_Num=\"1\" Node_ID_Type=\"1\">"
           "<Variabile Enable=\"1\" Desc=\"energy\" Type=\"21\" Fun_Field=\"1\" Dim=\"2\" "
           "Unit=\"5\" Scale=\"1\" VIF_ASCII=\"kWh\" Position=\"0\"/></Nodo>";
  };
  return "<M-Bus_Network>" + node("5", "12345675") + node("6", secondOfNode2) + "</M-Bus_Network>";
}

struct Expected {
  const char* bank;
  std::size_t offset;
  std::size_t width;
  ChangeKind kind;
  const char* source; // the source starts with this
  const char* oldHex;
  const char* newHex;
};

struct Case {
  const char* name;
  Variant variant;
  Files before, after;
  std::vector<Expected> named;   // changes whose source names a configuration file
  std::vector<Expected> derived; // counts the compiler derives from the edit
};

// Little-endian numbers and the slot places are those of the documented layouts: CAN frames are
// 32-byte records from the start of bank2.bin, the frame count is at 112 of the main and K64
// blocks, traps are 48-byte records after the 2048-byte main block of bank.bin with the read count
// at 416 of the main block; the Modbus time-out is at 32 of the main block. An M-Bus secondary
// address is stored most significant byte first, in both images of the network.
std::vector<Case> cases() {
  const std::string par321 = parGenXml({{"MODBUS_MASTER_TIMEOUT", "321"}});
  const std::string par322 = parGenXml({{"MODBUS_MASTER_TIMEOUT", "322"}});
  return {
      {"Parameter",
       25,
       {{ProjectFile::ParGen, par321}},
       {{ProjectFile::ParGen, par322}},
       {{"bank.bin", 32, 4, ChangeKind::Field, "ParGen.xml MODBUS_MASTER_TIMEOUT", "41010000",
         "42010000"}},
       {}},
      {"TableCell",
       0,
       {{ProjectFile::CanRecFrames, canFrames({"0x100", "0x101"})}},
       {{ProjectFile::CanRecFrames, canFrames({"0x100", "0x102"})}},
       {{"bank2.bin", 32, 4, ChangeKind::Field, "CAN_Rec_Frames.xml row 2 (Receive_Frames) Cob_Id",
         "01010000", "02010000"}},
       {}},
      {"AddedRow",
       0,
       {{ProjectFile::CanRecFrames, canFrames({"0x100", "0x101"})}},
       {{ProjectFile::CanRecFrames, canFrames({"0x100", "0x101", "0x103"})}},
       {{"bank2.bin", 64, 32, ChangeKind::RowAdded, "CAN_Rec_Frames.xml row 3 (Receive_Frames)", "",
         nullptr}},
       {{"bank1.bin", 112, 4, ChangeKind::Field, "number of CAN frame records", "02000000",
         "03000000"},
        {"bank3.bin", 112, 4, ChangeKind::Field, "number of CAN frame records", "02000000",
         "03000000"}}},
      {"RemovedRow",
       20,
       {{ProjectFile::SnmpTrap, traps(2)}},
       {{ProjectFile::SnmpTrap, traps(1)}},
       {{"bank.bin", 2048 + 48, 48, ChangeKind::RowRemoved, "SNMP_Trap.xml row 2 (SNMP_Trap_Read)",
         nullptr, ""}},
       {{"bank.bin", 416, 4, ChangeKind::Field, "number of SNMP read traps", "02000000",
         "01000000"}}},
      {"MBusNode",
       10,
       {{ProjectFile::MBus, meters("12345676")}},
       {{ProjectFile::MBus, meters("12345677")}},
       // The same field in the image built for offset 2049 and in the one built for offset 1.
       {{"bank.bin", 0, 4, ChangeKind::Field, "M_Bus.xml node 2 (\"n6\") ID_Secondary", "00BC614C",
         "00BC614D"},
        {"bank2.bin", 0, 4, ChangeKind::Field, "M_Bus.xml node 2 (\"n6\") ID_Secondary", "00BC614C",
         "00BC614D"}},
       {}},
  };
}

void expectChange(const BankChange& c, const Expected& e) {
  EXPECT_EQ(c.bank, e.bank);
  if (e.offset) {
    EXPECT_EQ(c.offset, e.offset);
  }
  EXPECT_EQ(c.width, e.width);
  EXPECT_EQ(c.kind, e.kind);
  EXPECT_EQ(c.source.rfind(e.source, 0), 0u) << c.source;
  if (e.oldHex) {
    EXPECT_EQ(hexBytes(c.oldBytes), e.oldHex);
  }
  if (e.newHex) {
    EXPECT_EQ(hexBytes(c.newBytes), e.newHex);
  }
}

class SingleEdit : public ::testing::TestWithParam<Case> {};

TEST_P(SingleEdit, GivesOneNamedChangeAndItsDerivedCounts) {
  const Case& k = GetParam();
  const std::vector<BankChange> changes = diffOf(k.variant, k.before, k.after);
  std::vector<const BankChange*> named, derived;
  for (const BankChange& c : changes)
    (sourceFile(c.source).empty() ? derived : named).push_back(&c);
  ASSERT_EQ(named.size(), k.named.size()) << diffText(changes);
  for (std::size_t i = 0; i < named.size(); ++i)
    expectChange(*named[i], k.named[i]);
  ASSERT_EQ(derived.size(), k.derived.size()) << diffText(changes);
  for (std::size_t i = 0; i < derived.size(); ++i)
    expectChange(*derived[i], k.derived[i]);
  // Each side against itself: nothing.
  EXPECT_TRUE(diffOf(k.variant, k.before, k.before).empty());
  EXPECT_TRUE(diffOf(k.variant, k.after, k.after).empty());
}

INSTANTIATE_TEST_SUITE_P(Families, SingleEdit, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Records that do not depend on their place: the first of three removed is that row alone, not
// three changed rows; the count in the main block follows.
TEST(BankDiff, ARowRemovedBeforeOthersIsOneRemovalWhenTheOthersMoveUnchanged) {
  const std::vector<BankChange> changes = diffOf(20, {{ProjectFile::SnmpTrap, trapRows({0, 1, 2})}},
                                                 {{ProjectFile::SnmpTrap, trapRows({1, 2})}});
  ASSERT_EQ(changes.size(), 2u) << diffText(changes);
  expectChange(changes[0], {"bank.bin", 416, 4, ChangeKind::Field, "number of SNMP read traps",
                            "03000000", "02000000"});
  expectChange(changes[1], {"bank.bin", 2048, 48, ChangeKind::RowRemoved,
                            "SNMP_Trap.xml row 1 (SNMP_Trap_Read)", nullptr, ""});
}

TEST(BankDiff, TheMBusFieldSitsAtTheSamePlaceOfBothImages) {
  const Case k = cases().back();
  const std::vector<BankChange> changes = diffOf(k.variant, k.before, k.after);
  ASSERT_EQ(changes.size(), 2u) << diffText(changes);
  EXPECT_EQ(changes[0].offset, changes[1].offset + 2048);
}

TEST(BankDiff, ABankFolderReadBackComparesLikeItsConfiguration) {
  TempDir dir;
  const Files files = {{ProjectFile::CanRecFrames, canFrames({"0x100", "0x101"})}};
  const CompileOutput out = compiled(0, files);
  ASSERT_EQ(writeBanks(out, dir.path()), "");
  const CompileOutput fresh = newConfigurationLayout(0).output;
  const BankFolderRead read = readBankFolder(dir.path(), out);
  ASSERT_EQ(read.error, "");
  EXPECT_TRUE(diffBanks(read.side, {out.banks, true}, &fresh).empty());

  // Folder against folder, without notes: the differing bytes are named by their slot.
  const CompileOutput changed =
      compiled(0, {{ProjectFile::CanRecFrames, canFrames({"0x100", "0x102"})}});
  TempDir other;
  ASSERT_EQ(writeBanks(changed, other.path()), "");
  const BankFolderRead b = readBankFolder(other.path(), fresh);
  const BankFolderRead a = readBankFolder(dir.path(), fresh);
  ASSERT_EQ(a.error + b.error, "");
  const std::vector<BankChange> changes = diffBanks(a.side, b.side, &fresh);
  ASSERT_EQ(changes.size(), 1u) << diffText(changes);
  expectChange(changes[0], {"bank2.bin", 32, 1, ChangeKind::Unexplained,
                            "CAN frame table slot 1 byte 0", "01", "02"});
}

TEST(BankDiff, AFolderWithAMissingOrMisSizedBankIsRefusedByName) {
  TempDir dir;
  const CompileOutput out = compiled(0, {{ProjectFile::CanRecFrames, canFrames({"0x100"})}});
  ASSERT_EQ(writeBanks(out, dir.path()), "");
  struct Fault {
    const char* file;
    std::size_t size; // SIZE_MAX: removed
    const char* message;
  };
  const Fault faults[] = {
      {"bank1.bin", 2047, " holds 2047 bytes; this product writes exactly 2048 bytes there."},
      {"bank1.bin", 2049, " holds 2049 bytes; this product writes exactly 2048 bytes there."},
      {"bank2.bin", 33,
       " holds 33 bytes; this product writes 0 bytes and whole 32-byte records of the CAN frame "
       "table there."},
      {"bank3.bin", SIZE_MAX, " is missing: every bank of this product must be there to compare."},
  };
  for (const Fault& f : faults) {
    TempDir copy;
    for (const BankImage& b : out.banks) {
      if (b.file == f.file && f.size == SIZE_MAX) continue;
      std::string bytes(b.bytes.begin(), b.bytes.end());
      if (b.file == f.file) bytes.resize(f.size, '\0');
      writeText(copy.path() / b.file, bytes);
    }
    const BankFolderRead read = readBankFolder(copy.path(), out);
    EXPECT_EQ(read.error, "The bank file " + (copy.path() / f.file).string() + f.message);
  }
}

TEST(BankDiff, PassPhrasesAreNeverShown) {
  const auto par = [](const char* phrase) {
    return Files{{ProjectFile::ParGen, parGenXml({{"SNMP_MapType", "0"},
                                                  {"SNMP_VERSION3", "1"},
                                                  {"SNMP_VER3_USER", "ops"},
                                                  {"SNMP_VER3_SECURITY_LEVEL", "Auth Priv"},
                                                  {"SNMP_VER3_AUTHORITY", phrase},
                                                  {"SNMP_VER3_PRIVACY", "topsecret2"}})}};
  };
  const std::vector<BankChange> changes = diffOf(18, par("topsecret1"), par("topsecret9"));
  ASSERT_FALSE(changes.empty());
  const std::string text = diffText(changes) + diffJson(changes);
  EXPECT_EQ(text.find("topsecret"), std::string::npos) << text;
  EXPECT_EQ(text.find(hexBytes({'t', 'o', 'p'})), std::string::npos) << text;
  EXPECT_NE(text.find("(hidden)"), std::string::npos) << text;
}

TEST(BankDiff, JsonListsEveryChangeWithItsKind) {
  const Case k = cases()[2]; // the added row
  const std::string json = diffJson(diffOf(k.variant, k.before, k.after));
  EXPECT_NE(json.find("{\"bank\": \"bank2.bin\", \"offset\": 64, \"width\": 32, \"old\": \"\", "
                      "\"new\": \"03010000"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"source\": \"CAN_Rec_Frames.xml row 3 (Receive_Frames)\", \"kind\": "
                      "\"row added\"}"),
            std::string::npos)
      << json;
  EXPECT_EQ(diffJson({}), "{\"changes\": []}\n");
  EXPECT_EQ(diffText({}), "");
}

} // namespace
} // namespace tess::test
