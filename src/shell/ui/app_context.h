#pragma once
// The program-wide state the main window owns and every dialog reads: the product, the home
// folders, the settings, the language table, the active configuration and its file paths, and the
// services for message boxes and file dialogs.

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>

#include "shell/config_store.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/variant_registry.h"

class QWidget;

namespace tess {

class MessageService;
class FileDialogService;

class AppContext : public QObject {
  Q_OBJECT
public:
  AppContext(Variant variant, HomePaths home, MessageService& messages,
             FileDialogService& fileDialogs, QObject* parent = nullptr);

  Variant variant() const { return m_variant; }
  const HomePaths& home() const { return m_home; }
  Settings& settings() { return m_settings; }
  const Settings& settings() const { return m_settings; }
  const LanguageTable& lang() const { return m_lang; }
  // A language entry as a QString.
  QString tr(int entry) const { return QString::fromStdString(m_lang.text(entry)); }
  MessageService& messages() { return m_messages; }
  FileDialogService& fileDialogs() { return m_fileDialogs; }

  const ActiveConfiguration& active() const { return m_active; }
  // Makes a configuration active (or none) and recomputes the file paths (Set_Files).
  void setActive(const ActiveConfiguration& active);
  // The path of a project file of the active configuration; empty when none is active or the
  // variant does not use the file.
  fs::path filePath(ProjectFile file) const;

  // Load_Language with the current language setting; announces the change to every window.
  void loadLanguage();
  // Selects another language and applies it at once (the setting is saved by the caller).
  void changeLanguage(const std::string& language);

  // The row clipboard of the table dialogs: rows of cell texts and the grid they came from.
  QList<QStringList>& rowClipboard() { return m_rowClipboard; }
  QString& rowClipboardSource() { return m_rowClipboardSource; }

  // The software code shown in every dialog header.
  QString softwareCode() const;
  QString description() const;

signals:
  void languageChanged();
  void activeConfigurationChanged();

private:
  Variant m_variant;
  HomePaths m_home;
  Settings m_settings;
  LanguageTable m_lang;
  MessageService& m_messages;
  FileDialogService& m_fileDialogs;
  ActiveConfiguration m_active;
  std::map<ProjectFile, fs::path> m_files;
  QList<QStringList> m_rowClipboard;
  QString m_rowClipboardSource;
};

} // namespace tess
