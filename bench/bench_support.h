#pragma once
// Stand-ins the window benchmarks share: every question is answered at once and no file dialog
// opens, so a timed run never waits for a person.

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include "shell/ui/file_dialog_service.h"
#include "shell/ui/message_service.h"

namespace tess {

class SilentMessages : public MessageService {
public:
  explicit SilentMessages(MsgAnswer answer = MsgAnswer::Yes) : m_answer(answer) {}
  MsgAnswer show(QWidget*, MsgIcon, const QString& text, MsgButtons, const QString&) override {
    last = text;
    return m_answer;
  }
  QString last; // the last message shown

private:
  MsgAnswer m_answer;
};

class NoFiles : public FileDialogService {
public:
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&,
                       const QString&) override {
    return {};
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

// Runs the registered benchmarks in an application (offscreen unless a platform is chosen), with
// one Fixture made after the application and before the first benchmark.
template <typename Fixture> int runWindowBenchmarks(int argc, char** argv, Fixture*& fixture) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Fixture f;
  fixture = &f;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixture = nullptr;
  return 0;
}

} // namespace tess
