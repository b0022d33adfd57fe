#include "update/io/updater_run.h"

#include <QString>
#include <QStringList>

#include "shell/file_util.h"
#include "shell/io/start_program.h"
#include "update/messages.h"

namespace tess {

UpdateReport executeUpdate(const UpdatePlan& plan, int timeoutMs) {
  UpdateReport report;
  if (!plan.refusal.empty()) {
    report.message = plan.refusal;
    return report;
  }
  if (!plan.descriptorPath.empty()) {
    std::string error;
    if (!writeFileAtomic(plan.descriptorPath, plan.descriptorText, &error)) {
      report.message = msg::descriptorNotWritten(error);
      return report;
    }
  }
  QStringList arguments;
  for (const std::string& a : plan.arguments)
    arguments << QString::fromStdString(a);
  const QString program = QString::fromStdString(plan.program.string());
  const ProgramResult r =
      startProgram(program, arguments, false, timeoutMs,
                   QString::fromStdString(plan.workingDirectory.string()), true);
  UpdaterOutcome& o = report.outcome;
  o.started = r.started;
  o.finished = r.finished;
  o.exitCode = r.exitCode;
  o.waitedSeconds = (timeoutMs + 999) / 1000;
  if (!r.started) {
    // startProgram's sentence names the program; the report names it itself.
    const QString marker = QStringLiteral(" could not be started: ");
    const qsizetype at = r.error.lastIndexOf(marker);
    o.startError = (at < 0 ? r.error : r.error.mid(at + marker.size())).toStdString();
  }
  o.output = QString::fromLocal8Bit(r.output).toStdString();
  const std::string name = plan.program.filename().string();
  report.message = updaterFailure(name, o);
  report.ok = report.message.empty();
  if (report.ok) report.message = updaterSuccess(name, o);
  return report;
}

} // namespace tess
