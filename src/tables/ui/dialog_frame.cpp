/*
 * Builds two rows for a dialog's vertical layout, a bold heading and an OK / Cancel pair. The
 * widgets come back without text or connections, so the caller supplies both through the returned
 * pointers.
 */
#include "tables/ui/dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
  // The description takes all the spare width, so the code label keeps its natural size at the
  // left.
  row->addWidget(h.desc, 1);
  layout->addLayout(row);
  return h;
}

DialogButtons addOkCancelRow(QWidget* dialog, QVBoxLayout* layout) {
  DialogButtons b;
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  b.ok = new QPushButton(dialog);
  b.ok->setObjectName(QStringLiteral("Btn_OK"));
  b.ok->setAutoDefault(false);
  b.cancel = new QPushButton(dialog);
  b.cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  b.cancel->setAutoDefault(false);
  row->addWidget(b.ok);
  row->addWidget(b.cancel);
  layout->addLayout(row);
  return b;
}

} // namespace tess
