#pragma once
// TFTesselatoreFirmWare: the product's identity, the active configuration and the numbered steps.

#include <QWidget>
#include <map>

#include "shell/ui/app_context.h"
#include "shell/ui/step_registry.h"

class QLabel;
class QPushButton;
class QTimer;
class QFrame;

namespace tess {

class MessageService;
class FileDialogService;
class NewProjectDialog;
class OpenConfDialog;
class TFAbout;
class TFSoftOptions;
class VersionCheck;

class MainWindow : public QWidget {
  Q_OBJECT
public:
  MainWindow(Variant variant, HomePaths home, MessageService& messages,
             FileDialogService& fileDialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  AppContext& context() { return *m_context; }
  StepRegistry& steps() { return m_steps; }
  QPushButton* stepButton(Step step) const;
  NewProjectDialog* newProjectDialog();
  OpenConfDialog* openConfDialog();

  // Button dispatch: what a click on the step's button does.
  void runStep(Step step);
  // Select_Type / Select_Map_SNMP: enable or disable the SNMP steps from ParGen.xml.
  void updateSnmpSteps();
  // Set_Lang
  void setLang();
  // Save_Setting; an error is shown, never silently dropped.
  bool saveSettings();
  QTimer* updateTimer() const { return m_updateTimer; }
  // Turns the update-notice timer on exactly when both internet switches are on.
  void applyUpdateTimerSetting();
  // Shows the update notice linking to the download page, or hides it.
  void setUpdateNotice(bool newerVersion);

  // Btn_Info and Btn_Opz.
  void showInformation();
  void showOptions();
  TFAbout* aboutDialog();
  TFSoftOptions* optionsDialog();
  // The check the update-notice timer runs; it answers asynchronously.
  VersionCheck& versionCheck();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void buildLayout();
  void showActiveConfiguration();
  void createNewProject();
  void openProject();
  void updateTimerTick();

  AppContext* m_context;
  StepRegistry m_steps;
  std::map<Step, QPushButton*> m_buttons;
  QLabel* m_swCode = nullptr;
  QLabel* m_swDesc = nullptr;
  QLabel* m_begin = nullptr;
  QLabel* m_nameConf = nullptr;
  QLabel* m_nameConf2 = nullptr;
  QLabel* m_update = nullptr;
  QLabel* m_vendorLink = nullptr;
  QLabel* m_stepLabels[10] = {};
  QPushButton* m_info = nullptr;
  QPushButton* m_options = nullptr;
  QPushButton* m_close = nullptr;
  QFrame* m_separator = nullptr;
  QTimer* m_updateTimer = nullptr;
  NewProjectDialog* m_newDialog = nullptr;
  OpenConfDialog* m_openDialog = nullptr;
  TFAbout* m_about = nullptr;
  TFSoftOptions* m_optionsDialog = nullptr;
  VersionCheck* m_versionCheck = nullptr;
  bool m_firstShow = true;
};

} // namespace tess
