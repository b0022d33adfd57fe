/*
 * Puts two bold labels side by side in a row appended to the caller's layout and returns them
 * empty, so the caller can set their text and change it later.
 */
#include "tables/ui/dialog_heading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tess {

DialogHeading addDialogHeading(QWidget* dialog, QVBoxLayout* layout) {
  DialogHeading h;
  h.code = new QLabel(dialog);
  h.code->setObjectName(QStringLiteral("L_SW_Code"));
  h.desc = new QLabel(dialog);
  h.desc->setObjectName(QStringLiteral("L_SW_Desc"));
  QFont big = h.desc->font();
  big.setBold(true);
  h.code->setFont(big);
  h.desc->setFont(big);
  auto* row = new QHBoxLayout;
  row->addWidget(h.code);
  row->addWidget(h.desc, 1);
  layout->addLayout(row);
  return h;
}

} // namespace tess
