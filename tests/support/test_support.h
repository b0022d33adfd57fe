#pragma once
// Test doubles and helpers shared by every test executable. The core-only tree (no Qt) gets the
// file helpers alone.

#include "support/test_files.h"

#ifndef TESS_CORE_ONLY
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/ui/file_dialog_service.h"
#include "shell/ui/message_service.h"

namespace tess::test {

// Records each message box and answers as scripted (Yes/Ok when the script is empty).
class ScriptedMessageService : public MessageService {
public:
  struct Shown {
    MsgIcon icon;
    QString text;
    MsgButtons buttons;
    QStringList labels; // the named buttons of a choice
  };
  MsgAnswer show(QWidget* parent, MsgIcon icon, const QString& text, MsgButtons buttons,
                 const QString& title = QString()) override;
  MsgAnswer choose(QWidget* parent, MsgIcon icon, const QString& text,
                   const QStringList& labels) override;

  void answerNext(MsgAnswer answer) { m_script.push_back(answer); }
  const QList<Shown>& shown() const { return m_shown; }
  QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
  void clear() { m_shown.clear(); }

private:
  std::deque<MsgAnswer> m_script;
  QList<Shown> m_shown;
};

// Answers file dialogs from a script of paths (empty = cancelled) and records the requests.
class ScriptedFileDialogService : public FileDialogService {
public:
  struct Request {
    QString kind; // "save", "open", "dir"
    QString caption;
    QString dir;
    QString filter;
  };
  QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter, const QString& defaultSuffix) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;

  void answerNext(const QString& path) { m_script.push_back(path); }
  const QList<Request>& requests() const { return m_requests; }

private:
  QString next();
  std::deque<QString> m_script;
  QList<Request> m_requests;
};

} // namespace tess::test

namespace tess::test {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};
// Runs the built tesselator-cli with these arguments (no shell involved).
CliRun runCli(const std::vector<std::string>& args);

} // namespace tess::test
#endif
