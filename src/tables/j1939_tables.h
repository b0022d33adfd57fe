#pragma once
// The J1939 receive and transmit parameter-group tables: schemas and OK checks.

#include <string>

#include "tables/list_schema.h"

namespace tess {

// Bytes the gateway's data arrays hold for each direction.
inline constexpr int kJ1939MaxBytes = 1438;
// Shortest request period of a received group the gateway accepts.
inline constexpr int kJ1939MinRequestTime = 2;

const ListSchema& j1939ReceiveSchema();  // TFReceiveJ1939, J1939_Rec_Frames.xml
const ListSchema& j1939TransmitSchema(); // TFTransmitJ1939, J1939_Send_Frames.xml

std::string checkJ1939Receive(const CheckContext& context, const TableCells& data);
std::string checkJ1939Transmit(const CheckContext& context, const TableCells& data);

} // namespace tess
