// Values that would reach the device wrong are refused by the dialogs' checks, `check` and the
// compile alike: M-Bus primary addresses beyond one byte, texts longer than their fields, an
// SNMP version 3 agent without a user.
#include <gtest/gtest.h>

#include "compiler/configuration_check.h"
#include "compiler_test_util.h"
#include "params/par_gen_check.h"
#include "params/par_gen_counts.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_model.h"

namespace tess::test {
namespace {

std::string meter(const std::string& primary, const std::string& type = "0") {
  return "<M-Bus_Network><Nodo ID_Primary=\"" + primary + "\" Node_ID_Type=\"" + type +
         "\" Descrizione=\"heat\"><Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" "
         "Dim=\"1\"/></Nodo></M-Bus_Network>";
}

const std::string kPrimaryRefused =
    "Error!! Primary ID Node M-Bus must be between 0 and 255 (M_Bus.xml node 1 (\"heat\"): ";
const std::string kReservedWarning = "Warning: M_Bus.xml node 1 (\"heat\") is polled at primary "
                                     "address ";

TEST(CheckRefusals, NewRefusalsAndWarnings) {
  const std::string v3 = "<SNMP_VERSION1>0</SNMP_VERSION1><SNMP_VERSION2>0</SNMP_VERSION2>"
                         "<SNMP_VERSION3>1</SNMP_VERSION3>";
  const std::string noUser = "SNMP version 3 needs a User name: the agent cannot answer a "
                             "version 3 request without one.";
  const struct Case {
    const char* name;
    Variant variant;
    std::string parGen; // children of Par_Gen; none: no file
    std::string mbus;   // M_Bus.xml; none: no file
    std::string refusal;
    std::string warning;
  } cases[] = {
      {"PrimaryMinusOne", 10, "", meter("-1"), kPrimaryRefused + "-1)", ""},
      {"Primary256", 10, "", meter("256"), kPrimaryRefused + "256)", ""},
      {"Primary65536", 10, "", meter("65536"), kPrimaryRefused + "65536)", ""},
      {"Primary0", 10, "", meter("0"), "", ""},
      {"Primary250", 10, "", meter("250"), "", ""},
      {"Primary251Reserved", 10, "", meter("251"), "", kReservedWarning + "251;"},
      {"Primary255Broadcast", 10, "", meter("255"), "", kReservedWarning + "255;"},
      {"PrimaryUnusedBySecondaryNode", 10, "", meter("300", "1"), "", ""},
      {"StationName31", 0, "<PROFINET_NAME_STA>" + std::string(31, 'n') + "</PROFINET_NAME_STA>",
       "", "", ""},
      {"StationName32", 0, "<PROFINET_NAME_STA>" + std::string(32, 'n') + "</PROFINET_NAME_STA>",
       "", "PROFINET Name of Station: at most 31 characters are allowed (32 given).", ""},
      {"StationName41", 0, "<PROFINET_NAME_STA>" + std::string(41, 'n') + "</PROFINET_NAME_STA>",
       "", "PROFINET Name of Station: at most 31 characters are allowed (41 given).", ""},
      {"Variant23StationName16", 23,
       "<PROFINET_NAME_STA>" + std::string(16, 'n') + "</PROFINET_NAME_STA>", "",
       "SNMP Name of Station: at most 15 characters are allowed (16 given).", ""},
      {"MBusStationName16", 10,
       "<PROFINET_NAME_STA>" + std::string(16, 'n') + "</PROFINET_NAME_STA>", "",
       "PROFINET Name of Station: at most 15 characters are allowed (16 given).", ""},
      {"AgentStationName16", 20,
       "<SNMP_Name_of_Station>" + std::string(16, 's') + "</SNMP_Name_of_Station>", "",
       "SNMP Name of Station: at most 15 characters are allowed (16 given).", ""},
      {"SnmpV3WithoutUser", 15, v3, "", noUser, ""},
      {"SnmpV3BlankUser", 20, v3 + "<SNMP_VER3_USER>  </SNMP_VER3_USER>", "", noUser, ""},
      {"SnmpV3WithUser", 15, v3 + "<SNMP_VER3_USER>ops</SNMP_VER3_USER>", "", "", ""},
      // The compiler sets only the versions the file names: no version 3 agent, no user needed.
      {"NoVersionInTheFile", 15, "<SNMP_Contact>ops</SNMP_Contact>", "", "", ""},
      {"SnmpV1WithoutUser", 15, "<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION3>0</SNMP_VERSION3>",
       "", "", ""},
  };
  const LanguageTable lang;
  for (const Case& c : cases) {
    TempDir dir;
    if (!c.parGen.empty())
      writeText(dir.path() / "ParGen.xml", "<Par_Gen>" + c.parGen + "</Par_Gen>");
    if (!c.mbus.empty()) writeText(dir.path() / "M_Bus.xml", c.mbus);
    std::string warning;
    std::string failure = firstConfigurationFailure(c.variant, lang, dir.path());
    mbusNetworkFailure(c.variant, lang, dir.path(), &warning);
    EXPECT_EQ(failure, c.refusal) << c.name;
    EXPECT_EQ(warning.substr(0, c.warning.size()), c.warning) << c.name;
    EXPECT_EQ(warning.empty(), c.warning.empty()) << c.name << ": " << warning;
    const CompileResult r = compileConfiguration(c.variant, dir.path());
    EXPECT_EQ(r.error, c.refusal) << c.name;
  }
}

// Without the checks, the compile still never wraps a primary address into its four bytes.
TEST(CheckRefusals, CompileRefusesAPrimaryAddressBeyondOneByteEvenUnchecked) {
  for (const char* primary : {"-1", "256", "65536"}) {
    TempDir dir;
    writeText(dir.path() / "M_Bus.xml", meter(primary));
    CompileOptions options;
    options.runChecks = false;
    const CompileResult r = compileConfiguration(10, dir.path(), options);
    EXPECT_EQ(r.error, std::string("M_Bus.xml node 1 (\"heat\") ID_Primary: ") + primary +
                           " does not fit its field (0 to 255).");
  }
}

// Every text of the parameter table at its maximum passes and one character more is refused,
// saying the maximum; and the maximum fits the bank field it is compiled into, the station names
// with their terminator.
TEST(CheckRefusals, EveryTextFieldTakesItsTableMaximumAndNoMore) {
  const LanguageTable lang;
  for (const VariantInfo& info : allVariants()) {
    const Variant variant = info.variant;
    ParGenValues all = newConfigurationValues(variant);
    if (findDescriptor(variant, "SNMP_VER3_USER")) all.set("SNMP_VER3_USER", "ops");
    std::vector<const ParamDescriptor*> texts;
    for (const ParamDescriptor* d : descriptorsFor(variant))
      if (d->maxLength > 0 && !d->range.present && d->hasKey()) texts.push_back(d);
    for (const ParamDescriptor* d : texts) {
      ParGenValues values = all;
      values.set(d->key(), std::string(static_cast<std::size_t>(d->maxLength), 'x'));
      EXPECT_EQ(controlloDati(variant, values, lang, {}).find("characters are allowed"),
                std::string::npos)
          << variant << " " << d->key();
      values.set(d->key(), std::string(static_cast<std::size_t>(d->maxLength) + 1, 'x'));
      const std::string message = controlloDati(variant, values, lang, {});
      EXPECT_NE(message.find(": at most " + std::to_string(d->maxLength) +
                             " characters are allowed (" + std::to_string(d->maxLength + 1) +
                             " given)."),
                std::string::npos)
          << variant << " " << d->key() << ": " << message;
      all.set(d->key(), std::string(static_cast<std::size_t>(d->maxLength), 'x'));
    }
    TempDir dir;
    ASSERT_TRUE(writeParGen(dir.path() / "ParGen.xml", variant, all));
    CompileOptions options;
    options.trace = true;
    options.runChecks = false;
    const CompileResult r = compileConfiguration(variant, dir.path(), options);
    ASSERT_TRUE(r.ok()) << variant << ": " << r.error;
    for (const BankImage& bank : r.output.banks)
      for (const BlockInfo& block : bank.blocks)
        for (const FieldNote& note : block.notes)
          for (const ParamDescriptor* d : texts) {
            const std::string source = "ParGen.xml " + d->key();
            if (!note.text || note.source.compare(0, source.size(), source) != 0 ||
                (note.source.size() > source.size() && note.source[source.size()] != ' '))
              continue;
            const bool terminated =
                d->key() == "PROFINET_NAME_STA" || d->key() == "SNMP_Name_of_Station";
            EXPECT_GE(note.width, d->maxLength + (terminated ? 1 : 0))
                << variant << " " << bank.file << " " << note.source;
          }
  }
}

// Messages say where and why: the line and column of an XML fault (columns count characters),
// and an integer too large for any field is out of range rather than no integer.
TEST(CheckRefusals, MessagesSayWhereAndWhy) {
  const struct Case {
    const char* name;
    Variant variant;
    const char* file;
    std::string text;
    std::string expected; // a part of the message, with and without the checks
    bool checked = true;  // false: the table's own check speaks first
  } cases[] = {
      {"ParGenLineAndColumn", 0, "ParGen.xml",
       "<Par_Gen>\n<A>1</A>\n<B d=\"\xC3\xA9\" x=1/></Par_Gen>", "at line 3, column 12)"},
      {"MBusLineAndColumn", 10, "M_Bus.xml", "<M-Bus_Network>\n  <Nodo x=1/></M-Bus_Network>",
       "at line 2, column 11."},
      {"MBusOutOfRange", 10, "M_Bus.xml",
       "<M-Bus_Network><Nodo><Variabile Type=\"99999999999999999999\" Fun_Field=\"0\" "
       "Dim=\"1\"/></Nodo></M-Bus_Network>",
       "attribute Type \"99999999999999999999\" is out of range."},
      {"ListOutOfRange", 0, "CAN_Rec_Frames.xml",
       listXml("PROFINET_to_Receive_CAN", {{"Receive_Frames",
                                            {{{"Cob_Id", "99999999999999999999"},
                                              {"Type", "2.0A (11 bits)"},
                                              {"Dimension", "8"},
                                              {"TimeOut", "0"},
                                              {"Mnemonic", ""}}}}}),
       "'99999999999999999999' is out of range", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeText(dir.path() / c.file, c.text);
    CompileOptions unchecked;
    unchecked.runChecks = false;
    for (const bool checks : {true, false}) {
      if (checks && !c.checked) continue;
      const CompileResult r =
          compileConfiguration(c.variant, dir.path(), checks ? CompileOptions() : unchecked);
      EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.name << ": " << r.error;
    }
  }
}

} // namespace
} // namespace tess::test
