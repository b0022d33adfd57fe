#pragma once
// The Modbus master access tables: serial (counted, 1024 slots) and TCP (960 slots, whole).

#include "compiler/table_support.h"
#include "shell/variant_registry.h"

namespace tess {

constexpr std::size_t kModbusRecordSize = 32;
constexpr std::size_t kModbusSlots = 1024;
constexpr std::size_t kModbusTcpSlots = 960;

struct ModbusTable {
  Bytes bytes; // used records only (serial) or all 960 slots (TCP)
  int count = 0;
  BlockPatches patches;      // the count at main and K64 offset 72
  std::vector<SlotRow> rows; // the row of each used slot
  FieldNotes notes;          // when traced: offsets inside the table
};

// SNMP value format code of a Format_SNMP text ("Byte" 0 ... "Float to Int 8 bytes" 9, else 0).
int snmpValueFormat(std::string_view text);

// ModbusM_SetAccess.xml (file nullptr when missing). mapType is the family's SNMP map type.
ModbusTable buildModbusTable(const ListDocument* file, Variant variant, int mapType,
                             bool trace = false);
// ModbusTCPM_SetAccess.xml.
ModbusTable buildModbusTcpTable(const ListDocument* file, Variant variant, int mapType,
                                bool trace = false);

// The access rows the first `count` records hold, read back by the same rows that wrote them:
// read rows, then write rows (told apart by the function code). Enabled, as only those are stored.
RecoveredRows recoverModbusTable(std::span<const std::uint8_t> records, std::size_t count,
                                 bool tcp);

} // namespace tess
