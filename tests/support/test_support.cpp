#include "support/test_support.h"

namespace tess::test {

MsgAnswer ScriptedMessageService::show(QWidget*, MsgIcon icon, const QString& text,
                                       MsgButtons buttons, const QString&) {
  m_shown.push_back({icon, text, buttons, {}});
  if (!m_script.empty()) {
    const MsgAnswer a = m_script.front();
    m_script.pop_front();
    return a;
  }
  return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? MsgAnswer::Ok
                                                                      : MsgAnswer::Yes;
}

MsgAnswer ScriptedMessageService::choose(QWidget* parent, MsgIcon icon, const QString& text,
                                         const QStringList& labels) {
  const MsgAnswer a = show(parent, icon, text, MsgButtons::YesNoCancel);
  m_shown.last().labels = labels;
  return a;
}

QString ScriptedFileDialogService::next() {
  if (m_script.empty()) return {};
  QString p = m_script.front();
  m_script.pop_front();
  return p;
}

QString ScriptedFileDialogService::saveFileName(QWidget*, const QString& caption,
                                                const QString& dir, const QString& filter,
                                                const QString&) {
  m_requests.push_back({"save", caption, dir, filter});
  return next();
}

QString ScriptedFileDialogService::openFileName(QWidget*, const QString& caption,
                                                const QString& dir, const QString& filter) {
  m_requests.push_back({"open", caption, dir, filter});
  return next();
}

QString ScriptedFileDialogService::existingDirectory(QWidget*, const QString& caption,
                                                     const QString& dir) {
  m_requests.push_back({"dir", caption, dir, {}});
  return next();
}

} // namespace tess::test

#include <QProcess>

namespace tess::test {

CliRun runCli(const std::vector<std::string>& args) {
  QStringList list;
  for (const auto& a : args)
    list << QString::fromStdString(a);
  QProcess p;
  p.start(QStringLiteral(TESS_CLI_PATH), list);
  CliRun run;
  if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return run;
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = p.readAllStandardOutput().toStdString();
  run.err = p.readAllStandardError().toStdString();
  return run;
}

} // namespace tess::test
