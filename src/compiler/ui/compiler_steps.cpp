// Update Device: compile the active configuration, write its banks, then open the update dialog.

#include <QString>
#include <QStringList>

#include "compiler/compiler.h"
#include "compiler/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"
#include "shell/ui/step_registry.h"
#include "update/ui/boot_tcp_dialog.h"

namespace tess {

namespace {

void updateDevice(AppContext& context, QWidget* mainWindow) {
  CompileOptions options;
  options.lang = &context.lang();
  const CompileResult result =
      compileConfiguration(context.variant(), context.active().path, options);
  if (!result.ok()) {
    context.messages().error(mainWindow, QString::fromStdString(result.error) +
                                             QStringLiteral("\n\n") +
                                             QString::fromUtf8(msg::kNoBankFileWritten));
    return;
  }
  std::vector<fs::path> written;
  const std::string error = writeBanks(result.output, context.active().path / "bin", &written);
  if (!error.empty()) {
    context.messages().error(mainWindow, QString::fromStdString(error));
    return;
  }
  // Facts the user should know before the banks go to a device (shared families and the like).
  QStringList remarks;
  for (const std::string& remark : result.output.remarks)
    remarks << QString::fromStdString(remark);
  if (!remarks.isEmpty())
    context.messages().information(mainWindow, remarks.join(QLatin1Char('\n')));
  showBootTcp(context, mainWindow);
}

} // namespace

void registerCompilerSteps(StepRegistry& registry) { registry.add(Step::CreateBin, updateDevice); }

} // namespace tess
