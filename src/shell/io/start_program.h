#pragma once
// Starting an external program (the updaters) and waiting for it without freezing the window.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tess {

struct ProgramResult {
  bool started = false;  // false: the program could not be started (error says why)
  bool finished = false; // false: still running when the wait ran out
  int exitCode = -1;
  QString error;
  QByteArray output; // what the program printed, when asked to keep it
};

// Start_Program: starts the program with an argument list (never through a shell) and waits until
// it ends or timeoutMs pass. Events other than user input keep being processed every 10 ms, so the
// window stays painted while the user cannot start anything else. `hidden` asks for no console
// window where the platform has one. `captureOutput` keeps what the program prints (standard
// output and error, the last 64 KiB) in the result instead of passing it through.
ProgramResult startProgram(const QString& program, const QStringList& arguments, bool hidden,
                           int timeoutMs = 150000, const QString& workingDirectory = QString(),
                           bool captureOutput = false);

} // namespace tess
