#include "shell/ui/dialog_header.h"

#include <QVBoxLayout>

#include "shell/ui/app_context.h"

namespace tess {

DialogHeader::DialogHeader(const AppContext& context, QWidget* parent, int codePointSize)
    : QWidget(parent), m_code(new QLabel(context.softwareCode(), this)),
      m_desc(new QLabel(context.description(), this)) {
  m_code->setObjectName(QStringLiteral("L_SW_Code"));
  m_desc->setObjectName(QStringLiteral("L_SW_Desc"));
  QFont codeFont = m_code->font();
  codeFont.setPointSize(codePointSize);
  m_code->setFont(codeFont);
  m_code->setStyleSheet(QStringLiteral("color: grey;"));
  QFont descFont = m_desc->font();
  descFont.setBold(true);
  m_desc->setFont(descFont);
  m_desc->setStyleSheet(QStringLiteral("color: grey;"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_code);
  layout->addWidget(m_desc);
}

} // namespace tess
