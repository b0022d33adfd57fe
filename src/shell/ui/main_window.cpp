#include "shell/ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "build_settings.h"
#include "datamap/ui/data_map_dialog.h"
#include "shell/io/version_check.h"
#include "shell/messages.h"
#include "shell/snmp_steps.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/message_service.h"
#include "shell/ui/new_project_dialog.h"
#include "shell/ui/open_conf_dialog.h"
#include "shell/ui/soft_options_dialog.h"

namespace tess {
namespace {

constexpr int kLeftX = 80;
constexpr int kRightX = 258;
constexpr int kButtonW = 170;
constexpr int kButtonH = 36;
constexpr int kFirstInterval = 60000;
constexpr int kNextInterval = 7200000;

int rowTop(int row) { return 112 + 44 * (row - 1); }
int labelTop(int n) { return 128 + 44 * (n - 1); }

} // namespace

MainWindow::MainWindow(Variant variant, HomePaths home, MessageService& messages,
                       FileDialogService& fileDialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(new AppContext(variant, std::move(home), messages, fileDialogs, this)) {
  setObjectName(QStringLiteral("TFTesselatoreFirmWare"));
  registerAllSteps(m_steps);
  m_updateTimer = new QTimer(this);
  m_updateTimer->setObjectName(QStringLiteral("Timer_Update"));
  m_updateTimer->setInterval(kFirstInterval);
  connect(m_updateTimer, &QTimer::timeout, this, &MainWindow::updateTimerTick);

  buildLayout();

  // Folders, settings, title, language, then the configuration used last.
  std::string error;
  if (!m_context->home().ensureFolders(&error))
    m_context->messages().error(this, QString::fromStdString(error));
  m_context->settings() = readSettings(m_context->home().settingsFile());
  applyUpdateTimerSetting();
  setWindowTitle(QString::fromStdString(tess::windowTitle(variant)));
  m_context->loadLanguage();
  m_context->setActive(restoreConfiguration(m_context->home(), m_context->settings().projectName));
  connect(m_context, &AppContext::languageChanged, this, &MainWindow::setLang);
  setLang();
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::stepButton(Step step) const {
  const auto it = m_buttons.find(step);
  return it == m_buttons.end() ? nullptr : it->second;
}

void MainWindow::buildLayout() {
  const Variant variant = m_context->variant();
  const VariantInfo& info = variantInfo(variant);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xED, 0xF7, 0xF8));
  setPalette(pal);
  setFont(QFont(QStringLiteral("Verdana"), 8));

  m_swCode = new QLabel(m_context->softwareCode(), this);
  m_swCode->setObjectName(QStringLiteral("L_SW_Code"));
  QFont codeFont = font();
  codeFont.setPixelSize(32);
  m_swCode->setFont(codeFont);
  m_swCode->setStyleSheet(QStringLiteral("color: grey;"));
  // Fixed label areas: the layout is fixed anyway, and sizing each label from its text would make
  // every start measure fonts it does not need yet.
  // As high as the 32-pixel font's line, or its ascenders and descenders are cut.
  m_swCode->setGeometry(16, 8, 300, 38);
  m_swDesc = new QLabel(m_context->description(), this);
  m_swDesc->setObjectName(QStringLiteral("L_SW_Desc"));
  QFont descFont = font();
  descFont.setBold(true);
  m_swDesc->setFont(descFont);
  m_swDesc->setStyleSheet(QStringLiteral("color: grey;"));
  m_swDesc->setGeometry(16, 42, 480, 16);

  m_begin = new QLabel(this);
  m_begin->setObjectName(QStringLiteral("L_Begin"));
  m_begin->setGeometry(16, 84, 62, 16);

  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("Shape_Conf"));
  box->setFrameShape(QFrame::Box);
  box->setStyleSheet(QStringLiteral("QFrame#Shape_Conf { border: 1px solid silver; }"));
  box->setGeometry(80, 70, 348, 36);
  m_nameConf = new QLabel(this);
  m_nameConf->setObjectName(QStringLiteral("L_Name_Conf"));
  m_nameConf->setGeometry(87, 73, 336, 14);
  m_nameConf2 = new QLabel(this);
  m_nameConf2->setObjectName(QStringLiteral("L_Name_Conf_L2"));
  m_nameConf2->setGeometry(87, 88, 336, 14);
  QFont boxFont = font();
  boxFont.setBold(true);
  m_nameConf2->setFont(boxFont);

  auto iconButton = [this](const char* name, QStyle::StandardPixmap icon, int x) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setGeometry(x, 8, 50, 50);
    return b;
  };
  m_info = iconButton("Btn_Info", QStyle::SP_MessageBoxInformation, 516);
  m_options = iconButton("Btn_Opz", QStyle::SP_FileDialogDetailedView, 574);
  m_close = iconButton("Btn_Close", QStyle::SP_DialogCloseButton, 632);
  connect(m_info, &QPushButton::clicked, this, &MainWindow::showInformation);
  connect(m_options, &QPushButton::clicked, this, &MainWindow::showOptions);
  connect(m_close, &QPushButton::clicked, this, &QWidget::close);

  m_update = new QLabel(this);
  m_update->setObjectName(QStringLiteral("LL_Update"));
  m_update->setTextFormat(Qt::RichText);
  m_update->setOpenExternalLinks(true);
  m_update->setGeometry(208, 19, 300, 16);
  m_update->hide();

  for (int n = 1; n <= 10; ++n) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("L_Step_%1").arg(n));
    label->setGeometry(16, labelTop(n), 62, 16);
    label->setVisible(n <= info.stepLabels);
    m_stepLabels[n - 1] = label;
  }

  // Step buttons on their rows; the tab order follows the rows.
  const auto rows = stepRows(variant);
  int updateTop = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const Step step = rows[r][c];
      auto* b = new QPushButton(this);
      b->setObjectName(QString::fromLatin1(stepInfo(step).objectName));
      b->setGeometry(c == 0 ? kLeftX : kRightX, rowTop(static_cast<int>(r) + 1), kButtonW,
                     kButtonH);
      connect(b, &QPushButton::clicked, this, [this, step] { runStep(step); });
      m_buttons[step] = b;
      // The usual keys of New and Open (a button's own shortcut would give way to its caption's).
      if (step == Step::New || step == Step::Open) {
        auto* key = new QShortcut(step == Step::New ? QKeySequence::New : QKeySequence::Open, this);
        connect(key, &QShortcut::activated, b, &QPushButton::click);
      }
      if (step == Step::CreateBin) updateTop = b->y();
    }
  }
  if (hasScanDecode(variant)) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(stepInfo(Step::ScanDecode).objectName));
    b->setGeometry(516, 70, 166, 36);
    connect(b, &QPushButton::clicked, this, [this] { runStep(Step::ScanDecode); });
    m_buttons[Step::ScanDecode] = b;
  }

  // The data-array map and the commissioning report, in the free column at the right.
  addDataMapButtons(*this, *m_context);

  m_vendorLink = new QLabel(this);
  m_vendorLink->setObjectName(QStringLiteral("L_Brevon"));
  m_vendorLink->setTextFormat(Qt::RichText);
  m_vendorLink->setOpenExternalLinks(true);
  m_vendorLink->setGeometry(565, labelTop(info.stepLabels), 129, 16);
  m_vendorLink->setVisible(hasVendorLink(variant));

  m_separator = new QFrame(this);
  m_separator->setObjectName(QStringLiteral("Bevel_Bottom"));
  m_separator->setFrameShape(QFrame::HLine);
  m_separator->setFrameShadow(QFrame::Sunken);
  m_separator->setGeometry(10, updateTop + 51, 674, 1);

  setFixedSize(694, updateTop + 152);
}

void MainWindow::setLang() {
  const AppContext& c = *m_context;
  m_begin->setText(c.tr(0));
  for (int n = 1; n <= 10; ++n) {
    m_stepLabels[n - 1]->setText(n <= 8 ? c.tr(n) : QStringLiteral("Step %1").arg(n));
  }
  m_info->setToolTip(c.tr(12));
  m_options->setToolTip(c.tr(13));
  m_close->setToolTip(c.tr(14));
  for (const auto& [step, button] : m_buttons) {
    const StepInfo& s = stepInfo(step);
    button->setText(s.captionEntry >= 0 ? c.tr(s.captionEntry)
                                        : QString::fromLatin1(s.fixedCaption));
  }
  const QString productUrl =
      QString::fromUtf8(build::kProductPageUrl) + QStringLiteral("?frompg=") + c.softwareCode();
  m_vendorLink->setText(
      QStringLiteral("<a href=\"%1\">%2</a>")
          .arg(productUrl.toHtmlEscaped(), QString::fromUtf8(build::kWebAddress).toHtmlEscaped()));
  if (m_update->isVisible()) setUpdateNotice(true);
  showActiveConfiguration();
}

void MainWindow::showActiveConfiguration() {
  const AppContext& c = *m_context;
  if (c.active().isActive()) {
    m_nameConf->setText(c.tr(11));
    m_nameConf2->setText(QString::fromStdString(c.active().name));
  } else {
    m_nameConf->setText(c.tr(9));
    m_nameConf2->setText(c.tr(10));
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_firstShow) return;
  m_firstShow = false;
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  updateSnmpSteps();
}

void MainWindow::updateSnmpSteps() {
  const auto enabled =
      snmpStepsEnabled(m_context->variant(), m_context->filePath(ProjectFile::ParGen));
  if (!enabled) return;
  // A greyed-out step says what it waits for.
  const QString why =
      *enabled ? QString() : QString::fromStdString(snmpStepsDisabledReason(m_context->variant()));
  for (Step step : {Step::SnmpTrap, Step::SnmpMib})
    if (QPushButton* b = stepButton(step)) {
      b->setEnabled(*enabled);
      b->setToolTip(why);
    }
}

NewProjectDialog* MainWindow::newProjectDialog() {
  if (!m_newDialog) m_newDialog = new NewProjectDialog(*m_context, this);
  return m_newDialog;
}

OpenConfDialog* MainWindow::openConfDialog() {
  if (!m_openDialog) m_openDialog = new OpenConfDialog(*m_context, this);
  return m_openDialog;
}

void MainWindow::createNewProject() {
  if (newProjectDialog()->exec() == QDialog::Accepted) {
    m_context->settings().projectName = m_context->active().name;
    showActiveConfiguration();
  }
}

void MainWindow::openProject() {
  if (openConfDialog()->exec() != QDialog::Accepted) return;
  const QString name = m_openDialog->chosenName();
  if (name.isEmpty()) {
    m_context->setActive({});
  } else {
    m_context->setActive({name.toStdString(), m_context->home().projects() / name.toStdString()});
  }
  m_context->settings().projectName = name.toStdString();
  showActiveConfiguration();
}

void MainWindow::runStep(Step step) {
  if (step == Step::New) return createNewProject();
  if (step == Step::Open) return openProject();
  if (!m_context->active().isActive()) {
    m_context->messages().error(this, QString::fromUtf8(msg::kProjectNotValid));
    return;
  }
  if (step == Step::ScanDecode) {
    std::error_code ec;
    const fs::path mbus = m_context->filePath(ProjectFile::MBus);
    if (!mbus.empty() && fs::exists(mbus, ec) &&
        !m_context->messages().ask(this, m_context->tr(973), MsgIcon::Warning))
      return;
  }
  const StepHandler* handler = m_steps.find(step);
  if (!handler) {
    const StepInfo& s = stepInfo(step);
    const QString caption =
        s.captionEntry >= 0 ? m_context->tr(s.captionEntry) : QString::fromLatin1(s.fixedCaption);
    m_context->messages().information(
        this, QString::fromUtf8(msg::kStepNotInBuild)
                  .arg(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&"))));
    return;
  }
  (*handler)(*m_context, this);
  if (step == Step::ParGen) updateSnmpSteps();
}

bool MainWindow::saveSettings() {
  std::string error;
  if (tess::saveSettings(m_context->home().settingsFile(), m_context->settings(), &error))
    return true;
  m_context->messages().error(
      this, QString::fromUtf8(msg::kSettingsNotSaved).arg(QString::fromStdString(error)));
  return false;
}

void MainWindow::applyUpdateTimerSetting() {
  if (m_context->settings().updateTimerEnabled()) {
    if (!m_updateTimer->isActive()) m_updateTimer->start();
  } else {
    m_updateTimer->stop();
  }
}

void MainWindow::setUpdateNotice(bool newerVersion) {
  if (!newerVersion) {
    m_update->hide();
    return;
  }
  // The OEM editions link to the anchor of the first product.
  const Variant anchorVariant = isOemEdition(m_context->variant()) ? 0 : m_context->variant();
  const QString target = QString::fromUtf8(build::kDownloadPageUrl) + QLatin1Char('#') +
                         QString::fromStdString(hardwareCode(anchorVariant));
  m_update->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                        .arg(target.toHtmlEscaped(), m_context->tr(16).toHtmlEscaped()));
  m_update->show();
}

void MainWindow::updateTimerTick() {
  m_updateTimer->stop();
  m_updateTimer->setInterval(kNextInterval);
  // The timer runs again once the check has answered (see versionCheck()).
  versionCheck().start(m_context->variant());
}

VersionCheck& MainWindow::versionCheck() {
  if (!m_versionCheck) {
    m_versionCheck = new VersionCheck(this);
    connect(m_versionCheck, &VersionCheck::finished, this, [this](bool newerVersion) {
      setUpdateNotice(newerVersion);
      applyUpdateTimerSetting();
    });
  }
  return *m_versionCheck;
}

TFAbout* MainWindow::aboutDialog() {
  if (!m_about) m_about = new TFAbout(*m_context, this);
  return m_about;
}

TFSoftOptions* MainWindow::optionsDialog() {
  if (!m_optionsDialog) {
    m_optionsDialog = new TFSoftOptions(*m_context, this);
    wireOptionsDialog(*m_optionsDialog, *m_context);
  }
  return m_optionsDialog;
}

void MainWindow::showInformation() { aboutDialog()->exec(); }

void MainWindow::showOptions() {
  if (optionsDialog()->exec() != QDialog::Accepted) return;
  saveSettings();
  applyUpdateTimerSetting();
  // With the internet switched off no check may still report.
  if (!m_context->settings().updateTimerEnabled() && m_versionCheck) m_versionCheck->cancel();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  saveSettings();
  event->accept();
}

} // namespace tess
