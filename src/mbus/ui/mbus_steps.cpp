// The "M-Bus Network" step: opens TFMeter_Bus over the main window.

#include "mbus/ui/tf_meter_bus.h"
#include "shell/ui/step_registry.h"

namespace tess {

void registerMBusSteps(StepRegistry& registry) {
  registry.add(Step::MBus, [](AppContext& context, QWidget* mainWindow) {
    TFMeter_Bus dialog(context, mainWindow);
    dialog.exec();
  });
}

} // namespace tess
