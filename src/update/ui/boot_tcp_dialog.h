#pragma once
// TFBootTCP: the update dialog. Step 1 asks for the device's address and proves with a ping that
// the device answers; step 2 chooses what to write and hands the work to the updater.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <filesystem>
#include <vector>

#include "update/descriptor.h"
#include "update/ping_check.h"
#include "update/updater_plan.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tess {

class AppContext;
class PresenceProbe;

class TFBootTCP : public QDialog {
  Q_OBJECT
public:
  explicit TFBootTCP(AppContext& context, QWidget* parent = nullptr);
  ~TFBootTCP() override;

  void Set_Lang();

  // Where the updater programs are looked for, first hit wins (default: the program's folder,
  // then the home folder).
  void setUpdaterFolders(std::vector<std::filesystem::path> folders);
  void setUpdaterTimeoutMs(int ms) { m_updaterTimeoutMs = ms; }
  PresenceProbe& probe() { return *m_probe; }

  bool deviceFound() const { return m_deviceFound; }
  bool onStep2() const;
  // The four boxes as they stand.
  UpdateBoxes boxes() const;

protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  void FormShow();
  void Btn_PingClick();
  // The presence check of the address in the fields.
  void startCheck();
  void Btn_NextClick();
  void Btn_UpdateClick();
  // Starts the updater and reports its end; keeps the banks sent when it succeeded.
  void runUpdate(const UpdatePlan& plan, const UpdateInputs& inputs);
  void pingFinished(PresenceResult result, const QString& detail);
  void showResult(const QString& text, const char* colour, const QString& detail = QString());
  std::array<std::string, 4> addressParts() const;
  QString joinedAddress() const;

  AppContext& m_context;
  PresenceProbe* m_probe;
  QLabel* m_swCode;
  QLabel* m_description;
  QWidget* m_step1;
  QLabel* m_addressLabel;
  std::array<QLineEdit*, 4> m_octets{};
  QLabel* m_pingLabel;
  QPushButton* m_ping;
  QLabel* m_result;
  QWidget* m_step2;
  QLabel* m_options;
  QCheckBox* m_firmware;
  QCheckBox* m_readFirmware;
  QCheckBox* m_conf;
  QCheckBox* m_readConf;
  QPushButton* m_update;
  QPushButton* m_cancel;
  QPushButton* m_next;
  bool m_deviceFound = false;
  bool m_checkUnavailable = false; // the last check could not be made at all
  bool m_nextAfterCheck = false;   // Next started the check: go on when the device answers
  QString m_unavailableReason;
  QPointer<QDialog> m_changes; // the changes shown before the last update started
  std::vector<std::filesystem::path> m_updaterFolders;
  int m_updaterTimeoutMs = 150000;
};

// The Update Device step after a successful compile: shows the dialog modally over the window.
void showBootTcp(AppContext& context, QWidget* mainWindow);

} // namespace tess
