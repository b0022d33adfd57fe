#include "mbus/ui/tf_new_id_node.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mbus/mbus_edit.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"

namespace tess {

TFNewIDNode::TFNewIDNode(AppContext& context, const mbus::MBusNetwork& network, QWidget* parent)
    : QDialog(parent), m_context(context), m_network(network) {
  setObjectName(QStringLiteral("TFNewIDNode"));
  setModal(true);
  const LanguageTable& lang = context.lang();
  auto q = [&lang](int entry) { return QString::fromStdString(lang[entry]); };
  setWindowTitle(q(800));
  auto* layout = new QVBoxLayout(this);
  m_select = new QLabel(q(804), this);
  m_select->setObjectName(QStringLiteral("L_Select_ID"));
  layout->addWidget(m_select);
  auto* grid = new QGridLayout;
  m_primaryType = new QRadioButton(q(805), this);
  m_primaryType->setObjectName(QStringLiteral("RB_Primary_ID"));
  m_secondaryType = new QRadioButton(q(806), this);
  m_secondaryType->setObjectName(QStringLiteral("RB_Secondary_ID"));
  m_primary = new QLineEdit(this);
  m_primary->setObjectName(QStringLiteral("E_Primary_ID"));
  m_secondary = new QLineEdit(this);
  m_secondary->setObjectName(QStringLiteral("E_Secondary_ID"));
  grid->addWidget(m_primaryType, 0, 0);
  grid->addWidget(m_primary, 0, 1);
  grid->addWidget(m_secondaryType, 1, 0);
  grid->addWidget(m_secondary, 1, 1);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_ok = new QPushButton(q(802), this);
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(q(803), this);
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, &TFNewIDNode::okClick);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto follow = [this] {
    m_primary->setEnabled(m_primaryType->isChecked());
    m_secondary->setEnabled(m_secondaryType->isChecked());
  };
  connect(m_primaryType, &QRadioButton::toggled, this, follow);
  m_primaryType->setChecked(true);
  follow();
}

void TFNewIDNode::preset(int idType, long long primary, long long secondary) {
  (idType == 1 ? m_secondaryType : m_primaryType)->setChecked(true);
  m_primary->setText(QString::number(primary));
  m_secondary->setText(QString::number(secondary));
  (idType == 1 ? m_secondary : m_primary)->setFocus();
  (idType == 1 ? m_secondary : m_primary)->selectAll();
}

int TFNewIDNode::idType() const { return m_secondaryType->isChecked() ? 1 : 0; }
long long TFNewIDNode::primary() const {
  return mbus::addressValue(m_primary->text().toStdString(), 1);
}
long long TFNewIDNode::secondary() const {
  return mbus::addressValue(m_secondary->text().toStdString(), 1);
}

bool TFNewIDNode::okClick() {
  const mbus::NodeAddressInput input{idType(), m_primary->text().toStdString(),
                                     m_secondary->text().toStdString()};
  std::string error = mbus::checkNodeAddressRange(m_context.lang(), input, 807, 808);
  if (error.empty() &&
      mbus::Check_Node_ID2(m_network, idType() == 1 ? secondary() : primary(), idType()))
    error = m_context.lang()[789];
  if (!error.empty()) {
    m_context.messages().error(this, QString::fromStdString(error));
    return false;
  }
  accept();
  return true;
}

} // namespace tess
