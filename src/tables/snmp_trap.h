#pragma once
// The SNMP trap access table (SNMP_Trap.xml): its schema, the variant rules of its columns and the
// trap-row checks. The checks take plain rows so the M-Bus trap list, which has no file of its
// own, runs the same rules.

#include <string>
#include <string_view>
#include <vector>

#include "tables/list_schema.h"

namespace tess {

// The cells of one trap row that the checks read; cells a dialog lacks stay empty.
struct TrapRow {
  std::string enable;
  std::string community;
  std::string type;
  std::string onTimer;
  std::string time;
  std::string position;
  std::string bit;
  std::string numBits;
  std::string description;
  std::string ipAddress;
  std::string conversion;
};

// "Y" after trimming, ignoring case, as the compiler and the row numbering read it.
bool trapRowEnabled(std::string_view enable);

// TFSNMP_Trap_Access: the enabled rows of the read page, then those of the write page, then the
// descriptions of both pages. Rows are given from row 1 to the end of each table; the message
// names the row by its position. Empty when every row passes.
std::string checkTrapAccessRows(const LanguageTable& lang, const std::vector<TrapRow>& read,
                                const std::vector<TrapRow>& write, bool conversionShown);

// TFSNMP_Trap_Access_MBus: every row (community, timer, description, address), then the
// descriptions. Empty when every row passes.
std::string checkMBusTrapRows(const LanguageTable& lang, const std::vector<TrapRow>& rows);

// The schema of TFSNMP_Trap_Access.
const ListSchema& snmpTrapSchema();
std::string checkSnmpTrap(const CheckContext& context, const TableCells& data);

// The SNMP mapping mode of variants 17, 18 and 19 read from ParGen.xml: 1 when the file is missing
// or cannot be searched, else the integer text of SNMP_MapType (0 when absent or not a number).
int trapMappingMode(const ParGenFile& parGen);
// Hide_Columns of the trap dialog.
bool trapOnCommandShown(Variant variant);
bool trapConversionShown(const TableEnv& env);
bool trapWritePageShown(Variant variant);

// The rows of a trap grid up to the end of its table, as the checks read them.
std::vector<TrapRow> trapRows(const GridDef& grid, const GridCells& data);

} // namespace tess
