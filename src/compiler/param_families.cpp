/*
 * Describes, variant by variant, how the parameter records are filled. Short constant lists of
 * rows are shared between product families; buildReaders joins them into one group that always
 * applies and one that takes values from the parameter file. resolvedReaders then replaces the
 * marker for an open default with the default of that variant, and paramReader hands out the
 * result, which is built once. The rows only describe the work. Their order matters: a copyMain
 * row stands after the rows that set its source, and a row that changes single bits stands after
 * the one that sets the whole field.
 */
#include "compiler/param_families.h"

#include <algorithm>
#include <list>
#include <map>
#include <stdexcept>

#include "params/par_gen_descriptors.h"
#include "shell/variant_sets.h"

namespace tess {

namespace {

// P is used by the rows of variant 3 only and E by those of variant 31 only; the other variants
// fill M, K or both.
constexpr ParamRecord M = ParamRecord::Main;
constexpr ParamRecord K = ParamRecord::K64;
constexpr ParamRecord P = ParamRecord::Profibus;
constexpr ParamRecord E = ParamRecord::Ethernet;

using Span = std::span<const FieldSpec>;

// ---- shared rows -------------------------------------------------------------------------------

constexpr FieldSpec kNet[] = {ipAddress(M, 40, "PROFINET_", "192.168.0.5"),
                              ipMask(M, 44, "PROFINET_"), ipGateway(M, 48, "PROFINET_")};
// Has to come after kNet, which sets 40 to 48. Offset 52 is not set by kNet but by the fixed rows
// of most families, which is why it can be copied here.
constexpr FieldSpec kNetToK64[] = {copyMain(K, 40, 4, 40), copyMain(K, 44, 4, 44),
                                   copyMain(K, 48, 4, 48), copyMain(K, 52, 2, 52)};
// Closes the group of fixed rows, so K64 receives these bytes before any file value has changed
// them. A later list that alters byte 97 or 99 in Main must bring K64 up to date itself, as
// kCanProto does for 99 and kSerProto for 97.
constexpr FieldSpec kFamilyBytesToK64[] = {copyMain(K, 96, 1, 96), copyMain(K, 97, 1, 97),
                                           copyMain(K, 99, 1, 99)};
constexpr FieldSpec kStation680[] = {text(M, 680, 32, "PROFINET_NAME_STA", "devicename1")};
// kStation680 with the K64 copy added. A variant takes one of the two lists, not both, since they
// set the same Main field.
constexpr FieldSpec kStation680ToK64[] = {text(M, 680, 32, "PROFINET_NAME_STA", "devicename1"),
                                          copyMain(K, 1012, 32, 680)};
// The shorter name field, 16 bytes instead of 32. The variants that use it also carry kSnmp; the
// reverse does not hold, as 20 and 23 pair kSnmp with other name rows.
constexpr FieldSpec kStation440[] = {text(M, 440, 16, "PROFINET_NAME_STA", "devicename1")};
// The special rule stands before the copy of offset 432. For variants 20 and 23 this copy is the
// only row that touches K64.
constexpr FieldSpec kSnmp[] = {special(SpecialRule::SnmpAgent), copyMain(K, 1452, 4, 432)};
// Both sizes are fixed at 1024 and not read from the file. They occupy offsets 116 and 120, the
// same as the size lists of the families, so a variant may have only one of these lists.
constexpr FieldSpec kSizes1024[] = {cnst(M, 116, 4, 1024), cnst(M, 120, 4, 1024),
                                    copyMain(K, 116, 4, 116), copyMain(K, 120, 4, 120)};
constexpr FieldSpec kSizesToK64[] = {copyMain(K, 116, 4, 116), copyMain(K, 120, 4, 120)};
// One field is formed from two parameters, the address and the switch that enables it.
constexpr FieldSpec kDiagnostic[] = {
    plusOne(M, 300, 2, "PROFINET_DIAGNOSTIC_ADDRESS", "PROFINET_ENABLE_DIAGNOSTIC")};
// Stands last in each variant that uses it, because offsets 104 and 300 are set by different
// lists. Some variants, such as 15, have no kDiagnostic; there the copy passes on whatever Main
// holds at 300.
constexpr FieldSpec kCommonToK64[] = {copyMain(K, 104, 2, 104), copyMain(K, 384, 2, 300)};
// Repeats the serial block at 12 to 23 at 60 to 71 with the same widths: 12 to 60, 16 to 64, 18 to
// 66 and 20 to 68. It therefore has to follow the protocol list that sets the block.
constexpr FieldSpec kSerialCopies[] = {copyMain(M, 60, 4, 12), copyMain(M, 64, 2, 16),
                                       copyMain(M, 66, 2, 18), copyMain(M, 68, 4, 20)};
// The K64 targets are spaced like elements 0, 3 and 4 of two arrays: 400, 400 + 3 * 4 = 412 and
// 400 + 4 * 4 = 416 for the rate, and 424, 427 and 428 for the parity, which shrinks from two
// bytes to one. kMmProto3 (430, 433, 434) and kSerProto (436, 439, 440) continue the pattern.
constexpr FieldSpec kSerialToK64[] = {copyMain(K, 400, 4, 12), copyMain(K, 412, 4, 12),
                                      copyMain(K, 416, 4, 12), copyMain(K, 424, 1, 18),
                                      copyMain(K, 427, 1, 18), copyMain(K, 428, 1, 18)};
constexpr FieldSpec kPort5000[] = {cnst(M, 52, 2, 5000)};
constexpr FieldSpec kPort10000[] = {cnst(M, 52, 2, 10000)};

// ---- CAN 0, 15, 27, 34 -------------------------------------------------------------------------

constexpr FieldSpec kCanPre[] = {cnst(M, 96, 1, 2), cnst(M, 52, 2, 5000)};
// Offset 52 holds 10000 instead of 5000 in the families' SNMP variants. Exceptions among the
// variants with kSnmp are 20, which has 5000, and 33, whose fixed rows leave the field alone.
constexpr FieldSpec kCanSnmpPre[] = {cnst(M, 96, 1, 0), cnst(M, 52, 2, 10000)};
constexpr FieldSpec kCanPort[] = {canPort(M, 104, "PROFINET_PORT", 2000)};
constexpr FieldSpec kCanSizes[] = {num(M, 116, 4, "PROFINET_NB_IN"),
                                   num(M, 120, 4, "PROFINET_NB_OUT"), copyMain(K, 116, 4, 116),
                                   copyMain(K, 120, 4, 120)};
// The one rate goes to two K64 fields, 0 and 4. The two bit rows change byte 99 after the fixed
// rows have already copied it to K64, so the last row copies it again; without that, K64 would
// lack both bits.
constexpr FieldSpec kCanProto[] = {rate(M, 0, "CAN_BAUDRATE", RateTable::Can, 9),
                                   copyMain(K, 0, 4, 0),
                                   copyMain(K, 4, 4, 0),
                                   bit(M, 99, 1, 0, "PROFINET_SEND_BACK_CAN_MESS"),
                                   bit(M, 99, 1, 1, "PROFINET_SEND_REPLAY_TUNNEL_PORT"),
                                   copyMain(K, 99, 1, 99)};
// Used by variant 0 only, and the sole difference between its rows and those of variant 27.
constexpr FieldSpec kCanPolls[] = {
    plusOne(M, 672, 4, "PROFINET_MODBUS_POLLS_ADDRESS", "PROFINET_ENABLE_MODBUS_POLLS"),
    copyMain(K, 1748, 4, 672)};

// ---- CANopen 8, 24, 33 -------------------------------------------------------------------------

// Variants 24 and 33 read the node-absent value and the sync timeout as well, though only
// variant 8 has those parameters: their defaults stand here, equal to variant 8's record.
constexpr FieldSpec kCoPre[] = {cnst(M, 96, 1, 2), cnst(M, 99, 1, 2)};
constexpr FieldSpec kCoPort[] = {num(M, 104, 2, "PROFINET_PORT")};
// Holds the same rows as kCanSizes and kSerSizes, so a change meant for all three families has to
// be made in each list.
constexpr FieldSpec kCoSizes[] = {num(M, 116, 4, "PROFINET_NB_IN"),
                                  num(M, 120, 4, "PROFINET_NB_OUT"), copyMain(K, 116, 4, 116),
                                  copyMain(K, 120, 4, 120)};
// Word 160 is put together from six switches, one bit each, and copied to K64 once after the last
// of them; the first five switches on and the sixth off give 31. CANopen_Reset_Data_PROFINET_Fault
// is written to each record separately, because it is bit 10 of offset 58 in Main but bit 5 of
// offset 1520 in K64. CANopen_Delay is stored times 1000, so 5 becomes 5000.
constexpr FieldSpec kCoProto[] = {rate(M, 0, "CANopen_BAUDRATE", RateTable::CanOpen, 5),
                                  copyMain(K, 0, 4, 0),
                                  copyMain(K, 4, 4, 0),
                                  num(M, 131, 1, "PROFINET_WHEN_NODE_IS_NOT_PRESENT", 0),
                                  copyMain(K, 1789, 1, 131),
                                  bit(M, 58, 2, 10, "CANopen_Reset_Data_PROFINET_Fault"),
                                  bit(K, 1520, 4, 5, "CANopen_Reset_Data_PROFINET_Fault"),
                                  num(M, 156, 4, "CANopen_IDDev"),
                                  copyMain(K, 156, 4, 156),
                                  bit(M, 160, 4, 0, "CANopen_Set_Operational"),
                                  bit(M, 160, 4, 1, "CANopen_Network_Start"),
                                  bit(M, 160, 4, 2, "CANopen_Sync_Enable"),
                                  bit(M, 160, 4, 3, "CANopen_Enable_Restart"),
                                  bit(M, 160, 4, 4, "CANopen_Enable_Reset_Data"),
                                  bit(M, 160, 4, 5, "CANopen_Triggered_SDO_Enable"),
                                  copyMain(K, 160, 4, 160),
                                  numTimes(M, 164, 4, "CANopen_Delay", 0, 1000),
                                  copyMain(K, 164, 4, 164),
                                  num(M, 168, 4, "CANopen_SDO_TimeOut"),
                                  copyMain(K, 168, 4, 168)};
// The K64 offsets follow no common shift from Main (302 goes to 386, but 356 to 280), so each
// value has its own copy row directly after it. The sync timeout counts only while its switch is
// on; otherwise the field gets 0.
constexpr FieldSpec kCoProto2[] = {
    plusOne(M, 302, 2, "PROFINET_CANOPEN_STATUS_BYTE", "PROFINET_ENABLE_CANOPEN_STATUS_BYTE"),
    copyMain(K, 386, 2, 302),
    ifSwitch(M, 356, 4, "PROFINET_CANOPEN_TIMEOUT_SYNC", 1000,
             "PROFINET_ENABLE_CANOPEN_TIMEOUT_SYNC", 0),
    copyMain(K, 280, 4, 356),
    num(M, 360, 4, "CANopen_Sync_Time"),
    copyMain(K, 1708, 4, 360),
    plusOne(M, 436, 4, "PROFINET_CANOPEN_CMD_INDEX", "PROFINET_ENABLE_CANOPEN_CMD"),
    copyMain(K, 1696, 4, 436),
    num(M, 580, 4, "CANopen_Triggered_SDO_Address_Input"),
    copyMain(K, 1712, 4, 580),
    num(M, 584, 4, "CANopen_Triggered_SDO_Address_Output"),
    copyMain(K, 1716, 4, 584),
    num(M, 668, 2, "CANopen_HeartBeat_Time"),
    copyMain(K, 1790, 2, 668),
    plusOne(M, 676, 4, "CANopen_ID_Baud_ProfiNet", "CANopen_Enable_ID_Baud_ProfiNet"),
    copyMain(K, 1752, 4, 676)};

// ---- J1939 6, 14, 32 ---------------------------------------------------------------------------

constexpr FieldSpec kJPre[] = {cnst(M, 96, 1, 2), cnst(M, 99, 1, 0x10), cnst(M, 52, 2, 5000)};
// The cancel value names kFromRecord openly because the last argument, 255, is a different thing:
// the value stored while the switch is off. The marker is replaced in resolvedReaders by the
// default of the variant at hand.
constexpr FieldSpec kJProto[] = {rate(M, 0, "J1939_BAUDRATE", RateTable::CanOpen, 5),
                                 copyMain(K, 0, 4, 0),
                                 copyMain(K, 4, 4, 0),
                                 num(M, 28, 4, "J1939_ID"),
                                 copyMain(K, 28, 4, 28),
                                 ifSwitch(M, 131, 1, "J1939_NOT_STANDARD_CANCEL_DATA_VALUE",
                                          kFromRecord, "J1939_EN_NOT_STANDARD_CANCEL_DATA", 255),
                                 copyMain(K, 1789, 1, 131),
                                 bit(M, 152, 4, 0, "J1939_PEER_TO_PEER"),
                                 copyMain(K, 152, 4, 152)};

// ---- NMEA 2000 7, 28 ---------------------------------------------------------------------------

constexpr FieldSpec kNPre[] = {cnst(M, 96, 1, 2), cnst(M, 99, 1, 0x30), cnst(M, 52, 2, 5000)};
// Has no K64 copies, in line with the rest of the NMEA 2000 rows: variants 7 and 28 fill the Main
// record only.
constexpr FieldSpec kNProto[] = {rate(M, 0, "NMEA2000_BAUDRATE", RateTable::CanOpen, 5),
                                 bit(M, 152, 4, 0, "NMEA2000_PEER_TO_PEER")};

// ---- Modbus master 4, 25, 2004 / 18, 30, 1018 --------------------------------------------------

constexpr FieldSpec kMmPre[] = {cnst(M, 96, 1, 2), cnst(M, 97, 1, 0x10), cnst(M, 52, 2, 5000)};
constexpr FieldSpec kMmSnmpPre[] = {cnst(M, 96, 1, 0), cnst(M, 97, 1, 0), cnst(M, 52, 2, 10000)};
// The number in the name appears nowhere in the row, which reads PROFINET_PORT.
constexpr FieldSpec kPort10001[] = {num(M, 104, 2, "PROFINET_PORT")};
// Takes the place of kPort10001 in SNMP variants of the Modbus families. kCommonToK64 then carries
// the zero to K64 as well.
constexpr FieldSpec kPortZero[] = {cnst(M, 104, 2, 0)};
constexpr FieldSpec kMmSizes[] = {num(M, 116, 4, "MODBUS_MASTER_NB_IN"),
                                  num(M, 120, 4, "MODBUS_MASTER_NB_OUT"), copyMain(K, 116, 4, 116),
                                  copyMain(K, 120, 4, 120)};
constexpr FieldSpec kMmProto[] = {rate(M, 12, "MODBUS_MASTER_BAUDRATE", RateTable::ModbusMaster, 7),
                                  num(M, 18, 2, "MODBUS_MASTER_PARITY")};
// Kept apart from kMmProto because variants 18, 30 and 1018 leave it out. Their later lists still
// copy offset 20, as it then stands in the record.
constexpr FieldSpec kMmStopBits[] = {stopBits(M, 20, 4, "MODBUS_MASTER_STOPBITS")};
// The poll switch is stored twice, as bit 3 of offset 58 in Main and as bit 7 of byte 97 in K64.
// That K64 byte is not copied again after textIs changes Main's, so it keeps the value from the
// fixed rows plus the new bit: for variant 4, 0x10 becomes 0x90 with polling on.
constexpr FieldSpec kMmProto2[] = {num(M, 32, 4, "MODBUS_MASTER_TIMEOUT"),
                                   copyMain(K, 32, 4, 32),
                                   num(M, 36, 4, "MODBUS_MASTER_CYCLICDELAY"),
                                   copyMain(K, 36, 4, 36),
                                   textIs(M, 97, 1, "MODBUS_MASTER_SERIAL", "0", 1, 0),
                                   bit(M, 98, 1, 6, "MODBUS_MASTER_ENABLE_MODE"),
                                   copyMain(K, 98, 1, 98),
                                   bit(M, 58, 2, 3, "MODBUS_MASTER_ENABLE_POLL"),
                                   bit(M, 58, 2, 10, "MODBUS_MASTER_CLEAR_DATA"),
                                   bit(K, 97, 1, 7, "MODBUS_MASTER_ENABLE_POLL")};
// The last two rows must keep their order: the byte copied from Main's 97 lies inside the
// four-byte field whose bit 5 is set next, and a copy made afterwards would write over part of
// that field. Offset 97 must also have its file value by then, so this list follows kMmProto2.
constexpr FieldSpec kMmProto3[] = {
    plusOne(M, 436, 4, "PROFINET_MODBUS_POLLS_ADDRESS", "PROFINET_ENABLE_MODBUS_POLLS"),
    copyMain(K, 1696, 4, 436),
    copyMain(K, 430, 1, 20),
    copyMain(K, 433, 1, 20),
    copyMain(K, 434, 1, 20),
    copyMain(K, 1520, 1, 97),
    bit(K, 1520, 4, 5, "MODBUS_MASTER_CLEAR_DATA")};

// ---- Modbus slave 5, 26 / 16, 37 ---------------------------------------------------------------

constexpr FieldSpec kMsPre[] = {cnst(M, 96, 1, 2), cnst(M, 97, 1, 0x40), cnst(M, 52, 2, 5000)};
constexpr FieldSpec kMsSnmpPre[] = {cnst(M, 96, 1, 0), cnst(M, 97, 1, 0), cnst(M, 52, 2, 10000)};
// Without K64 copies, so variants 5 and 26 fill the Main record only.
constexpr FieldSpec kMsSizes[] = {num(M, 116, 4, "MODBUS_SLAVE_NB_IN"),
                                  num(M, 120, 4, "MODBUS_SLAVE_NB_OUT")};
// Both textIs values contain 0x40, so byte 97 has that bit even for variants 16 and 37, whose
// fixed rows set it to 0. The swap bit is added after them: MODBUS_SLAVE_SERIAL "0" with swapping
// on gives 0x41 + 0x08 = 0x49.
constexpr FieldSpec kMsProto[] = {rate(M, 12, "MODBUS_SLAVE_BAUDRATE", RateTable::ModbusSlave, 7),
                                  num(M, 18, 2, "MODBUS_SLAVE_PARITY"),
                                  stopBits(M, 20, 4, "MODBUS_SLAVE_STOPBITS"),
                                  num(M, 24, 4, "MODBUS_SLAVE_IDDEVICE"),
                                  textIs(M, 97, 1, "MODBUS_SLAVE_SERIAL", "0", 0x41, 0x40),
                                  bit(M, 97, 1, 3, "MODBUS_SLAVE_SWAPBYTES"),
                                  bit(M, 58, 2, 0, "MODBUS_SLAVE_READ_INPUT_REG")};

// ---- Serial 9 (and 36) -------------------------------------------------------------------------

constexpr FieldSpec kSerPre[] = {cnst(M, 96, 1, 2)};
constexpr FieldSpec kSerSizes[] = {num(M, 116, 4, "PROFINET_NB_IN"),
                                   num(M, 120, 4, "PROFINET_NB_OUT"), copyMain(K, 116, 4, 116),
                                   copyMain(K, 120, 4, 120)};
// Byte 97 is copied to K64 here because kFamilyBytesToK64 ran before textIs set it. The K64 fields
// at 430, 433 and 434 get a constant 1, where the Modbus master copies offset 20; no row of this
// family sets that offset from the file.
constexpr FieldSpec kSerProto[] = {rate(M, 12, "SERIAL_BAUDRATE", RateTable::Serial, 7),
                                   num(M, 16, 2, "SERIAL_DATABITS"),
                                   num(M, 18, 2, "SERIAL_PARITY"),
                                   textIs(M, 97, 1, "SERIAL_SERIAL", "0", 9, 8),
                                   copyMain(K, 97, 1, 97),
                                   cnst(K, 430, 1, 1),
                                   cnst(K, 433, 1, 1),
                                   cnst(K, 434, 1, 1),
                                   copyMain(K, 436, 1, 16),
                                   copyMain(K, 439, 1, 16),
                                   copyMain(K, 440, 1, 16)};

// ---- Modbus TCP master 11, 19 ------------------------------------------------------------------

constexpr FieldSpec kTm11Pre[] = {cnst(M, 96, 1, 0), cnst(M, 52, 2, 5000)};
constexpr FieldSpec kTm19Pre[] = {cnst(M, 96, 1, 3), cnst(M, 52, 2, 10000)};
constexpr FieldSpec kTmNet[] = {ipAddress(M, 304, "Modbus_TCP_Master_", "192.168.0.5"),
                                ipMask(M, 308, "Modbus_TCP_Master_"),
                                ipGateway(M, 312, "Modbus_TCP_Master_")};
// Serves kTmNet, kTsNet and kEipNet, which all put the second interface at 304 to 312, and must
// follow them. In K64 this address moves to 388 to 396, whereas the first interface keeps its
// offsets 40 to 48.
constexpr FieldSpec kSecondNetToK64[] = {copyMain(K, 388, 4, 304), copyMain(K, 392, 4, 308),
                                         copyMain(K, 396, 4, 312)};
constexpr FieldSpec kTmSizes[] = {num(M, 116, 4, "MODBUS_TCP_MASTER_NB_IN"),
                                  num(M, 120, 4, "MODBUS_TCP_MASTER_NB_OUT"),
                                  copyMain(K, 116, 4, 116), copyMain(K, 120, 4, 120)};
constexpr FieldSpec kTmProto[] = {num(M, 32, 4, "Modbus_TCP_Master_TimeOut"),
                                  copyMain(K, 32, 4, 32), num(M, 36, 4, "Modbus_TCP_Master_Cyclic"),
                                  copyMain(K, 36, 4, 36)};

// ---- Modbus TCP slave 12, 17 -------------------------------------------------------------------

constexpr FieldSpec kTs12Pre[] = {cnst(M, 96, 1, 0x42), cnst(M, 52, 2, 5000)};
constexpr FieldSpec kTs17Pre[] = {cnst(M, 96, 1, 0), cnst(M, 52, 2, 10000)};
constexpr FieldSpec kTsNet[] = {ipAddress(M, 304, "Modbus_TCP_Slave_", "192.168.0.5"),
                                ipMask(M, 308, "Modbus_TCP_Slave_"),
                                ipGateway(M, 312, "Modbus_TCP_Slave_")};
// The 0x40 set here is bit 6 of the K64 byte, the bit that kTsProto may clear again. This list
// must therefore stay ahead of kTsProto.
constexpr FieldSpec kTsPort[] = {num(M, 54, 2, "Modbus_TCP_Slave_Port"), copyMain(K, 54, 2, 54),
                                 orBits(K, 97, 1, 0x40)};
constexpr FieldSpec kTsSizes[] = {num(M, 116, 4, "MODBUS_TCP_Slave_NB_IN"),
                                  num(M, 120, 4, "MODBUS_TCP_Slave_NB_OUT"),
                                  copyMain(K, 116, 4, 116), copyMain(K, 120, 4, 120)};
// The input-register switch works in opposite directions: it sets bit 0 of offset 58 in Main and
// clears bit 6 of byte 97 in K64. Starting from 0x40, K64 ends with 0x08 when both switches are on
// and with 0x48 when only swapping is on.
constexpr FieldSpec kTsProto[] = {bit(M, 97, 1, 3, "Modbus_TCP_Slave_SWAPBYTES"),
                                  bit(M, 58, 2, 0, "Modbus_TCP_Slave_READ_INPUT_REG"),
                                  clearBit(K, 97, 1, 6, "Modbus_TCP_Slave_READ_INPUT_REG"),
                                  bit(K, 97, 1, 3, "Modbus_TCP_Slave_SWAPBYTES")};

// ---- DeviceNet master 1, slave 2 ---------------------------------------------------------------

constexpr FieldSpec kDmSizes[] = {num(M, 116, 4, "PROFINET_NB_IN"),
                                  num(M, 120, 4, "PROFINET_NB_OUT")};
// The master's own address is a single byte at 128, while kDsProto stores the slave's in four
// bytes at 28.
constexpr FieldSpec kDmProto[] = {rate(M, 0, "DNETM_BAUDRATE", RateTable::DeviceNet, 2),
                                  num(M, 128, 1, "DNETM_ID_DEV")};
constexpr FieldSpec kDsPre[] = {cnst(M, 96, 1, 0xC0), cnst(M, 99, 1, 4), cnst(M, 52, 2, 5000)};
constexpr FieldSpec kDsSizes[] = {num(M, 116, 4, "DNETS_NB_IN"), num(M, 120, 4, "DNETS_NB_OUT")};
constexpr FieldSpec kDsProto[] = {rate(M, 0, "DNETS_BAUDRATE", RateTable::DeviceNet, 2),
                                  num(M, 28, 4, "DNETS_ID_DEV")};

// ---- EtherNet/IP 13, 35; PROFINET / SNMP 20; PROFIBUS / SNMP 23
// ----------------------------------

constexpr FieldSpec kEip13Pre[] = {cnst(M, 52, 2, 5000), cnst(M, 54, 2, 0), cnst(M, 56, 2, 0),
                                   cnst(K, 54, 2, 0), cnst(K, 56, 2, 0)};
constexpr FieldSpec kEip35Pre[] = {cnst(M, 52, 2, 10000), cnst(M, 54, 2, 0), cnst(M, 56, 2, 0),
                                   cnst(K, 54, 2, 0), cnst(K, 56, 2, 0)};
constexpr FieldSpec kEipNet[] = {ipAddress(M, 304, "EtherNetIP_", "192.168.0.10"),
                                 ipMask(M, 308, "EtherNetIP_"), ipGateway(M, 312, "EtherNetIP_")};
// The direction is crossed compared with kCanSizes: 116 takes the OUT count and 120 the IN count.
// kEip35Sizes, kPsSizes, kPbSizes and kEthernetFile do the same, so rows cannot be moved between
// the two kinds of list unchanged.
constexpr FieldSpec kEip13Sizes[] = {num(M, 116, 4, "PROFINET_NB_OUT"),
                                     num(M, 120, 4, "PROFINET_NB_IN"), copyMain(K, 116, 4, 116),
                                     copyMain(K, 120, 4, 120)};
constexpr FieldSpec kEip35Sizes[] = {num(M, 116, 4, "EtherNetIP_Num_Byte_Out"),
                                     num(M, 120, 4, "EtherNetIP_Num_Byte_In"),
                                     copyMain(K, 116, 4, 116), copyMain(K, 120, 4, 120)};
constexpr FieldSpec kPsPre[] = {cnst(M, 52, 2, 5000), cnst(M, 54, 2, 44818), cnst(M, 56, 2, 44818)};
constexpr FieldSpec kPsNet[] = {ipAddress(M, 304, "SNMP_", "192.168.0.10"), ipMask(M, 308, "SNMP_"),
                                ipGateway(M, 312, "SNMP_")};
constexpr FieldSpec kPsSizes[] = {num(M, 116, 4, "PROFINET_NB_OUT"),
                                  num(M, 120, 4, "PROFINET_NB_IN")};
// A third place for the station name, 16 bytes at offset 80, still read from the PROFINET_NAME_STA
// parameter.
constexpr FieldSpec kPbStation[] = {text(M, 80, 16, "PROFINET_NAME_STA", "devicename1")};
// Besides the two sizes this list also sets the PROFIBUS address, one byte at 129.
constexpr FieldSpec kPbSizes[] = {num(M, 116, 4, "PROFIBUS_SLAVE_NB_OUT"),
                                  num(M, 120, 4, "PROFIBUS_SLAVE_NB_IN"),
                                  num(M, 129, 1, "PROFIBUS_SLAVE_ID_DEV")};

// ---- DMX 22, 29 (K64 record only) --------------------------------------------------------------

constexpr FieldSpec kDmxPre[] = {cnst(K, 52, 2, 5000), cnst(K, 104, 2, 0)};
// Writes file values straight into K64, at the offsets that other variants reach through copyMain
// (40 to 48 for the network, 1012 for the name). No Main row exists for variants 22 and 29, so a
// copy list added to them would find no source set here.
constexpr FieldSpec kDmxFile[] = {ipAddress(K, 40, "PROFINET_", "192.168.0.5"),
                                  ipMask(K, 44, "PROFINET_"), ipGateway(K, 48, "PROFINET_"),
                                  text(K, 1012, 32, "PROFINET_NAME_STA", "devicename1"),
                                  special(SpecialRule::DmxSizes)};

// ---- PROFIBUS 3 and Ethernet 31 records --------------------------------------------------------

constexpr FieldSpec kProfibusFile[] = {ipAddress(P, 40, "PROFINET_", "192.168.0.5"),
                                       ipMask(P, 44, "PROFINET_"),
                                       ipGateway(P, 48, "PROFINET_"),
                                       num(P, 58, 1, "PROFIBUS_SLAVE_ID_DEV"),
                                       text(P, 976, 32, "PROFINET_NAME_STA", "devicename1"),
                                       num(P, 368, 4, "PROFIBUS_SLAVE_NB_IN"),
                                       num(P, 372, 4, "PROFIBUS_SLAVE_NB_OUT"),
                                       bit(P, 80, 4, 6, "PROFIBUS_SLAVE_RESET_DATA")};
// The only list for the Ethernet record. It holds both interfaces, the first at 40 to 48 and the
// second at 304 to 312, and two separate ports, TCP at 54 and UDP at 104.
constexpr FieldSpec kEthernetFile[] = {ipAddress(E, 40, "PROFINET_", "192.168.0.5"),
                                       ipMask(E, 44, "PROFINET_"),
                                       ipGateway(E, 48, "PROFINET_"),
                                       num(E, 54, 2, "Ethernet_TCP_Port"),
                                       num(E, 104, 2, "Ethernet_UDP_Port"),
                                       text(E, 80, 32, "PROFINET_NAME_STA", "devicename1"),
                                       num(E, 116, 4, "PROFINET_NB_OUT"),
                                       num(E, 120, 4, "PROFINET_NB_IN"),
                                       ipAddress(E, 304, "Ethernet_", "192.168.0.10"),
                                       ipMask(E, 308, "Ethernet_"),
                                       ipGateway(E, 312, "Ethernet_")};

// In each entry the first braces are the fixed rows (always) and the second the rows read from the
// file (fromFile). The entries hold only spans over the constant arrays above, so listing an array
// under several variants copies nothing, and the sequence inside the braces is the sequence of the
// rows.
std::map<Variant, ParamReaderSpec> buildReaders() {
  std::map<Variant, ParamReaderSpec> r;
  // CAN
  r[0] = {{kCanPre, kFamilyBytesToK64},
          {kNet, kNetToK64, kCanPort, kStation680ToK64, kCanSizes, kCanProto, kDiagnostic,
           kCanPolls, kCommonToK64}};
  r[27] = {{kCanPre, kFamilyBytesToK64},
           {kNet, kNetToK64, kCanPort, kStation680ToK64, kCanSizes, kCanProto, kDiagnostic,
            kCommonToK64}};
  for (Variant v : {15, 34})
    r[v] = {{kCanSnmpPre, kFamilyBytesToK64},
            {kNet, kNetToK64, kCanPort, kStation440, kSnmp, kSizes1024, kCanProto, kCommonToK64}};
  // CANopen
  for (Variant v : {8, 24})
    r[v] = {{kCoPre, kFamilyBytesToK64},
            {kNet, kNetToK64, kCoPort, kStation680, kCoSizes, kCoProto, kDiagnostic, kCoProto2,
             kCommonToK64}};
  // Differs from variants 8 and 24 by the short station name, the SNMP rows and the absence of
  // kDiagnostic. It still reads its sizes from the file instead of using kSizes1024.
  r[33] = {
      {kCoPre, kFamilyBytesToK64},
      {kNet, kNetToK64, kCoPort, kStation440, kSnmp, kCoSizes, kCoProto, kCoProto2, kCommonToK64}};
  // J1939
  for (Variant v : {6, 14})
    r[v] = {{kJPre, kFamilyBytesToK64}, {kNet, kNetToK64, kStation680ToK64, kJProto, kCommonToK64}};
  // The fixed rows set only offset 52, so kFamilyBytesToK64 copies bytes 96, 97 and 99 as they
  // already stand in Main.
  r[32] = {{kPort10000, kFamilyBytesToK64},
           {kNet, kNetToK64, kStation440, kSnmp, kJProto, kCommonToK64}};
  // NMEA 2000
  for (Variant v : {7, 28})
    r[v] = {{kNPre}, {kNet, kStation680, kNProto}};
  // Modbus master
  for (Variant v : {4, 25, 2004})
    r[v] = {{kMmPre, kFamilyBytesToK64},
            {kNet, kNetToK64, kPort10001, kStation680, kMmSizes, kMmProto, kMmStopBits, kMmProto2,
             kSerialCopies, kDiagnostic, kMmProto3, kSerialToK64, kCommonToK64}};
  // Compared with variants 4, 25 and 2004 there are no stop-bit and no diagnostic rows, the port
  // is zero and the sizes are fixed.
  for (Variant v : {18, 30, 1018})
    r[v] = {{kMmSnmpPre, kFamilyBytesToK64},
            {kNet, kNetToK64, kPortZero, kStation440, kSnmp, kSizes1024, kMmProto, kMmProto2,
             kSerialCopies, kMmProto3, kSerialToK64, kCommonToK64}};
  // Modbus slave
  for (Variant v : {5, 26})
    r[v] = {{kMsPre}, {kNet, kStation680, kMsSizes, kMsProto, kSerialCopies}};
  for (Variant v : {16, 37})
    r[v] = {{kMsSnmpPre}, {kNet, kStation440, kSnmp, kSizes1024, kMsProto, kSerialCopies}};
  // Serial
  for (Variant v : {9, 36})
    r[v] = {{kSerPre, kFamilyBytesToK64},
            {kNet, kNetToK64, kStation680ToK64, kSerSizes, kSerProto, kSerialCopies, kSerialToK64,
             kCommonToK64}};
  // Modbus TCP master
  r[11] = {{kTm11Pre, kFamilyBytesToK64},
           {kNet, kNetToK64, kTmNet, kSecondNetToK64, kPort10001, kStation680, kTmSizes, kTmProto,
            kDiagnostic, kCommonToK64}};
  r[19] = {{kTm19Pre, kFamilyBytesToK64},
           {kNet, kNetToK64, kTmNet, kSecondNetToK64, kPortZero, kStation440, kSnmp, kSizes1024,
            kTmProto, kCommonToK64}};
  // Modbus TCP slave
  r[12] = {{kTs12Pre, kFamilyBytesToK64},
           {kNet, kNetToK64, kTsNet, kSecondNetToK64, kTsPort, kPort10001, kStation680, kTsSizes,
            kTsProto, kCommonToK64}};
  r[17] = {{kTs17Pre, kFamilyBytesToK64},
           {kNet, kNetToK64, kTsNet, kSecondNetToK64, kTsPort, kPortZero, kStation440, kSnmp,
            kSizes1024, kTsProto, kCommonToK64}};
  // DeviceNet
  r[1] = {{kPort5000}, {kNet, kStation680, kDmSizes, kDmProto, kDiagnostic}};
  r[2] = {{kDsPre}, {kNet, kStation680, kDsSizes, kDsProto}};
  // EtherNet/IP, PROFINET / SNMP, PROFIBUS / SNMP
  r[13] = {{kEip13Pre, kFamilyBytesToK64},
           {kNet, kNetToK64, kEipNet, kSecondNetToK64, kStation680, kEip13Sizes, kCommonToK64}};
  r[35] = {
      {kEip35Pre, kFamilyBytesToK64},
      {kNet, kNetToK64, kEipNet, kSecondNetToK64, kStation440, kSnmp, kEip35Sizes, kCommonToK64}};
  r[20] = {{kPsPre}, {kNet, kPsNet, kStation680, kSnmp, kPsSizes}};
  r[23] = {{kPort10000}, {kNet, kPbStation, kSnmp, kPbSizes}};
  // DMX, PROFIBUS, Ethernet
  for (Variant v : {22, 29})
    r[v] = {{kDmxPre}, {kDmxFile}};
  // Variants 3 and 31 have no fixed rows and each fill a record of their own from the file.
  r[3] = {{}, {kProfibusFile}};
  r[31] = {{}, {kEthernetFile}};
  return r;
}

// The rows of a variant with their record defaults filled in.
std::map<Variant, ParamReaderSpec> resolvedReaders() {
  // Static because the spans in the returned map point into these vectors and must stay valid as
  // long as it does. A list also keeps its elements in place as it grows, so the reference taken
  // below is not invalidated by later entries.
  static std::list<std::vector<FieldSpec>> store; // the resolved rows the spans point into
  std::map<Variant, ParamReaderSpec> readers = buildReaders();
  for (auto& [variant, spec] : readers)
    for (auto* list : {&spec.always, &spec.fromFile})
      for (auto& rows : *list) {
        const auto fromRecord = [](const FieldSpec& f) { return f.value == kFromRecord; };
        // A list with no open default keeps pointing at its constant array; only the others are
        // copied.
        if (std::none_of(rows.begin(), rows.end(), fromRecord)) continue;
        // The copy is made per variant even for a shared list, since the same key can have another
        // default elsewhere. kCanSizes, used by variants 0 and 27, would get two copies if its
        // defaults are open.
        std::vector<FieldSpec>& copy = store.emplace_back(rows.begin(), rows.end());
        for (FieldSpec& f : copy) {
          if (!fromRecord(f)) continue;
          const ParamDescriptor* d = findElement(variant, f.key);
          // A key without a record for this variant is a mistake in the tables above, not in the
          // user's configuration, hence logic_error. It surfaces on the first call of paramReader,
          // whichever variant was asked for, because all variants are resolved together.
          if (!d)
            throw std::logic_error(std::string("no parameter record for ") + f.key +
                                   " in variant " + std::to_string(variant));
          f.value = bankDefault(*d);
        }
        // Redirects the span in the map to the filled-in copy; without this the variant would
        // still show the marker values.
        rows = copy;
      }
  return readers;
}

} // namespace

// Returns a reference into static data, so the caller need not keep a copy. A variant without an
// entry, such as 21, gets the default-constructed spec and no error.
const ParamReaderSpec& paramReader(Variant variant) {
  // Built on the first call; the language makes this initialization thread-safe and repeats it on
  // the next call if it threw. The row store is constructed during it and therefore destroyed
  // after this map.
  static const std::map<Variant, ParamReaderSpec> readers = resolvedReaders();
  static const ParamReaderSpec none;
  const auto it = readers.find(variant);
  return it == readers.end() ? none : it->second;
}

// Answers from the shared variant set, not from the rows above, so adding kSnmp to a variant's
// lists does not change the result.
bool isSnmpCapable(Variant variant) { return vset::kSnmpCapable.has(variant); }

} // namespace tess
