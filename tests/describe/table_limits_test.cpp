// The description files are made only from tables that fit: a list file holding more rows than
// its table is refused (and only one row past the table is kept in memory to tell).
#include <gtest/gtest.h>

#include "describe/eds.h"
#include "describe/gsdml.h"
#include "describe/mib.h"
#include "support/test_support.h"

namespace tess {
namespace {

std::string rows(const std::string& head, const std::string& row, int count,
                 const std::string& tail) {
  std::string xml = head;
  for (int i = 0; i < count; ++i)
    xml += row;
  return xml + tail;
}

TEST(DescribeTableLimits, AListFileLongerThanItsTableIsRefused) {
  const std::string sdoRow = "<row Index=\"0x2000\" SubIndex=\"1\" NByte=\"2\" Mnemonic=\"\"/>";
  const std::string trapRow = "<row Enable=\"N\" Description=\"x\" Type=\"INT\"/>";
  const std::string j1939Row = "<row PGN=\"65262\" TP=\"N\" TP_NByte=\"8\"/>";
  const auto sdo = [&](int n) {
    return rows("<SDO_Server><SDO_Read>", sdoRow, n, "</SDO_Read></SDO_Server>");
  };
  const auto trap = [&](int n) {
    return rows("<SNMP_Trap><SNMP_Trap_Read>", trapRow, n, "</SNMP_Trap_Read></SNMP_Trap>");
  };
  const auto j1939 = [&](int n) {
    return rows("<Receive_J1939>", j1939Row, n, "</Receive_J1939>");
  };
  const struct {
    const char* file;
    std::string xml;
    std::string error; // empty: accepted
  } cases[] = {
      {"SDO_Server_CANopen.xml", sdo(500), ""},
      {"SDO_Server_CANopen.xml", sdo(5000),
       "SDO_Server_CANopen.xml holds more than 500 rows in SDO_Read; the EDS file was not "
       "written."},
      {"SNMP_Trap.xml", trap(256), ""},
      {"SNMP_Trap.xml", trap(257),
       "SNMP_Trap.xml holds more than 256 rows in SNMP_Trap_Read; the MIB file was not written."},
      {"J1939_Rec_Frames.xml", j1939(62), ""},
      {"J1939_Rec_Frames.xml", j1939(63),
       "J1939_Rec_Frames.xml holds more than 62 rows; the description file was not written."},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    test::writeText(dir.path() / c.file, c.xml);
    const std::string file = c.file;
    std::string error;
    if (file.starts_with("SDO"))
      error = readEdsInput(dir.path()).error;
    else if (file.starts_with("SNMP"))
      error = readMibObjects(32, dir.path(), LanguageTable()).error;
    else
      error = readGsdmlValues(6, dir.path()).error;
    EXPECT_EQ(error, c.error) << c.file << " with " << c.xml.size() << " bytes";
  }
}

} // namespace
} // namespace tess
