#include "update/ui/boot_tcp_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include "params/ui/octet_key_filter.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"
#include "update/io/ping_probe.h"
#include "update/io/updater_run.h"
#include "update/messages.h"
#include "update/sent_banks.h"
#include "update/ui/update_changes_dialog.h"
#include "update/update_preview.h"
#include "update/updater_address.h"
#include "update/updater_plan.h"

namespace tess {
namespace {

QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(x, y, w, h);
  return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, w, h);
  b->setAutoDefault(false);
  return b;
}

QCheckBox* makeBox(QWidget* parent, const char* name, int x, int y) {
  auto* b = new QCheckBox(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, 334 - x, 20);
  b->setChecked(true);
  return b;
}

} // namespace

TFBootTCP::TFBootTCP(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_probe(new PresenceProbe(this)) {
  setObjectName(QStringLiteral("TFBootTCP"));
  setModal(true);
  setFixedSize(350, 233);

  m_swCode = makeLabel(this, "L_SW_Code", 8, 2, 334, 38);
  QFont big = m_swCode->font();
  big.setPointSize(context.variant() == 2004 ? 18 : 24);
  m_swCode->setFont(big);
  m_swCode->setStyleSheet(QStringLiteral("color: grey"));
  m_swCode->setText(context.softwareCode());
  m_description = makeLabel(this, "L_Description", 8, 40, 334, 18);
  QFont bold = m_description->font();
  bold.setBold(true);
  m_description->setFont(bold);

  // Step 1: the address and the ping.
  m_step1 = new QWidget(this);
  m_step1->setObjectName(QStringLiteral("Pnl_Step1"));
  m_step1->setGeometry(0, 64, 350, 126);
  m_addressLabel = makeLabel(m_step1, "L_IP_Address", 8, 0, 334, 18);
  auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  for (int i = 0; i < 4; ++i) {
    auto* e = new QLineEdit(m_step1);
    e->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
    e->setGeometry(8 + i * 52, 22, 40, 24);
    e->setMaxLength(3);
    e->setAlignment(Qt::AlignCenter);
    e->setValidator(digits);
    m_octets[static_cast<std::size_t>(i)] = e;
    if (i < 3) makeLabel(m_step1, "L_Dot", 50 + i * 52, 26, 8, 18)->setText(QStringLiteral("."));
    // Another address than the one checked needs its own check.
    connect(e, &QLineEdit::textEdited, this, [this] {
      m_deviceFound = false;
      m_checkUnavailable = false;
      m_result->clear();
    });
  }
  new OctetKeyFilter({m_octets[0], m_octets[1], m_octets[2], m_octets[3]}, this);
  m_pingLabel = makeLabel(m_step1, "L_Ping", 8, 56, 334, 18);
  m_ping = makeButton(m_step1, "Btn_Ping", 8, 78, 90, 28);
  m_result = makeLabel(m_step1, "L_Result", 108, 78, 234, 28);
  QFont resultFont = m_result->font();
  resultFont.setBold(true);
  m_result->setFont(resultFont);

  // Step 2: what to write.
  m_step2 = new QWidget(this);
  m_step2->setObjectName(QStringLiteral("Pnl_Step2"));
  m_step2->setGeometry(0, 64, 350, 126);
  m_options = makeLabel(m_step2, "L_Options", 8, 0, 334, 18);
  m_firmware = makeBox(m_step2, "CB_Firmware", 8, 20);
  m_readFirmware = makeBox(m_step2, "CB_Read_Firm", 24, 40);
  m_conf = makeBox(m_step2, "CB_Conf", 8, 60);
  m_readConf = makeBox(m_step2, "CB_Read_Conf", 24, 80);
  m_update = makeButton(m_step2, "Btn_Update", 8, 102, 200, 24);

  m_cancel = makeButton(this, "Btn_Cancel", 166, 198, 84, 28);
  m_next = makeButton(this, "Btn_Next", 258, 198, 84, 28);

  setTabOrder(m_octets[3], m_ping);
  setTabOrder(m_ping, m_next);
  setTabOrder(m_next, m_cancel);

  connect(m_ping, &QPushButton::clicked, this, &TFBootTCP::Btn_PingClick);
  connect(m_next, &QPushButton::clicked, this, &TFBootTCP::Btn_NextClick);
  connect(m_update, &QPushButton::clicked, this, &TFBootTCP::Btn_UpdateClick);
  connect(m_cancel, &QPushButton::clicked, this, &TFBootTCP::reject);
  connect(m_probe, &PresenceProbe::finished, this, &TFBootTCP::pingFinished);
  connect(&context, &AppContext::languageChanged, this, &TFBootTCP::Set_Lang);

  const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
  m_updaterFolders = {programFolder};
  if (context.home().home != programFolder) m_updaterFolders.push_back(context.home().home);
  Set_Lang();
  FormShow();
}

TFBootTCP::~TFBootTCP() = default;

void TFBootTCP::Set_Lang() {
  setWindowTitle(m_context.tr(70));
  m_description->setText(m_context.tr(70));
  m_addressLabel->setText(m_context.tr(71) +
                          QString::fromStdString(updateDeviceName(m_context.variant())));
  m_pingLabel->setText(m_context.tr(72));
  m_ping->setText(m_context.tr(73));
  m_cancel->setText(m_context.tr(74));
  m_next->setText(m_context.tr(75));
  m_options->setText(m_context.tr(76));
  m_firmware->setText(m_context.tr(77));
  m_readFirmware->setText(m_context.tr(78));
  m_conf->setText(m_context.tr(79));
  m_readConf->setText(m_context.tr(80));
  m_update->setText(m_context.tr(81));
}

void TFBootTCP::setUpdaterFolders(std::vector<std::filesystem::path> folders) {
  m_updaterFolders = std::move(folders);
}

bool TFBootTCP::onStep2() const { return !m_step2->isHidden(); }

UpdateBoxes TFBootTCP::boxes() const {
  return {m_firmware->isChecked(), m_readFirmware->isChecked(), m_conf->isChecked(),
          m_readConf->isChecked()};
}

void TFBootTCP::showEvent(QShowEvent* event) {
  // A window restored by the window system keeps its step; only an opening starts again.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TFBootTCP::FormShow() {
  m_probe->cancel();
  m_next->setEnabled(true);
  m_step1->show();
  m_step2->hide();
  m_next->show();
  m_ping->setEnabled(true);
  m_next->setDefault(false);
  m_ping->setDefault(true);
  m_update->setDefault(false);
  m_nextAfterCheck = false;
  m_result->clear();
  m_result->setToolTip(QString());
  if (const auto last = parseDeviceAddress(m_context.settings().ipAddress))
    for (std::size_t i = 0; i < 4; ++i)
      m_octets[i]->setText(QString::number(last->octets[i]));
  m_deviceFound = false;
  m_checkUnavailable = false;
  m_octets[0]->setFocus();
  m_octets[0]->selectAll();
}

void TFBootTCP::reject() {
  m_probe->cancel();
  m_ping->setEnabled(true);
  m_next->setEnabled(true);
  QDialog::reject();
}

std::array<std::string, 4> TFBootTCP::addressParts() const {
  std::array<std::string, 4> parts;
  for (std::size_t i = 0; i < 4; ++i)
    parts[i] = m_octets[i]->text().toStdString();
  return parts;
}

QString TFBootTCP::joinedAddress() const {
  QStringList parts;
  for (const QLineEdit* e : m_octets)
    parts << e->text();
  return parts.join(QLatin1Char('.'));
}

void TFBootTCP::showResult(const QString& text, const char* colour, const QString& detail) {
  m_result->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
  m_result->setText(text);
  m_result->setToolTip(detail);
}

void TFBootTCP::Btn_PingClick() {
  m_nextAfterCheck = false;
  startCheck();
}

void TFBootTCP::startCheck() {
  m_deviceFound = false;
  m_checkUnavailable = false;
  m_result->clear();
  const auto address = parseDeviceAddress(addressParts());
  if (!address) {
    // A malformed address never reaches the network.
    m_context.messages().error(
        this, QString::fromStdString(deviceAddressError(joinedAddress().toStdString())));
    for (QLineEdit* e : m_octets)
      if (!isValidOctet(e->text().toStdString())) {
        e->setFocus();
        e->selectAll();
        break;
      }
    return;
  }
  m_ping->setEnabled(false);
  m_next->setEnabled(false);
  showResult(QStringLiteral("Checking %1 ...").arg(QString::fromStdString(address->text())),
             "black");
  m_probe->start(*address);
}

void TFBootTCP::pingFinished(PresenceResult result, const QString& detail) {
  m_ping->setEnabled(true);
  m_next->setEnabled(true);
  const bool goOn = m_nextAfterCheck;
  m_nextAfterCheck = false;
  switch (result) {
  case PresenceResult::Found:
    m_deviceFound = true;
    showResult(m_context.tr(82), "green");
    // Enter goes forward from here.
    m_ping->setDefault(false);
    m_next->setDefault(true);
    m_next->setFocus();
    break;
  case PresenceResult::NotFound: showResult(m_context.tr(83), "red"); break;
  case PresenceResult::SendError: showResult(m_context.tr(84), "red", detail); break;
  case PresenceResult::Unavailable:
    // Not an absent device: the check itself could not be made.
    m_checkUnavailable = true;
    m_unavailableReason = detail;
    showResult(QString::fromUtf8(msg::kPresenceCheckImpossible), "darkorange", detail);
    if (!goOn)
      m_context.messages().warning(this, detail + QString::fromUtf8(msg::kDeviceNotChecked));
    break;
  }
  if (goOn) Btn_NextClick();
}

void TFBootTCP::Btn_NextClick() {
  const auto address = parseDeviceAddress(addressParts());
  // Nothing known about this address yet: check it now and go on when it answers.
  if (address && !m_deviceFound && !m_checkUnavailable && m_result->text().isEmpty()) {
    m_nextAfterCheck = true;
    startCheck();
    return;
  }
  bool goOn = m_deviceFound && address;
  if (!goOn && m_checkUnavailable && address)
    goOn = m_context.messages().ask(
        this,
        m_unavailableReason +
            QString::fromUtf8(msg::kGoOnUnchecked).arg(QString::fromStdString(address->text())),
        MsgIcon::Warning);
  else if (!goOn)
    m_context.messages().error(this, m_context.tr(85));
  if (!goOn) return;
  m_step1->hide();
  m_next->hide();
  m_step2->show();
  m_ping->setDefault(false);
  m_next->setDefault(false);
  m_update->setDefault(true);
  m_update->setFocus();
  m_context.settings().ipAddress = address->text();
}

void TFBootTCP::Btn_UpdateClick() {
  const auto address = parseDeviceAddress(addressParts());
  if (!address) {
    m_context.messages().error(
        this, QString::fromStdString(deviceAddressError(joinedAddress().toStdString())));
    return;
  }
  if (!m_context.active().isActive()) {
    m_context.messages().error(this, QString::fromUtf8(msg::kProjectNotValid));
    return;
  }
  UpdateInputs in;
  in.variant = m_context.variant();
  in.address = *address;
  in.boxes = boxes();
  in.mapType = updateMapType(in.variant, m_context.active().path);
  in.masterFolder = m_context.home().master();
  in.configFolder = m_context.active().path;
  const UpdatePlan plan = planUpdate(in, m_context.home().home, m_updaterFolders);
  if (!plan.refusal.empty()) {
    m_context.messages().error(this, QString::fromStdString(plan.refusal));
    return;
  }
  // The updater would stop on a missing image: the user fixes it here, the dialog stays open.
  if (!plan.missingFirmware.empty()) {
    m_context.messages().error(this, QString::fromStdString(missingFirmwareMessage(
                                         plan.missingFirmware, m_context.tr(77).toStdString())));
    return;
  }
  if (!in.boxes.configuration) {
    runUpdate(plan, in);
    return;
  }
  // Banks will be sent: first what they change since the last update, for the engineer to
  // confirm; the update runs on confirmation only. The previous list is deleted here, not on
  // close, so that the updater's wait never deletes it inside its own accept.
  delete m_changes;
  m_changes =
      new TFUpdateChanges(m_context, previewUpdate(in.variant, in.configFolder, m_context.lang()),
                          in.address.text(), this);
  connect(m_changes, &QDialog::accepted, this, [this, plan, in] { runUpdate(plan, in); });
  m_changes->open();
}

void TFBootTCP::runUpdate(const UpdatePlan& plan, const UpdateInputs& in) {
  m_update->setEnabled(false);
  m_cancel->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const UpdateReport report = executeUpdate(plan, m_updaterTimeoutMs);
  QApplication::restoreOverrideCursor();
  m_update->setEnabled(true);
  m_cancel->setEnabled(true);
  if (!report.ok) {
    m_context.messages().error(this, QString::fromStdString(report.message));
    return;
  }
  // Kept for the comparison before the next update; the update itself is done either way.
  std::string message = report.message;
  if (const std::string kept = keepUpdateBanks(in, plan.program.filename().string()); !kept.empty())
    message += "\n\n" + kept;
  m_context.messages().information(this, QString::fromStdString(message));
}

void showBootTcp(AppContext& context, QWidget* mainWindow) {
  auto* dialog =
      mainWindow ? mainWindow->findChild<TFBootTCP*>(QStringLiteral("TFBootTCP")) : nullptr;
  if (!dialog) dialog = new TFBootTCP(context, mainWindow);
  dialog->exec();
  if (!mainWindow) delete dialog;
}

} // namespace tess
