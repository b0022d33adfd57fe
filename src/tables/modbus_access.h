#pragma once
// The Modbus master access tables: serial (ModbusM_SetAccess.xml) and TCP
// (ModbusTCPM_SetAccess.xml). Schemas, the array sizes and SNMP mapping mode they follow, the OK
// checks, and a reader of the polls the serial file defines.

#include <filesystem>
#include <string>
#include <vector>

#include "tables/list_schema.h"

namespace tess {

const ListSchema& modbusSetAccessSchema();    // TFSetAccess
const ListSchema& modbusTcpSetAccessSchema(); // TFModbus_TCP_Master_Set_Access

std::string checkModbusSetAccess(const CheckContext& context, const TableCells& data);
std::string checkModbusTcpSetAccess(const CheckContext& context, const TableCells& data);

// The array sizes of the pages: positions of the read page run 0..readSize-1, those of the write
// page 0..writeSize-1.
struct ModbusArraySizes {
  int readSize = 1024;
  int writeSize = 1024;
};
ModbusArraySizes modbusArraySizes(const TableEnv& env, bool tcp);
// Select_Type_Map: 1 in the SNMP variants unless ParGen.xml says otherwise, 0 elsewhere.
int modbusMappingMode(const TableEnv& env, bool tcp);
// The "Format SNMP" columns are shown (and their check runs) only with mapping mode 0 in the
// variant that lets the user choose.
bool modbusFormatShown(const TableEnv& env, bool tcp);

// One poll of the serial master as the file lists it: read rows, then write rows, in file order.
struct ModbusPoll {
  bool write = false;
  int fileRow = 0;     // 1-based within its section
  bool enabled = true; // Enable "Y" or missing: the poll takes a slot of the device's table
  std::string slaveId, type, address, nPoint, mnemonic;
};
struct ModbusPollList {
  bool exists = false;
  std::vector<ModbusPoll> polls;
  std::string error; // the file is not well-formed XML
};
ModbusPollList readModbusPolls(const std::filesystem::path& setAccessFile);
// The numbered polls of the device (poll n is the n-th enabled entry).
std::vector<ModbusPoll> devicePolls(const ModbusPollList& list);

} // namespace tess
