#pragma once
// Every modal message box goes through this service, so tests can record messages and script the
// user's answers instead of hanging on a modal window.

#include <QString>
#include <QStringList>

class QWidget;

namespace tess {

enum class MsgIcon { Information, Warning, Error, Question };
enum class MsgButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class MessageService {
public:
  virtual ~MessageService() = default;
  virtual MsgAnswer show(QWidget* parent, MsgIcon icon, const QString& text, MsgButtons buttons,
                         const QString& title = QString()) = 0;

  // The usual forms.
  void error(QWidget* parent, const QString& text) {
    show(parent, MsgIcon::Error, text, MsgButtons::Ok);
  }
  void warning(QWidget* parent, const QString& text) {
    show(parent, MsgIcon::Warning, text, MsgButtons::Ok);
  }
  void information(QWidget* parent, const QString& text) {
    show(parent, MsgIcon::Information, text, MsgButtons::Ok);
  }
  // A Yes/No/Cancel question whose buttons say what each answer does (`labels`: Yes, No, Cancel
  // in that order). Cancel is the default (Enter) and Escape. The plain form names them Yes, No,
  // Cancel.
  virtual MsgAnswer choose(QWidget* parent, MsgIcon icon, const QString& text,
                           const QStringList& labels) {
    (void)labels;
    return show(parent, icon, text, MsgButtons::YesNoCancel);
  }
  // Yes/No question; true for Yes.
  bool ask(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::Question) {
    return show(parent, icon, text, MsgButtons::YesNo) == MsgAnswer::Yes;
  }
};

// The real one: QMessageBox.
class WidgetMessageService : public MessageService {
public:
  MsgAnswer show(QWidget* parent, MsgIcon icon, const QString& text, MsgButtons buttons,
                 const QString& title = QString()) override;
  MsgAnswer choose(QWidget* parent, MsgIcon icon, const QString& text,
                   const QStringList& labels) override;
};

} // namespace tess
