#include "shell/io/start_program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include "shell/messages.h"

namespace tess {

ProgramResult startProgram(const QString& program, const QStringList& arguments, bool hidden,
                           int timeoutMs, const QString& workingDirectory, bool captureOutput) {
  Q_UNUSED(hidden); // no console windows to hide on this platform
  ProgramResult result;
  // On the heap: an updater still running when the wait ends is left to finish on its own.
  auto* owned = new QProcess;
  QProcess& process = *owned;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(workingDirectory.isEmpty() ? QFileInfo(program).absolutePath()
                                                         : workingDirectory);
  process.setProcessChannelMode(captureOutput ? QProcess::MergedChannels
                                              : QProcess::ForwardedChannels);
  // Read as it comes, or a talkative program blocks on a full pipe.
  auto collect = [&] {
    if (!captureOutput) return;
    result.output += process.readAll();
    constexpr qsizetype kKeep = 64 * 1024;
    if (result.output.size() > kKeep) result.output.remove(0, result.output.size() - kKeep);
  };
  process.start();
  if (!process.waitForStarted(5000)) {
    result.error = QString::fromUtf8(msg::kProgramNotStarted).arg(program, process.errorString());
    delete owned;
    return result;
  }
  result.started = true;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() <= timeoutMs) {
    collect();
    if (process.waitForFinished(10)) break;
    if (process.state() == QProcess::NotRunning) break;
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  }
  collect();
  if (process.state() == QProcess::NotRunning) {
    result.finished = true;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (process.exitStatus() != QProcess::NormalExit)
      result.error = QString::fromUtf8(msg::kProgramEndedAbnormally).arg(program);
  } else {
    // The updater goes on by itself; we only stop waiting for it.
    QObject::connect(owned, &QProcess::finished, owned, &QObject::deleteLater);
    if (captureOutput) // nobody reads any more: keep its pipe from filling up
      QObject::connect(owned, &QProcess::readyRead, owned, [owned] { owned->readAll(); });
    result.error = QString::fromUtf8(msg::kProgramStillRunning)
                       .arg(program)

                       .arg(timeoutMs / 1000);
    return result;
  }
  delete owned;
  return result;
}

} // namespace tess
