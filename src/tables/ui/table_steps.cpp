// The main window's table steps: each opens its dialog modally over the main window.

#include "shell/ui/app_context.h"
#include "shell/ui/step_registry.h"
#include "tables/can_frames.h"
#include "tables/dmx_default.h"
#include "tables/modbus_access.h"
#include "tables/snmp_trap.h"
#include "tables/canopen_tables.h"
#include "tables/devicenet_tables.h"
#include "tables/j1939_tables.h"
#include "tables/nmea_tables.h"
#include "tables/ui/can_info_dialog.h"
#include "tables/ui/devicenet_offset_dialog.h"
#include "tables/ui/table_dialog.h"

namespace tess {

namespace {

StepHandler tableStep(const ListSchema& (*schema)()) {
  return [schema](AppContext& context, QWidget* mainWindow) {
    TableDialog dialog(context, schema(), mainWindow);
    dialog.exec();
  };
}

StepHandler infoStep(CanDirection direction) {
  return [direction](AppContext& context, QWidget* mainWindow) {
    CanInfoDialog dialog(context, direction, mainWindow);
    dialog.exec();
  };
}

} // namespace

void registerTableSteps(StepRegistry& registry) {
  registry.add(Step::CanRecFrame, tableStep(canRecFramesSchema));
  registry.add(Step::CanSendFrame, tableStep(canSendFramesSchema));
  registry.add(Step::CanRecInfo, infoStep(CanDirection::Receive));
  registry.add(Step::CanSendInfo, infoStep(CanDirection::Send));
  // "Set Access": the TCP master table in the Modbus TCP products, the serial one elsewhere.
  registry.add(Step::ModMSetAccess, [](AppContext& context, QWidget* mainWindow) {
    const bool tcp = usesModbusTcpAccess(context.variant());
    TableDialog dialog(context, tcp ? modbusTcpSetAccessSchema() : modbusSetAccessSchema(),
                       mainWindow);
    dialog.exec();
  });
  registry.add(Step::SnmpTrap, tableStep(snmpTrapSchema));
  registry.add(Step::DmxDefault, tableStep(dmxDefaultSchema));
  registry.add(Step::J1939RecFrame, tableStep(j1939ReceiveSchema));
  registry.add(Step::J1939SendFrame, tableStep(j1939TransmitSchema));
  registry.add(Step::NmeaRecFrame, tableStep(nmeaReceiveSchema));
  registry.add(Step::NmeaSendFrame, tableStep(nmeaTransmitSchema));
  registry.add(Step::SdoServer, tableStep(sdoServerSchema));
  registry.add(Step::SdoClient, tableStep(sdoClientSchema));
  registry.add(Step::Pdo, tableStep(pdoSchema));
  registry.add(Step::ReStartDevices, tableStep(reStartSchema));
  registry.add(Step::NodeGuard, tableStep(nodeGuardSchema));
  registry.add(Step::DNetNet, tableStep(dnetNetSchema));
  registry.add(Step::DNetOffset, [](AppContext& context, QWidget* mainWindow) {
    DeviceNetOffsetDialog dialog(context, mainWindow);
    dialog.exec();
  });
}

} // namespace tess
