/*
 * Lets the user pick an existing configuration or rebuild one from a folder of bank files. Each
 * showing reads the list anew and preselects a row, and from then on m_nameConf follows the
 * selection until the dialog closes. Picking only records the name: the active configuration is
 * left alone. Recovery differs, because the nested NewProjectDialog makes the recovered
 * configuration active before this dialog accepts with its name.
 */
#include "shell/ui/open_conf_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "compiler/recover.h"
#include "shell/file_util.h"
#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"
#include "shell/ui/file_dialog_service.h"
#include "shell/ui/message_service.h"
#include "shell/ui/new_project_dialog.h"

namespace tess {

OpenConfDialog::OpenConfDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context),
      m_header(new DialogHeader(context, this, context.variant() == 2004 ? 18 : 24)),
      m_title(new QLabel(this)), m_label(new QLabel(this)), m_list(new QListWidget(this)),
      m_ok(new QPushButton(this)), m_cancel(new QPushButton(this)),
      m_recover(new QPushButton(this)) {
  setObjectName(QStringLiteral("TFOpenConf"));
  m_title->setObjectName(QStringLiteral("L_Title"));
  m_label->setObjectName(QStringLiteral("L_List"));
  m_list->setObjectName(QStringLiteral("ListBox1"));
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  m_recover->setObjectName(QStringLiteral("Btn_Recover"));
  m_recover->setText(QStringLiteral("Recover from bank files..."));
  // A push button in a QDialog is auto-default and takes over Enter when it has the focus. Turning
  // that off here keeps Enter on OK.
  m_recover->setAutoDefault(false);
  QFont titleFont = m_title->font();
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  m_label->setBuddy(m_list);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_recover);
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_header);
  layout->addWidget(m_title);
  layout->addWidget(m_label);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
  setFixedSize(377, 351 + 60);

  m_ok->setDefault(true);
  // Clearing the list reports an empty text. Ignoring it keeps the last chosen name when the
  // reloaded list turns out to be empty.
  connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) m_nameConf = text;
  });
  // Activating a row chooses and confirms in one step, so the name is taken from the activated
  // item itself before closing.
  connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    m_nameConf = item->text();
    accept();
  });
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_recover, &QPushButton::clicked, this, &OpenConfDialog::recoverFromBanks);
  connect(&m_context, &AppContext::languageChanged, this, &OpenConfDialog::setLang);
  setLang();
}

void OpenConfDialog::setLang() {
  setWindowTitle(m_context.tr(46));
  m_title->setText(m_context.tr(47));
  m_label->setText(m_context.tr(48));
  m_ok->setText(m_context.tr(49));
  m_cancel->setText(m_context.tr(50));
}

void OpenConfDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  loadExistingConfiguration();
  m_list->setFocus();
}

void OpenConfDialog::loadExistingConfiguration() {
  m_list->clear();
  const auto names = listConfigurations(m_context.home());
  for (const std::string& name : names) m_list->addItem(QString::fromStdString(name));
  // Must come before the selection below, since an empty list has no current item to read a name
  // from.
  if (names.empty()) return;
  // The active configuration is preselected, else the first one.
  const int index = searchOpenConf(names, m_context.active().name);
  // With the names A and B and B active, the index is 1 and row 1 is selected; a negative index,
  // for an active name not in the list, selects row 0.
  m_list->setCurrentRow(index >= 0 ? index : 0);
  m_nameConf = m_list->currentItem()->text();
}

// Reads the banks first and asks for a name second, so a folder that cannot be recovered ends in
// an error before anything is created. Cancelling the folder choice or the naming returns to this
// dialog with its list and chosen name as they were.
void OpenConfDialog::recoverFromBanks() {
  const QString folder = m_context.fileDialogs().existingDirectory(
      this, QStringLiteral("Recover from bank files"),
      QString::fromStdString(pathText(m_context.home().projects())));
  if (folder.isEmpty()) return;
  const RecoveredConfiguration recovered =
      recoverConfiguration(m_context.variant(), utf8Path(folder.toStdString()));
  if (!recovered.ok()) {
    m_context.messages().error(this, QString::fromStdString(recovered.error));
    return;
  }
  // The name is asked as for a new configuration; OK writes the files or says why not.
  NewProjectDialog naming(m_context, this);
  // The lambda borrows the local recovery result by reference. That holds because naming is a
  // local too and runs it only inside exec, when OK is clicked. A non-empty message returned here
  // keeps the naming dialog open for another try.
  naming.setCreator([&](const std::string& name, ActiveConfiguration* created) {
    return writeRecoveredConfiguration(m_context.home(), name, recovered, m_context.lang(),
                                       created);
  });
  if (naming.exec() != QDialog::Accepted) return;
  // By now the naming dialog has made the new configuration active, so its name comes from the
  // context. Both values go in through one arg call, so a name containing "%2" is not taken for a
  // marker.
  QString report = QStringLiteral("The configuration %1 was recovered from %2.")
                       .arg(QString::fromStdString(m_context.active().name), folder);
  if (!recovered.notInBanks.empty()) {
    report += QStringLiteral("\n\nNot in the banks (left at their defaults):");
    for (const std::string& s : recovered.notInBanks)
      report += QStringLiteral("\n- ") + QString::fromStdString(s);
  }
  if (!recovered.notRecovered.empty()) {
    report += QStringLiteral("\n\nNot recovered (these bytes differ when compiled again):");
    for (const std::string& s : recovered.notRecovered)
      report += QStringLiteral("\n- ") + QString::fromStdString(s);
  }
  // Only bytes that would differ make this a warning; settings merely absent from the banks are
  // listed under an information icon.
  m_context.messages().show(
      this, recovered.notRecovered.empty() ? MsgIcon::Information : MsgIcon::Warning, report,
      MsgButtons::Ok);
  // The list still dates from before the recovery, so the name is set directly instead of through
  // a selection.
  m_nameConf = QString::fromStdString(m_context.active().name);
  accept();
}

} // namespace tess
