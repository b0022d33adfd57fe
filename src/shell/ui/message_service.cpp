#include "shell/ui/message_service.h"

#include <QApplication>
#include <QMessageBox>

namespace tess {

MsgAnswer WidgetMessageService::show(QWidget* parent, MsgIcon icon, const QString& text,
                                     MsgButtons buttons, const QString& title) {
  QMessageBox box(parent);
  box.setText(text);
  box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
  switch (icon) {
  case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
  case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
  case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
  case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
  case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
  case MsgButtons::YesNo:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    break;
  case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
  case MsgButtons::YesNoCancel:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    break;
  }
  switch (box.exec()) {
  case QMessageBox::Yes: return MsgAnswer::Yes;
  case QMessageBox::No: return MsgAnswer::No;
  case QMessageBox::Ok: return MsgAnswer::Ok;
  default: return MsgAnswer::Cancel;
  }
}

} // namespace tess
