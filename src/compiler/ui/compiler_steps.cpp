// Update Device: compile the active configuration and write its banks.

#include <QString>
#include <QStringList>

#include "compiler/compiler.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"
#include "shell/ui/step_registry.h"

namespace tess {

namespace {

void updateDevice(AppContext& context, QWidget* mainWindow) {
  CompileOptions options;
  options.lang = &context.lang();
  const CompileResult result =
      compileConfiguration(context.variant(), context.active().path, options);
  if (!result.ok()) {
    context.messages().error(mainWindow, QString::fromStdString(result.error) +
                                             QStringLiteral("\n\nNo bank file was written."));
    return;
  }
  std::vector<fs::path> written;
  const std::string error = writeBanks(result.output, context.active().path / "bin", &written);
  if (!error.empty()) {
    context.messages().error(mainWindow, QString::fromStdString(error));
    return;
  }
  QStringList lines;
  for (const std::string& remark : result.output.remarks)
    lines << QString::fromStdString(remark);
  if (!lines.isEmpty()) lines << QString();
  lines << QStringLiteral("Banks written to %1:")
               .arg(QString::fromStdString((context.active().path / "bin").string()));
  for (std::size_t i = 0; i < written.size(); ++i)
    lines << QStringLiteral("%1  (%2 bytes)")
                 .arg(QString::fromStdString(written[i].filename().string()))
                 .arg(result.output.banks[i].bytes.size());
  context.messages().information(mainWindow, lines.join(QLatin1Char('\n')));
}

} // namespace

void registerCompilerSteps(StepRegistry& registry) { registry.add(Step::CreateBin, updateDevice); }

} // namespace tess
