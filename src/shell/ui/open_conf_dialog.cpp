#include "shell/ui/open_conf_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"

namespace tess {

OpenConfDialog::OpenConfDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context),
      m_header(new DialogHeader(context, this, context.variant() == 2004 ? 18 : 24)),
      m_title(new QLabel(this)), m_label(new QLabel(this)), m_list(new QListWidget(this)),
      m_ok(new QPushButton(this)), m_cancel(new QPushButton(this)) {
  setObjectName(QStringLiteral("TFOpenConf"));
  m_title->setObjectName(QStringLiteral("L_Title"));
  m_label->setObjectName(QStringLiteral("L_List"));
  m_list->setObjectName(QStringLiteral("ListBox1"));
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  QFont titleFont = m_title->font();
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  m_label->setBuddy(m_list);

  auto* buttons = new QHBoxLayout;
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
  connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) m_nameConf = text;
  });
  connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    m_nameConf = item->text();
    accept();
  });
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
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
  if (names.empty()) return;
  // The active configuration is preselected, else the first one.
  const int index = searchOpenConf(names, m_context.active().name);
  m_list->setCurrentRow(index >= 0 ? index : 0);
  m_nameConf = m_list->currentItem()->text();
}

} // namespace tess
