#include "update/ui/update_changes_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/ui/app_context.h"
#include "update/messages.h"

namespace tess {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString groupCaption(const ChangeGroup& group) {
  if (group.unexplained) return QString::fromUtf8(msg::kUnexplainedGroup);
  if (group.file.empty()) return QString::fromUtf8(msg::kConstantsGroup);
  return qs(group.file);
}

} // namespace

TFUpdateChanges::TFUpdateChanges(AppContext& context, const UpdatePreview& preview,
                                 const std::string& device, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TFUpdateChanges"));
  setWindowTitle(context.tr(70));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  m_heading = new QLabel(this);
  m_heading->setObjectName(QStringLiteral("L_Changes"));
  m_heading->setWordWrap(true);
  QFont bold = m_heading->font();
  bold.setBold(true);
  m_heading->setFont(bold);
  m_heading->setText(qs(previewHeading(preview)));
  m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_heading);
  if (const std::string note = previewDeviceNote(preview, device); !note.empty()) {
    auto* other = new QLabel(qs(note), this);
    other->setObjectName(QStringLiteral("L_Changes_Device"));
    other->setWordWrap(true);
    other->setStyleSheet(QStringLiteral("color: darkorange"));
    layout->addWidget(other);
  }

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("TV_Changes"));
  m_list->setHeaderHidden(true);
  m_list->setRootIsDecorated(true);
  m_list->setUniformRowHeights(true);
  m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_list->header()->setStretchLastSection(false);
  for (const ChangeGroup& group : groupChanges(preview.changes)) {
    auto* top = new QTreeWidgetItem(m_list, {groupCaption(group)});
    QFont f = top->font(0);
    f.setBold(true);
    top->setFont(0, f);
    for (const BankChange* c : group.changes)
      new QTreeWidgetItem(top, {qs(previewLine(*c, context.variant(), context.lang()))});
  }
  m_list->expandAll();
  m_list->setVisible(!preview.changes.empty());
  layout->addWidget(m_list, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_cancel = new QPushButton(context.tr(74), this);
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  m_cancel->setAutoDefault(false);
  m_ok = new QPushButton(context.tr(81), this);
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  // Enter confirms wherever the focus is; Escape cancels (QDialog's own).
  m_ok->setDefault(true);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_ok);
  layout->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  resize(preview.changes.empty() ? QSize(480, 120) : QSize(720, 420));
  m_ok->setFocus();
}

} // namespace tess
