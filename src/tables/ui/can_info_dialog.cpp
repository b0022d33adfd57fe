#include "tables/ui/can_info_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"
#include "tables/ui/dialog_frame.h"

namespace tess {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

bool snmpSide(Variant v) { return v == 15 || v == 34; }

} // namespace

CanInfoDialog::CanInfoDialog(AppContext& context, CanDirection direction, QWidget* parent)
    : QDialog(parent), m_context(context), m_direction(direction) {
  setObjectName(q(canInfoSchema(direction).dialogName));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  const DialogHeading heading = addDialogHeading(this, layout);
  m_code = heading.code;
  m_desc = heading.desc;

  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  m_listLabel = new QLabel(this);
  m_listLabel->setObjectName(QStringLiteral("L_COB_ID"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ListBox1"));
  // The list keeps its width whatever the byte rows beside it need.
  m_list->setFixedWidth(150);
  left->addWidget(m_listLabel);
  left->addWidget(m_list, 1);
  body->addLayout(left);

  auto* right = new QVBoxLayout;
  m_bytesLabel = new QLabel(this);
  m_bytesLabel->setObjectName(QStringLiteral("L_Bytes"));
  right->addWidget(m_bytesLabel);
  for (int k = 0; k < 8; ++k) {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel%1").arg(k + 1));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    m_byteLabels[k] = new QLabel(panel);
    m_byteLabels[k]->setObjectName(QStringLiteral("L_Byte%1").arg(k + 1));
    m_edits[k] = new QLineEdit(panel);
    m_edits[k]->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
    m_edits[k]->setFixedWidth(80);
    m_ofLabels[k] = new QLabel(panel);
    m_ofLabels[k]->setObjectName(QStringLiteral("L_Of%1").arg(k + 1));
    m_notInUse[k] = new QLabel(panel);
    m_notInUse[k]->setObjectName(QStringLiteral("L_Not_Use%1").arg(k + 1));
    // Its place is kept while hidden, so the rows do not grow when it appears.
    QSizePolicy notInUsePolicy = m_notInUse[k]->sizePolicy();
    notInUsePolicy.setRetainSizeWhenHidden(true);
    m_notInUse[k]->setSizePolicy(notInUsePolicy);
    row->addWidget(m_byteLabels[k]);
    row->addWidget(m_edits[k]);
    row->addWidget(m_ofLabels[k]);
    row->addWidget(m_notInUse[k]);
    row->addStretch(1);
    right->addWidget(panel);
    m_panels[k] = panel;
    connect(m_edits[k], &QLineEdit::editingFinished, this, [this, k] { leaveField(k + 1); });
  }
  right->addStretch(1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);

  const DialogButtons buttons = addOkCancelRow(this, layout);
  m_ok = buttons.ok;
  m_cancel = buttons.cancel;
  connect(m_ok, &QPushButton::clicked, this, &CanInfoDialog::okClick);
  connect(m_cancel, &QPushButton::clicked, this, &CanInfoDialog::reject);
  connect(m_list, &QListWidget::currentRowChanged, this, &CanInfoDialog::selectFrame);

  resize(640, 460);
  connect(&context, &AppContext::languageChanged, this, &CanInfoDialog::setLang);
  setLang();
}

void CanInfoDialog::setLang() {
  const LanguageTable& lang = m_context.lang();
  const bool rec = m_direction == CanDirection::Receive;
  const DialogTexts& t = canInfoSchema(m_direction).texts;
  setWindowTitle(q(lang[t.caption]));
  m_code->setText(m_context.softwareCode());
  m_desc->setText(q(lang[t.description]));
  m_ok->setText(q(lang[t.ok]));
  m_cancel->setText(q(lang[t.cancel]));
  m_listLabel->setText(q(lang[rec ? 341 : 371]));
  m_bytesLabel->setText(q(lang[rec ? 342 : 372]));
  const int of = snmpSide(m_context.variant()) ? (rec ? 878 : 879) : (rec ? 351 : 381);
  for (int k = 0; k < 8; ++k) {
    m_byteLabels[k]->setText(q(lang[(rec ? 343 : 373) + k]));
    m_ofLabels[k]->setText(q(lang[of]));
    m_notInUse[k]->setText(q(lang[rec ? 352 : 382]));
  }
}

void CanInfoDialog::formShow() {
  const ParGenFile parGen = readParGenFile(m_context.filePath(ProjectFile::ParGen));
  m_numByteMax = tess::numByteMax(m_context.variant(), parGen, m_direction);
  const bool rec = m_direction == CanDirection::Receive;
  CanInfoLoad load = loadCanInfo(
      m_context.filePath(rec ? ProjectFile::CanRecFrames : ProjectFile::CanSendFrames),
      m_context.filePath(rec ? ProjectFile::CanRecInfo : ProjectFile::CanSendInfo), m_direction);
  m_frames = std::move(load.frames);
  m_selected = -1;
  {
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const CanFrameMap& f : m_frames)
      m_list->addItem(q(f.cobId));
  }
  if (m_frames.empty()) {
    for (int k = 0; k < 8; ++k) {
      const QSignalBlocker block(m_edits[k]);
      m_edits[k]->clear();
      m_panels[k]->setEnabled(false);
      m_notInUse[k]->hide();
    }
  } else {
    m_list->setCurrentRow(0);
    selectFrame(0);
  }
  if (!load.error.empty()) m_context.messages().error(this, q(load.error));
}

void CanInfoDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) formShow();
  QDialog::showEvent(event);
}

void CanInfoDialog::selectFrame(int index) {
  if (index < 0 || index >= static_cast<int>(m_frames.size())) return;
  m_selected = index;
  const CanFrameMap& f = m_frames[static_cast<size_t>(index)];
  for (int k = 1; k <= 8; ++k) {
    QLineEdit* edit = m_edits[k - 1];
    const QSignalBlocker block(edit);
    const bool inUse = k <= f.dim;
    const int p = f.pos[static_cast<size_t>(k - 1)];
    edit->setText(inUse && p >= 0 ? QString::number(p) : QStringLiteral("none"));
    edit->setModified(false);
    m_panels[k - 1]->setEnabled(inUse);
    m_notInUse[k - 1]->setVisible(!inUse);
  }
}

bool CanInfoDialog::leaveField(int byte) {
  if (m_inLeave || m_selected < 0 || byte < 1 || byte > 8) return true;
  CanFrameMap& f = m_frames[static_cast<size_t>(m_selected)];
  if (byte > f.dim) return true;
  QLineEdit* edit = m_edits[byte - 1];
  const auto value = parseBytePosition(edit->text().toStdString(), m_numByteMax);
  if (!value) {
    // The message box takes the focus; the guard keeps that from firing this check again.
    m_inLeave = true;
    m_context.messages().error(
        this, q(bytePositionMessage(m_context.lang(), m_direction, byte, m_numByteMax)));
    edit->setFocus();
    m_inLeave = false;
    return false;
  }
  f.pos[static_cast<size_t>(byte - 1)] = *value;
  return true;
}

bool CanInfoDialog::okClick() {
  // A field still being typed in is left by pressing OK.
  if (QWidget* focus = focusWidget())
    for (int k = 0; k < 8; ++k)
      if (focus == m_edits[k] && !leaveField(k + 1)) return false;
  if (m_direction == CanDirection::Receive) {
    const std::string message = checkCanInfoDuplicates(m_context.lang(), m_frames);
    if (!message.empty()) {
      m_context.messages().error(this, q(message));
      return false;
    }
  }
  const bool rec = m_direction == CanDirection::Receive;
  const auto path = m_context.filePath(rec ? ProjectFile::CanRecInfo : ProjectFile::CanSendInfo);
  std::string error;
  if (!saveCanInfo(path, m_direction, m_context.variant(), m_frames, &error)) {
    m_context.messages().error(this,
                               q(error.empty() ? msg::fileCannotBeWritten(path.string()) : error));
    return false;
  }
  accept();
  return true;
}

} // namespace tess
