// List-file readers with the table builders: the dialogs' reader and checks, and the compiler's
// reader with every table builder; both readers must agree on the rows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/table_canopen.h"
#include "compiler/table_modbus.h"
#include "compiler/table_pgn.h"
#include "compiler/table_traps.h"
#include "tables/can_frames.h"
#include "tables/list_document.h"
#include "tables/list_file.h"

namespace {

// The builders stop a compile with exceptions; anything else escaping is a fault.
template <typename F> void guarded(F f) {
  try {
    f();
  } catch (const tess::TableError&) {
  } catch (const tess::CompileError&) {
  } catch (const std::out_of_range&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess;
  static const LanguageTable lang;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The dialogs: the CAN frame tables with their checks.
  for (const ListSchema* schema : {&canRecFramesSchema(), &canSendFramesSchema()}) {
    TableEnv env;
    env.variant = 0;
    const ListReadResult read = readListBytes(bytes, "fuzz.xml", schema->sectionNames());
    TableData table = emptyTable(*schema, env);
    if (fillTable(*schema, env, read.file, "fuzz.xml", table).empty() && read.ok())
      (void)schema->check(CheckContext{lang, env}, table);
  }

  // The compiler's reader agrees with the dialogs' reader on every well-formed file.
  const std::vector<std::string> sections = {"Modbus_Read", "Modbus_Write"};
  const ListDocument doc = ListDocument::parse(bytes, "fuzz.xml", sections);
  const ListReadResult full = readListBytes(bytes, "fuzz.xml", sections);
  if (doc.ok() != full.ok()) __builtin_trap();
  if (doc.ok())
    for (std::size_t s = 0; s < sections.size(); ++s)
      if (doc.rows(sections[s]).size() != full.file.sections[s].rows.size()) __builtin_trap();

  guarded([&] { (void)buildModbusTable(&doc, 4, 1); });
  guarded([&] { (void)buildModbusTcpTable(&doc, 19, 1); });
  const ListDocument traps =
      ListDocument::parse(bytes, "fuzz.xml", {"SNMP_Trap_Read", "SNMP_Trap_Write"});
  guarded([&] { (void)buildTrapTables(&traps, 18); });
  const ListDocument rows = ListDocument::parse(bytes, "fuzz.xml", {});
  guarded([&] { (void)buildPgnTables(&rows, &rows, PgnOptions{}); });
  guarded([&] { (void)buildNodeList(&rows, &rows); });
  const ListDocument dmx = ListDocument::parse(bytes, "fuzz.xml", {}, "Row");
  guarded([&] { (void)buildDmxTable(&dmx); });
  const ListDocument sdo = ListDocument::parse(bytes, "fuzz.xml", {"SDO_Read", "SDO_Write"});
  const ListDocument pdo = ListDocument::parse(bytes, "fuzz.xml", {"Receive_PDO", "Transmit_PDO"});
  guarded([&] { (void)buildCanopenTables(&sdo, &sdo, &pdo); });
  return 0;
}
