#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "params/par_gen_descriptors.h"
#include "params/par_gen_lists.h"
#include "params/par_gen_model.h"
#include "support/test_support.h"

namespace tess {
namespace {

std::vector<Variant> allVariantNumbers() {
  std::vector<Variant> out;
  for (const VariantInfo& v : allVariants())
    out.push_back(v.variant);
  return out;
}

ParGenValues readBack(Variant variant, const std::string& xml) {
  return readParGenValues(variant, parseParGen(xml));
}

// Element names of a written document, in order.
std::vector<std::string> elementOrder(const std::string& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  std::vector<std::string> names;
  for (pugi::xml_node n : doc.document_element().children())
    names.push_back(n.name());
  return names;
}

// Every value the variant shows changed to another valid value.
ParGenValues changedValues(Variant variant) {
  ParGenValues v = newConfigurationValues(variant);
  int n = 3;
  for (const ParamDescriptor* d : descriptorsFor(variant)) {
    if (!d->hasKey()) continue;
    const std::string key = d->key();
    switch (d->encoding) {
    case Encoding::Text: v.set(key, std::to_string(n++)); break;
    case Encoding::Index:
    case Encoding::Shown:
    case Encoding::VersionFlag: v.set(key, std::to_string(listSize(d->list) - 1)); break;
    case Encoding::Flag: v.set(key, v.flag(key) ? "0" : "1"); break;
    case Encoding::Derived: v.set(key, "77"); break;
    case Encoding::Fixed: break;
    }
  }
  return v;
}

class EveryVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(EveryVariant, NewConfigurationWrittenReadsBackTheSameValues) {
  const Variant v = GetParam();
  const ParGenValues values = newConfigurationValues(v);
  EXPECT_EQ(readBack(v, parGenXml(v, values)), values);
}

TEST_P(EveryVariant, ChangedValuesWrittenReadBackTheSameValues) {
  const Variant v = GetParam();
  const ParGenValues values = changedValues(v);
  EXPECT_EQ(readBack(v, parGenXml(v, values)), values);
}

TEST_P(EveryVariant, DocumentHasRootVersionCommentAndNoDeclaration) {
  const Variant v = GetParam();
  const std::string xml = parGenXml(v, newConfigurationValues(v));
  EXPECT_EQ(xml.rfind("<Par_Gen>", 0), 0u) << xml.substr(0, 40);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_comments));
  const pugi::xml_node comment = doc.document_element().next_sibling();
  ASSERT_EQ(comment.type(), pugi::node_comment);
  EXPECT_EQ(std::string(comment.value()), "SW_VERSION = " + std::string(variantInfo(v).version));
}

TEST_P(EveryVariant, EmptyFileReadsEveryElementsDefault) {
  const Variant v = GetParam();
  const ParGenValues values = readBack(v, "<Par_Gen/>");
  for (const ParamDescriptor* d : descriptorsFor(v))
    if (d->hasKey() && !d->reader && d->encoding != Encoding::VersionFlag) {
      EXPECT_EQ(values.get(d->key()), d->def) << d->element;
    }
}

INSTANTIATE_TEST_SUITE_P(ParGen, EveryVariant, ::testing::ValuesIn(allVariantNumbers()),
                         [](const auto& info) { return "Variant" + std::to_string(info.param); });

TEST(ParGenWriting, Variant0WritesItsElementsInTableOrder) {
  const std::vector<std::string> expected = {"PROFINET_IP1",
                                             "PROFINET_IP2",
                                             "PROFINET_IP3",
                                             "PROFINET_IP4",
                                             "PROFINET_SM1",
                                             "PROFINET_SM2",
                                             "PROFINET_SM3",
                                             "PROFINET_SM4",
                                             "PROFINET_GAT1",
                                             "PROFINET_GAT2",
                                             "PROFINET_GAT3",
                                             "PROFINET_GAT4",
                                             "PROFINET_EN_GAT",
                                             "PROFINET_PORT",
                                             "PROFINET_NAME_STA",
                                             "PROFINET_SEND_BACK_CAN_MESS",
                                             "PROFINET_SEND_REPLAY_TUNNEL_PORT",
                                             "PROFINET_NB_IN",
                                             "PROFINET_NB_OUT",
                                             "PROFINET_ENABLE_DIAGNOSTIC",
                                             "PROFINET_DIAGNOSTIC_ADDRESS",
                                             "PROFINET_ENABLE_MODBUS_POLLS",
                                             "PROFINET_MODBUS_POLLS_ADDRESS",
                                             "CAN_BAUDRATE"};
  EXPECT_EQ(elementOrder(parGenXml(0, newConfigurationValues(0))), expected);
  // Variant 27 has no CAN polls.
  auto without = expected;
  std::erase(without, "PROFINET_ENABLE_MODBUS_POLLS");
  std::erase(without, "PROFINET_MODBUS_POLLS_ADDRESS");
  EXPECT_EQ(elementOrder(parGenXml(27, newConfigurationValues(27))), without);
}

TEST(ParGenWriting, Variant15WritesTheAgentBlockBeforeTheCanBlock) {
  const auto names = elementOrder(parGenXml(15, newConfigurationValues(15)));
  const std::vector<std::string> tail = {"PROFINET_NAME_STA",
                                         "SNMP_VERSION1",
                                         "SNMP_VERSION2",
                                         "SNMP_VERSION3",
                                         "SNMP_VER3_USER",
                                         "SNMP_VER3_SECURITY_LEVEL",
                                         "SNMP_VER3_AUTHORITY",
                                         "SNMP_VER3_AUTHORITY_MODE",
                                         "SNMP_VER3_PRIVACY",
                                         "SNMP_VER3_PRIVACY_MODE",
                                         "SNMP_VER3_PRIVACY_HEX",
                                         "PROFINET_SEND_BACK_CAN_MESS",
                                         "PROFINET_SEND_REPLAY_TUNNEL_PORT",
                                         "SNMP_AUX_INT_DIM",
                                         "SNMP_Contact",
                                         "SNMP_Location",
                                         "CAN_BAUDRATE"};
  ASSERT_EQ(names.size(), 14 + tail.size());
  EXPECT_EQ(std::vector<std::string>(names.begin() + 14, names.end()), tail);
}

TEST(ParGenWriting, StoresShownTextsFlagsAndVersionFlags) {
  ParGenValues v = newConfigurationValues(15);
  v.set("SNMP_VERSION", "1");
  v.set("SNMP_VER3_SECURITY_LEVEL", "2");
  v.set("SNMP_VER3_AUTHORITY_MODE", "1");
  v.set("SNMP_VER3_PRIVACY_MODE", "1");
  v.set("SNMP_VER3_PRIVACY_HEX", "1");
  const ParGenFile f = parseParGen(parGenXml(15, v));
  EXPECT_EQ(f.text("SNMP_VERSION1"), "0");
  EXPECT_EQ(f.text("SNMP_VERSION2"), "1");
  EXPECT_EQ(f.text("SNMP_VERSION3"), "0");
  EXPECT_EQ(f.text("SNMP_VER3_SECURITY_LEVEL"), "Auth Priv");
  EXPECT_EQ(f.text("SNMP_VER3_AUTHORITY_MODE"), "SHA");
  EXPECT_EQ(f.text("SNMP_VER3_PRIVACY_MODE"), "AES");
  EXPECT_EQ(f.text("SNMP_VER3_PRIVACY_HEX"), "1");
  EXPECT_EQ(f.text("CAN_BAUDRATE"), "9");
}

TEST(ParGenWriting, FixedElementsIgnoreTheFields) {
  ParGenValues v21 = newConfigurationValues(21);
  v21.set("PROFINET_NB_OUT", "12");
  v21.set("PROFINET_AUTO_CALC_BYTE", "1");
  const ParGenFile f21 = parseParGen(parGenXml(21, v21));
  EXPECT_EQ(f21.text("PROFINET_NB_OUT"), "1024");
  EXPECT_EQ(f21.text("PROFINET_AUTO_CALC_BYTE"), "0");

  ParGenValues v30 = newConfigurationValues(30);
  v30.set("SNMP_MapType", "0");
  EXPECT_EQ(parseParGen(parGenXml(30, v30)).text("SNMP_MapType"), "1");
  EXPECT_EQ(parseParGen(parGenXml(1018, newConfigurationValues(1018))).text("SNMP_MapType"), "1");
}

TEST(ParGenWriting, OnlyTheVariantsElementsAreWritten) {
  const std::string xml =
      "<Par_Gen><SNMP_Contact>x</SNMP_Contact><DNETS_ID_DEV>5</DNETS_ID_DEV></Par_Gen>";
  const auto names = elementOrder(parGenXml(0, readBack(0, xml)));
  EXPECT_EQ(std::count(names.begin(), names.end(), "SNMP_Contact"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "DNETS_ID_DEV"), 0);
}

TEST(ParGenWriting, DmxStoresChannelsAndDirectionAsTheSizes) {
  ParGenValues v = newConfigurationValues(22);
  v.set("DMX_TYPE", "0"); // IN
  v.set("DMX_CHANNELS", "100");
  ParGenFile f = parseParGen(parGenXml(22, v));
  EXPECT_EQ(f.text("PROFINET_NB_IN"), "1");
  EXPECT_EQ(f.text("PROFINET_NB_OUT"), "100");
  EXPECT_EQ(f.text("DMX_TYPE"), "0");
  v.set("DMX_TYPE", "1"); // OUT
  f = parseParGen(parGenXml(22, v));
  EXPECT_EQ(f.text("PROFINET_NB_IN"), "100");
  EXPECT_EQ(f.text("PROFINET_NB_OUT"), "1");
  EXPECT_EQ(f.text("DMX_TYPE"), "1");
}

TEST(ParGenWriting, WritesAtomicallyAndKeepsBlankTexts) {
  test::TempDir dir;
  ParGenValues v = newConfigurationValues(16);
  v.set("SNMP_Contact", "  ");
  v.set("SNMP_Location", " Hall 3 ");
  ASSERT_TRUE(writeParGen(dir.path() / "ParGen.xml", 16, v));
  const LoadedParGen loaded = loadParGen(16, dir.path() / "ParGen.xml");
  EXPECT_TRUE(loaded.exists);
  EXPECT_TRUE(loaded.wellFormed);
  EXPECT_EQ(loaded.values.get("SNMP_Contact"), "  ");
  EXPECT_EQ(loaded.values.get("SNMP_Location"), " Hall 3 ");
}

struct NewVersusFile {
  Variant variant;
  const char* key;
  const char* newConfiguration;
  const char* fileWithoutElement;
};

TEST(ParGenReading, NewConfigurationStartsDifferentlyFromAFileLackingTheElement) {
  const NewVersusFile cases[] = {
      {18, "SNMP_MapType", "1", "0"},
      {19, "SNMP_MapType", "0", "0"},
      {5, "MODBUS_SLAVE_READ_INPUT_REG", "1", "0"},
      {26, "MODBUS_SLAVE_READ_INPUT_REG", "1", "0"},
      {12, "Modbus_TCP_Slave_READ_INPUT_REG", "1", "0"},
      {17, "Modbus_TCP_Slave_READ_INPUT_REG", "1", "0"},
      {8, "CANopen_Sync_Time", "0", "1000"},
      {13, "EtherNetIP_IP4", "10", "5"},
      {35, "EtherNetIP_IP4", "10", "5"},
      {0, "PROFINET_PORT", "2000", "2000"},
      {1, "PROFINET_PORT", "34964", "34964"},
      {22, "DMX_CHANNELS", "512", "512"},
      {22, "DMX_TYPE", "1", "1"},
  };
  for (const NewVersusFile& c : cases) {
    EXPECT_EQ(newConfigurationValues(c.variant).get(c.key), c.newConfiguration)
        << c.variant << " " << c.key;
    EXPECT_EQ(readBack(c.variant, "<Par_Gen/>").get(c.key), c.fileWithoutElement)
        << c.variant << " " << c.key;
  }
}

struct ReadCase {
  Variant variant;
  const char* xml; // children of Par_Gen
  const char* key;
  const char* expected;
};

TEST(ParGenReading, ReadsLenientlyWithTheRulesOfEachElement) {
  const ReadCase cases[] = {
      // Later version elements win.
      {15, "<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION3>1</SNMP_VERSION3>", "SNMP_VERSION", "2"},
      {15, "<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION3>0</SNMP_VERSION3>", "SNMP_VERSION", "0"},
      {20, "<SNMP_VERSION2>1</SNMP_VERSION2>", "SNMP_VERSION", "1"},
      {15, "<SNMP_VERSION1>yes</SNMP_VERSION1>", "SNMP_VERSION", "2"},
      // Shown texts: trimmed, any case.
      {15, "<SNMP_VER3_SECURITY_LEVEL> auth priv </SNMP_VER3_SECURITY_LEVEL>",
       "SNMP_VER3_SECURITY_LEVEL", "2"},
      {15, "<SNMP_VER3_SECURITY_LEVEL>AUTH NOPRIV</SNMP_VER3_SECURITY_LEVEL>",
       "SNMP_VER3_SECURITY_LEVEL", "1"},
      {15, "<SNMP_VER3_SECURITY_LEVEL>Auth</SNMP_VER3_SECURITY_LEVEL>", "SNMP_VER3_SECURITY_LEVEL",
       "0"},
      {16, "<SNMP_VER3_AUTHORITY_MODE>sha</SNMP_VER3_AUTHORITY_MODE>", "SNMP_VER3_AUTHORITY_MODE",
       "1"},
      {16, "<SNMP_VER3_PRIVACY_MODE>Aes</SNMP_VER3_PRIVACY_MODE>", "SNMP_VER3_PRIVACY_MODE", "1"},
      {21, "<SNMP_MAP>variable</SNMP_MAP>", "SNMP_MAP", "1"},
      {21, "<SNMP_MAP>other</SNMP_MAP>", "SNMP_MAP", "0"},
      // Flags: only "1" is on.
      {0, "<PROFINET_EN_GAT>true</PROFINET_EN_GAT>", "PROFINET_EN_GAT", "0"},
      {0, "<PROFINET_EN_GAT>1</PROFINET_EN_GAT>", "PROFINET_EN_GAT", "1"},
      // Indexes: a non-number or an item the list lacks gives the default.
      {0, "<CAN_BAUDRATE>abc</CAN_BAUDRATE>", "CAN_BAUDRATE", "9"},
      {0, "<CAN_BAUDRATE>3</CAN_BAUDRATE>", "CAN_BAUDRATE", "3"},
      {0, "<CAN_BAUDRATE>10</CAN_BAUDRATE>", "CAN_BAUDRATE", "9"},
      // Texts exactly as stored.
      {0, "<PROFINET_IP1>abc</PROFINET_IP1>", "PROFINET_IP1", "abc"},
      // Values that are never read back.
      {2, "<PROFINET_PORT>2000</PROFINET_PORT>", "PROFINET_PORT", "34964"},
      {4, "<PROFINET_PORT>3000</PROFINET_PORT>", "PROFINET_PORT", "3000"},
      {3, "<PROFIBUS_SLAVE_BAUDRATE>1</PROFIBUS_SLAVE_BAUDRATE>", "PROFIBUS_SLAVE_BAUDRATE", "0"},
      {13, "<EtherNetIP_PORT>1</EtherNetIP_PORT>", "EtherNetIP_PORT", "44818"},
      // DMX: the direction chooses which size holds the channels.
      {22,
       "<DMX_TYPE>0</DMX_TYPE><PROFINET_NB_IN>1</PROFINET_NB_IN><PROFINET_NB_OUT>100</"
       "PROFINET_NB_OUT>",
       "DMX_CHANNELS", "100"},
      {22,
       "<DMX_TYPE>1</DMX_TYPE><PROFINET_NB_IN>64</PROFINET_NB_IN><PROFINET_NB_OUT>1</"
       "PROFINET_NB_OUT>",
       "DMX_CHANNELS", "64"},
      {29, "<DMX_TYPE>x</DMX_TYPE><PROFINET_NB_IN>64</PROFINET_NB_IN>", "DMX_TYPE", "1"},
      {29, "<DMX_TYPE>0</DMX_TYPE>", "DMX_CHANNELS", "512"},
  };
  for (const ReadCase& c : cases)
    EXPECT_EQ(readBack(c.variant, std::string("<Par_Gen>") + c.xml + "</Par_Gen>").get(c.key),
              c.expected)
        << c.variant << " " << c.xml;
}

TEST(ParGenReading, OemEditionBKeepsItsHiddenModbusValues) {
  const std::string xml = "<Par_Gen><MODBUS_MASTER_BAUDRATE>3</MODBUS_MASTER_BAUDRATE>"
                          "<MODBUS_MASTER_TIMEOUT>2500</MODBUS_MASTER_TIMEOUT></Par_Gen>";
  const ParGenFile f = parseParGen(parGenXml(2004, readBack(2004, xml)));
  EXPECT_EQ(f.text("MODBUS_MASTER_BAUDRATE"), "3");
  EXPECT_EQ(f.text("MODBUS_MASTER_TIMEOUT"), "2500");
  EXPECT_EQ(f.text("MODBUS_MASTER_NB_IN"), "512");
}

TEST(ParGenReading, BrokenFileReadsAsDefaultsAndMissingFileAsNewConfiguration) {
  test::TempDir dir;
  const auto path = dir.path() / "ParGen.xml";
  LoadedParGen missing = loadParGen(18, path);
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing.values.get("SNMP_MapType"), "1");

  test::writeText(path, "<Par_Gen><SNMP_MapType>1</SNMP_MapType>");
  LoadedParGen broken = loadParGen(18, path);
  EXPECT_TRUE(broken.exists);
  EXPECT_FALSE(broken.wellFormed);
  EXPECT_EQ(broken.values, readBack(18, "<Par_Gen/>"));
  EXPECT_EQ(test::readText(path), "<Par_Gen><SNMP_MapType>1</SNMP_MapType>");
}

} // namespace
} // namespace tess
