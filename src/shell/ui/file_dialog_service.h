#pragma once
// File dialogs go through this service so tests can script the chosen paths.

#include <QString>

class QWidget;

namespace tess {

class FileDialogService {
public:
  virtual ~FileDialogService() = default;
  // An empty result means the user cancelled. filter uses Qt's form: "Text (*.txt)".
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, const QString& defaultSuffix) = 0;
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
};

class WidgetFileDialogService : public FileDialogService {
public:
  QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter, const QString& defaultSuffix) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
};

} // namespace tess
