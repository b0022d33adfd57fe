// The Options dialog's Advanced Functions button opens the diagnostics dialog in the Modbus master
// gateways.

#include <QPointer>

#include "shell/ui/app_context.h"
#include "shell/ui/soft_options_dialog.h"
#include "update/ui/tf_advance_functions.h"

namespace tess {

void installAdvanceFunctions(TFSoftOptions& options, AppContext& context) {
  if (!hasAdvancedFunctionsPage(context.variant())) return;
  // Created at the first use and kept: read results stay between showings.
  options.setAdvanceFunctionsHandler(
      [&options, &context, dialog = QPointer<TFAdvanceFunctions>()](QWidget*) mutable {
        if (!dialog) dialog = new TFAdvanceFunctions(context, &options);
        dialog->exec();
      });
}

} // namespace tess
