// The main window's table steps: each opens its dialog modally over the main window.

#include "shell/ui/app_context.h"
#include "shell/ui/step_registry.h"
#include "tables/can_frames.h"
#include "tables/dmx_default.h"
#include "tables/modbus_access.h"
#include "tables/snmp_trap.h"
#include "tables/ui/can_info_dialog.h"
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
    const Variant v = context.variant();
    const bool tcp = v == 11 || v == 19;
    TableDialog dialog(context, tcp ? modbusTcpSetAccessSchema() : modbusSetAccessSchema(),
                       mainWindow);
    dialog.exec();
  });
  registry.add(Step::SnmpTrap, tableStep(snmpTrapSchema));
  registry.add(Step::DmxDefault, tableStep(dmxDefaultSchema));
}

} // namespace tess
