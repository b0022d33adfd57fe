#pragma once
// Runs a trigger that may open a modal dialog (exec()), looks at that dialog once it is shown and
// closes it as Cancel would, so a test never waits on a modal loop.

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace tess::test {

// Returns the object name of the dialog the trigger opened, or an empty text when none opened.
inline QString probeModal(const std::function<void()>& trigger,
                          const std::function<void(QWidget*)>& inspect) {
  QTimer poll;
  poll.setInterval(10);
  QString opened;
  QList<QWidget*> handled;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (handled.contains(modal)) {
      // It did not close on Cancel (a question answered No?): end it the hard way.
      if (dialog) dialog->done(QDialog::Rejected);
      return;
    }
    handled << modal;
    const QPointer<QWidget> guard(modal);
    if (handled.size() == 1) {
      opened = modal->objectName();
      inspect(modal); // may close it itself
    }
    if (!guard || !guard->isVisible()) return;
    if (dialog)
      dialog->reject();
    else
      modal->close();
  });
  poll.start();
  trigger();
  poll.stop();
  return opened;
}

} // namespace tess::test
