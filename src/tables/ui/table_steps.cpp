// The main window's table steps: each opens its dialog modally over the main window.

#include "shell/ui/step_registry.h"
#include "tables/can_frames.h"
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
}

} // namespace tess
