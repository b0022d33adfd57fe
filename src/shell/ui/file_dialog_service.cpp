#include "shell/ui/file_dialog_service.h"

#include <QFileDialog>

namespace tess {

QString WidgetFileDialogService::saveFileName(QWidget* parent, const QString& caption,
                                              const QString& dir, const QString& filter,
                                              const QString& defaultSuffix) {
  QFileDialog dialog(parent, caption, dir, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The overwrite question is the caller's: it uses the program's own wording.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString WidgetFileDialogService::openFileName(QWidget* parent, const QString& caption,
                                              const QString& dir, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString WidgetFileDialogService::existingDirectory(QWidget* parent, const QString& caption,
                                                   const QString& dir) {
  return QFileDialog::getExistingDirectory(parent, caption, dir);
}

} // namespace tess
