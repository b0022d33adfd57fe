#pragma once
// TFSoftOptions: the interface language, the internet switches and the version check, two table
// behaviours (variants 15 and 34) and the entry to the advance functions (variants 4 and 25).

#include <QDialog>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "shell/soft_options.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tess {

class AppContext;
class DialogHeader;
class VersionCheck;

class TFSoftOptions : public QDialog {
  Q_OBJECT
public:
  explicit TFSoftOptions(AppContext& context, QWidget* parent = nullptr);
  ~TFSoftOptions() override;

  // FormShow: rebuilds the language list, reloads the switches from the settings. Runs on every
  // showing; public so the state can be prepared without showing the window.
  void formShow();
  // Set_Lang
  void setLang();
  // Update_Lang_Page
  void updateLangPage(int page);
  // Btn_NextClick: +1 for Next, -1 for Previous.
  void btnNextClick(int direction);
  // LangClick on slot 1 to 6 of the shown page.
  void langClick(int slot);
  // Update_CheckBox
  void updateCheckBox();
  // Btn_Check_UpdateClick: starts the check; the result link follows when the service answers.
  void btnCheckUpdateClick();

  // What the advance functions button runs; by default it tells that they are not in this build.
  void setAdvanceFunctionsHandler(std::function<void(QWidget* parent)> handler);
  // How a clicked link is opened (the desktop's default handler unless replaced).
  void setUrlOpener(std::function<void(const QUrl&)> opener);

  VersionCheck& versionCheck() { return *m_check; }
  const std::vector<std::string>& languages() const { return m_languages; }
  int showPage() const { return m_page.page; }
  const std::string& languageInUse() const { return m_languageInUse; }

public slots:
  void accept() override; // Btn_OKClick
  void reject() override; // Cancel: the language chosen in this showing is undone

protected:
  void showEvent(QShowEvent* event) override;

private:
  enum class CheckResult { None, Newer, NotNewer };

  QWidget* buildLanguagePage();
  QWidget* buildConnectionPage();
  QWidget* buildAdvancePage();
  QWidget* buildSoftSettingsPage();
  void showCheckResult();
  void openLink(const QString& link);

  AppContext& m_ctx;
  VersionCheck* m_check;
  std::function<void(QWidget*)> m_advanceHandler;
  std::function<void(const QUrl&)> m_openUrl;

  std::vector<std::string> m_languages; // SL_Languages
  LanguagePage m_page;                  // Show_Page and its arithmetic
  std::string m_languageInUse;          // Language_In_Use
  std::string m_languageAtShow;         // the setting when the dialog was shown
  CheckResult m_checkResult = CheckResult::None;

  DialogHeader* m_header = nullptr;
  QLabel* m_subtitle = nullptr;
  QTabWidget* m_pages = nullptr;
  QWidget* m_tsLanguage = nullptr;
  QWidget* m_tsConnection = nullptr;
  QWidget* m_tsAdvance = nullptr;
  QWidget* m_tsSoftSettings = nullptr;
  QLabel* m_selected = nullptr;
  QLabel* m_pageLabel = nullptr;
  QPushButton* m_previous = nullptr;
  QPushButton* m_next = nullptr;
  QToolButton* m_slots[kLanguageSlotsPerPage] = {};
  QCheckBox* m_internet = nullptr;
  QCheckBox* m_update = nullptr;
  QCheckBox* m_jumpField = nullptr;
  QCheckBox* m_autoSize = nullptr;
  QPushButton* m_checkUpdate = nullptr;
  QLabel* m_checkLink = nullptr;
  QPushButton* m_advance = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

} // namespace tess
