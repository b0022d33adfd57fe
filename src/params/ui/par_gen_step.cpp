// The "Set Communication" step: opens TFParGen over the main window. The dialog is created once
// and kept, so the groups a user collapsed stay collapsed for the whole run.

#include "params/ui/tf_par_gen.h"
#include "shell/ui/app_context.h"
#include "shell/ui/step_registry.h"

namespace tess {

void registerParamsSteps(StepRegistry& registry) {
  registry.add(Step::ParGen, [](AppContext& context, QWidget* mainWindow) {
    auto* dialog =
        mainWindow ? mainWindow->findChild<TFParGen*>(QStringLiteral("TFParGen")) : nullptr;
    if (!dialog) dialog = new TFParGen(context, mainWindow);
    dialog->exec();
    if (!mainWindow) delete dialog;
  });
}

} // namespace tess
