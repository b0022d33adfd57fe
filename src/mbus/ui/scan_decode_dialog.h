// TFScanDecode ("Scan & Decode"): scans the meter network through the gateway (or a serial level
// converter) on the engine's worker thread, shows the meters and their decoded records as a tree
// with check boxes and saves the ticked ones as the configuration's network file.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <filesystem>
#include <memory>

#include "mbus/scan_engine.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QTreeView;

namespace tess {

class AppContext;
class DialogHeader;

namespace mbus {
class ScanResultModel;
class TMBusScanDecode;
} // namespace mbus

class TFScanDecode : public QDialog {
  Q_OBJECT
public:
  enum class Layout { Idle, Scanning, Result };

  TFScanDecode(AppContext& context, QWidget* parent = nullptr);
  ~TFScanDecode() override;

  // Pauses and time-outs of the scan; the engine's own by default (tests shorten them).
  void setTiming(const mbus::ScanTiming& timing) { m_timing = timing; }
  Layout layout() const { return m_layout; }
  mbus::ScanResultModel& resultModel() const { return *m_model; }
  // The analyzer port of the gateway (10000; tests point it at a simulator).
  void setAnalyzerPort(std::uint16_t port) { m_port = port; }

  void FormShow();
  void Btn_Start_ScanClick();
  void Btn_Stop_ScanClick();
  void Btn_Abort_ScanClick();
  void Btn_New_ScanClick();
  void Btn_Save_ConfClick();

  // The settings the controls describe; false with a message when they do not make a scan.
  bool scanSettings(mbus::ScanSettings& settings, QString& error) const;

public slots:
  void reject() override;

private:
  void Set_Lang();
  void buildIdlePage(QWidget* page);
  void buildScanningPage(QWidget* page);
  void buildResultPage(QWidget* page);
  void setLayout(Layout layout);
  void refreshComPorts();
  void updateHardware();
  void Update_Slave_List(int event, qint64 value, int found, int kind);
  void scanFinished(int result);
  void addProgressLine(const QString& line);
  void showScanProgress();

  AppContext& m_context;
  std::unique_ptr<mbus::TMBusScanDecode> m_engine;
  mbus::ScanTiming m_timing;
  std::uint16_t m_port = 10000;
  mbus::ScanSettings m_lastScan; // the settings of the scan whose result is shown
  Layout m_layout = Layout::Idle;
  bool m_scanning = false;
  mbus::ScanPosition m_position; // where the running scan is
  QElapsedTimer m_elapsed;
  QTimer* m_clock = nullptr; // refreshes the time taken
  QPushButton* m_close = nullptr;

  DialogHeader* m_header = nullptr;
  QLabel* m_subtitle = nullptr;
  QStackedWidget* m_pages = nullptr;
  // Idle
  QGroupBox* m_hardwareBox = nullptr;
  QRadioButton* m_ethernet = nullptr;
  QRadioButton* m_serial = nullptr;
  QLabel* m_ipLabel = nullptr;
  QLineEdit* m_ip[4] = {};
  QLabel* m_comLabel = nullptr;
  QComboBox* m_comPort = nullptr;
  QGroupBox* m_lineBox = nullptr;
  QLabel* m_baudLabel = nullptr;
  QComboBox* m_baud = nullptr;
  QLabel* m_parityLabel = nullptr;
  QComboBox* m_parity = nullptr;
  QLabel* m_scanByLabel = nullptr;
  QComboBox* m_scanBy = nullptr;
  QGroupBox* m_optionBox = nullptr;
  QCheckBox* m_appReset = nullptr;
  QCheckBox* m_sndNke = nullptr;
  QLabel* m_cutAfterLabel = nullptr;
  QSpinBox* m_cutAfter = nullptr;
  QCheckBox* m_fixC = nullptr;
  QComboBox* m_fixCValue = nullptr;
  QCheckBox* m_bcd = nullptr;
  QCheckBox* m_remote = nullptr;
  QPushButton* m_start = nullptr;
  // Scanning
  QLabel* m_inProgress = nullptr;
  QLabel* m_listLabel = nullptr;
  QLabel* m_scanProgress = nullptr;
  QListWidget* m_progress = nullptr;
  QPushButton* m_stop = nullptr;
  QPushButton* m_abort = nullptr;
  // Result
  QLabel* m_countLabel = nullptr;
  QLabel* m_count = nullptr;
  QTreeView* m_tree = nullptr;
  mbus::ScanResultModel* m_model = nullptr;
  QPushButton* m_newScan = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_saveNodeAdd = nullptr;
};

} // namespace tess
