#pragma once
// The NMEA 2000 receive and transmit parameter-group tables: schemas and OK checks.

#include <string>

#include "tables/list_schema.h"

namespace tess {

// Bytes each direction of the gateway's data arrays holds.
inline constexpr int kNmeaMaxBytes = 512;

const ListSchema& nmeaReceiveSchema();  // TFReceiveNMEA, NMEA_Rec_Frames.xml
const ListSchema& nmeaTransmitSchema(); // TFTransmitNMEA, NMEA_Send_Frames.xml

std::string checkNmeaReceive(const CheckContext& context, const TableCells& data);
std::string checkNmeaTransmit(const CheckContext& context, const TableCells& data);

} // namespace tess
