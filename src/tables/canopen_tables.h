#pragma once
// The CANopen tables: SDO server and client access, PDOs, the restart list and node guarding.

#include <string>

#include "tables/list_schema.h"

namespace tess {

const ListSchema& sdoServerSchema(); // TFSet_SDO_Server_Access, SDO_Server_CANopen.xml
const ListSchema& sdoClientSchema(); // TFSet_SDO_Client_Access, SDO_Client_CANopen.xml
const ListSchema& pdoSchema();       // TFSet_PDO_Access, PDO_CANopen.xml
const ListSchema& reStartSchema();   // TFReStart_Devices, ReStart_CANopen.xml
const ListSchema& nodeGuardSchema(); // TFNodeGuard, NodeGuard.xml

// The sizes of the arrays on the gateway's other side: PROFINET_NB_IN and PROFINET_NB_OUT of
// ParGen.xml, 1440 when missing or not a number.
int canopenArrayIn(const ParGenFile& parGen);
int canopenArrayOut(const ParGenFile& parGen);

std::string checkSdoServer(const CheckContext& context, const TableCells& data);

// The object dictionary's rules on SDO server entries, worded once for the table's check and the
// EDS writer. Sub-index 255 of an object is its structure (never data).
constexpr int kSdoStructureSubIndex = 255;
std::string sdoIndexText(int index); // "0x2000"
std::string sdoSizeConflictText(int index, int sub, int firstBytes, int secondBytes);
std::string sdoSubZeroConflictText(int index);
std::string sdoStructureSubIndexText();
std::string checkSdoClient(const CheckContext& context, const TableCells& data);
std::string checkPdo(const CheckContext& context, const TableCells& data);
std::string checkNodeGuard(const CheckContext& context, const TableCells& data);

} // namespace tess
