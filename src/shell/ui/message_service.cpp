/*
 * Runs each question or notice as a modal QMessageBox and turns the button that ended it into a
 * MsgAnswer. With standard buttons, show reads the answer from what exec returns; with captions of
 * the caller's own, choose compares clickedButton with the button pointers it kept. Both take
 * their icon from boxIcon and fall back to Cancel when no other answer matches.
 */
#include "shell/ui/message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tess {

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon) {
  switch (icon) {
  case MsgIcon::Information: return QMessageBox::Information;
  case MsgIcon::Warning: return QMessageBox::Warning;
  case MsgIcon::Error: return QMessageBox::Critical;
  case MsgIcon::Question: return QMessageBox::Question;
  }
  // Reached only by a value outside the enumeration; the box then shows no icon.
  return QMessageBox::NoIcon;
}

} // namespace

MsgAnswer WidgetMessageService::choose(QWidget* parent, MsgIcon icon, const QString& text,
                                       const QStringList& labels) {
  QMessageBox box(parent);
  box.setText(text);
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setIcon(boxIcon(icon));
  // Missing captions are filled by position: a list holding just "Save" gives the buttons Save, No
  // and Cancel.
  auto label = [&](int i, const char* fallback) {
    return i < labels.size() ? labels[i] : QString::fromLatin1(fallback);
  };
  QPushButton* yes = box.addButton(label(0, "Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(label(1, "No"), QMessageBox::NoRole);
  QPushButton* cancel = box.addButton(label(2, "Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == yes) return MsgAnswer::Yes;
  if (box.clickedButton() == no) return MsgAnswer::No;
  return MsgAnswer::Cancel;
}

MsgAnswer WidgetMessageService::show(QWidget* parent, MsgIcon icon, const QString& text,
                                     MsgButtons buttons, const QString& title) {
  QMessageBox box(parent);
  box.setText(text);
  box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
  box.setIcon(boxIcon(icon));
  switch (buttons) {
  case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
  case MsgButtons::YesNo:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter picks No, so a stray key press does not confirm what ask puts to the user.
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
