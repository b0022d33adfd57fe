#pragma once
// TFAdvanceFunctions: run-time commands to a Modbus master gateway over UDP (variants 4 and 25):
// which polls run, their error counters, the transparent mode, and the polls of one slave or one
// poll switched on or off. The socket is open while the dialog is shown.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "tables/list_schema.h"
#include "update/diag_codec.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace tess {

class AppContext;
class DialogHeader;
class TableGrid;
class TableModel;

namespace diag {
class DiagTransport;
}

class TFAdvanceFunctions : public QDialog {
  Q_OBJECT
public:
  explicit TFAdvanceFunctions(AppContext& context, QWidget* parent = nullptr);
  ~TFAdvanceFunctions() override;

  // FormShow: opens the socket, offers the device address, sets every Write Status cell to
  // "Enable" and fills the Description columns from the Modbus access table. Runs on every
  // showing; public so tests can prepare the dialog without showing it.
  void formShow();
  // Close: the socket is closed.
  void formClose();
  void setLang();

  // The local port the socket binds (default 5000; 0 takes a free one, for tests).
  void setLocalPort(quint16 port) { m_localPort = port; }
  // The device's diagnostics port (the Port field; default 5000).
  void setDevicePort(quint16 port);
  void setReplyTimeoutMs(int ms);
  diag::DiagTransport& transport() { return *m_transport; }

  void btnReadStatusClick();
  void btnWriteStatusClick();
  void btnCopyStatusClick();
  void btnReadErrorsClick();
  void btnReadTransparentClick();
  void btnWriteTransparentClick();
  void btnB5Click();
  void btnB6Click();

  // Grid columns (data columns, 1-based).
  enum StatusColumn { kReadStatusCol = 1, kWriteStatusCol = 2, kStatusDescriptionCol = 3 };
  enum ErrorsColumn { kReadErrorsCol = 1, kErrorsDescriptionCol = 2 };
  const GridData& statusGrid() const { return m_status; }
  const GridData& errorsGrid() const { return m_errors; }

  // What a status or errors reply writes into the grids (public for the speed measurement).
  void showStatus(const std::vector<bool>& disabled);
  void showErrors(const std::vector<std::uint32_t>& counters);

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  QWidget* buildStatusPage();
  QWidget* buildErrorsPage();
  QWidget* buildTransparentPage();
  QWidget* buildOtherPage();
  void send(const diag::Bytes& request);
  void showTransparent(bool enabled);
  void reportNoReply(int command, int strayDatagrams);
  void setStatusLine(const QString& text);

  AppContext& m_ctx;
  diag::DiagTransport* m_transport;
  quint16 m_localPort = diag::kDiagPort;

  GridData m_status;
  GridData m_errors;
  TableModel* m_statusModel = nullptr;
  TableModel* m_errorsModel = nullptr;

  DialogHeader* m_header = nullptr;
  QLabel* m_title = nullptr;
  QLabel* m_ipLabel = nullptr;
  QLineEdit* m_ip = nullptr;
  QLabel* m_portLabel = nullptr;
  QSpinBox* m_port = nullptr;
  QTabWidget* m_pages = nullptr;
  QWidget* m_tsStatus = nullptr;
  QWidget* m_tsErrors = nullptr;
  QWidget* m_tsTransparent = nullptr;
  QWidget* m_tsOther = nullptr;
  QPushButton* m_readStatus = nullptr;
  QPushButton* m_writeStatus = nullptr;
  QPushButton* m_copyStatus = nullptr;
  TableGrid* m_statusGrid = nullptr;
  QPushButton* m_readErrors = nullptr;
  TableGrid* m_errorsGrid = nullptr;
  QGroupBox* m_gbReadTransparent = nullptr;
  QLabel* m_transparentStatus = nullptr;
  QPushButton* m_readTransparent = nullptr;
  QGroupBox* m_gbWriteTransparent = nullptr;
  QComboBox* m_transparentChoice = nullptr;
  QPushButton* m_writeTransparent = nullptr;
  QGroupBox* m_gbB5 = nullptr;
  QLabel* m_slaveLabel = nullptr;
  QLineEdit* m_slaveId = nullptr;
  QComboBox* m_b5Choice = nullptr;
  QPushButton* m_b5Write = nullptr;
  QGroupBox* m_gbB6 = nullptr;
  QLabel* m_pollLabel = nullptr;
  QLineEdit* m_pollNumber = nullptr;
  QComboBox* m_b6Choice = nullptr;
  QPushButton* m_b6Write = nullptr;
  QLabel* m_statusLine = nullptr;
  QPushButton* m_exit = nullptr;
};

} // namespace tess
