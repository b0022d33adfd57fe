#pragma once
// The CAN receive and send frame tables: their schemas and their OK checks.

#include <string>

#include "tables/list_schema.h"

namespace tess {

inline constexpr const char* kCanType11 = "2.0A (11 bits)";
inline constexpr const char* kCanType29 = "2.0B (29 bits)";

const ListSchema& canRecFramesSchema();  // TFCAN_Rec_Frames, CAN_Rec_Frames.xml
const ListSchema& canSendFramesSchema(); // TFCAN_Send_Frame, CAN_Send_Frames.xml

std::string checkCanRecFrames(const CheckContext& context, const TableCells& data);
std::string checkCanSendFrames(const CheckContext& context, const TableCells& data);

} // namespace tess
