// explain: every block with its checksum, every field with its place, value and source; pass
// phrases hidden.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "compiler/explain.h"
#include "compiler_test_util.h"

namespace tess::test {
namespace {

// Variant 18 with SNMPv3 pass phrases, a time-out, an address and one Modbus read entry.
CompileResult compileWithPassPhrases(const TempDir& dir) {
  writeText(dir.path() / "ParGen.xml", parGenXml({{"SNMP_MapType", "0"},
                                                  {"SNMP_VERSION3", "1"},
                                                  {"SNMP_VER3_USER", "ops"},
                                                  {"SNMP_VER3_SECURITY_LEVEL", "Auth Priv"},
                                                  {"SNMP_VER3_AUTHORITY", "topsecret1"},
                                                  {"SNMP_VER3_PRIVACY", "topsecret2"},
                                                  {"MODBUS_MASTER_TIMEOUT", "321"},
                                                  {"PROFINET_IP1", "10"}}));
  writeText(dir.path() / "ModbusM_SetAccess.xml",
            listXml("EtherNetIP_to_Modbus", {{"Modbus_Read",
                                              {{{"Slave_ID", "7"},
                                                {"Type", "Holding Register"},
                                                {"Address", "0"},
                                                {"NPoint", "4"},
                                                {"PollTime", "100"},
                                                {"MaxError", "0"},
                                                {"Position", "0"},
                                                {"Bit", "0"},
                                                {"Mnemonic", ""}}}}}));
  CompileOptions options;
  options.trace = true;
  return compileConfiguration(18, dir.path(), options);
}

TEST(Explain, NamesBlocksFieldsAndSourcesAndHidesPassPhrases) {
  TempDir dir;
  const CompileResult r = compileWithPassPhrases(dir);
  ASSERT_TRUE(r.ok()) << r.error;
  const std::string text = explainText(r.output);
  EXPECT_EQ(text.find("topsecret"), std::string::npos);
  EXPECT_NE(text.find("(hidden)"), std::string::npos);
  EXPECT_NE(text.find("bank.bin: 26656 bytes"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("block main parameter block: offset 24576, length 2048, checksum 0x"),
            std::string::npos);
  EXPECT_NE(text.find("(matches)"), std::string::npos);
  EXPECT_EQ(text.find("DOES NOT MATCH"), std::string::npos);
  // The main block's time-out field: offset in the file, width, value, key.
  EXPECT_NE(text.find("24608   4     321 (0x00000141)  <- ParGen.xml MODBUS_MASTER_TIMEOUT"),
            std::string::npos);
  EXPECT_NE(text.find("10.168.0.5  <- ParGen.xml PROFINET_IP1-4"), std::string::npos);
  // The table, slot by slot, with the source row and attribute.
  EXPECT_NE(text.find("slot 0 at offset 26624"), std::string::npos);
  EXPECT_NE(
      text.find("26632   1     7 (0x07)  <- ModbusM_SetAccess.xml row 1 (Modbus_Read) Slave_ID"),
      std::string::npos);
}

TEST(Explain, JsonGivesEachFieldItsFilePlaceBytesAndSourceAndNoPassPhrase) {
  TempDir dir;
  const CompileResult r = compileWithPassPhrases(dir);
  ASSERT_TRUE(r.ok()) << r.error;
  const std::string json = explainJson(r.output);
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonArray banks = doc.object()["banks"].toArray();
  ASSERT_EQ(banks.size(), 3);
  const QJsonObject bank = banks[0].toObject();
  EXPECT_EQ(bank["file"].toString(), "bank.bin");
  EXPECT_EQ(bank["size"].toInt(), 26656);
  auto field = [&](const QString& source) { // the first field whose source starts so
    for (const QJsonValue f : bank["fields"].toArray())
      if (f.toObject()["source"].toString().startsWith(source)) return f.toObject();
    return QJsonObject();
  };
  // Slave 7 in the Modbus table after the trap tables (24576) and the main block (2048), at
  // byte 8 of slot 0.
  const QJsonObject slave = field("ModbusM_SetAccess.xml row 1 (Modbus_Read) Slave_ID");
  EXPECT_EQ(slave["offset"].toInt(), 26632);
  EXPECT_EQ(slave["width"].toInt(), 1);
  EXPECT_EQ(slave["bytes"].toString(), "07");
  // 321 = 0x141, little-endian, at main block offset 32.
  const QJsonObject timeout = field("ParGen.xml MODBUS_MASTER_TIMEOUT");
  EXPECT_EQ(timeout["offset"].toInt(), 24608);
  EXPECT_EQ(timeout["bytes"].toString(), "41010000");
  EXPECT_EQ(field("ParGen.xml PROFINET_IP1-4")["bytes"].toString(), "0AA80005");
  // A pass phrase is named, its bytes are not given, and no form of it appears.
  int hidden = 0;
  for (const QJsonValue f : bank["fields"].toArray())
    if (f.toObject()["bytes"].isNull()) {
      ++hidden;
      EXPECT_NE(f.toObject()["source"].toString().indexOf("SNMP_VER3"), -1);
    }
  EXPECT_EQ(hidden, 2);
  EXPECT_EQ(json.find("topsecret"), std::string::npos);
  EXPECT_EQ(json.find("746F70736563726574"), std::string::npos); // "topsecret" in hexadecimal
}

} // namespace
} // namespace tess::test
