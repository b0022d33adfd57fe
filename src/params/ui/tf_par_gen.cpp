#include "params/ui/tf_par_gen.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>

#include "params/par_gen_counts.h"
#include "params/par_gen_model.h"
#include "params/ui/mbus_working_mode.h"
#include "params/ui/octet_key_filter.h"
#include "params/ui/par_gen_fields.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"
#include "shell/ui/screen_fit.h"

namespace tess {

TFParGen::TFParGen(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("TFParGen"));
  setModal(true);
  // The form's labels and groups live in a page that scrolls only when the form is taller than
  // the screen; otherwise the page is the form's own area and nothing changes.
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("SB_ParGen"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_page = new QWidget;
  m_scroll->setWidget(m_page);
  m_fields = new ParGenFields(context.variant(), m_page);
  m_swCode = new QLabel(m_page);
  m_swCode->setObjectName(QStringLiteral("L_SW_Code"));
  m_swCode->setGeometry(8, 8, ParGenGroupLayout::kFormWidth - 16, 24);
  QFont big = m_swCode->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  m_swCode->setFont(big);
  m_swDesc = new QLabel(m_page);
  m_swDesc->setObjectName(QStringLiteral("L_SW_Desc"));
  m_swDesc->setGeometry(8, 38, ParGenGroupLayout::kFormWidth - 16, 22);
  m_ok = new QPushButton(this);
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(this);
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  connect(m_ok, &QPushButton::clicked, this, &TFParGen::btnOkClick);
  connect(m_cancel, &QPushButton::clicked, this, &TFParGen::btnCancelClick);

  m_layout = std::make_unique<ParGenGroupLayout>(*m_fields);
  for (GroupWidgets& g : m_fields->groups()) {
    const std::string name = g.spec->objectName;
    connect(g.collapse, &QToolButton::clicked, this, [this, name] { collapseGroup(name, true); });
    connect(g.expand, &QToolButton::clicked, this, [this, name] { collapseGroup(name, false); });
    std::vector<QWidget*> octets;
    for (RowWidgets& r : g.rows)
      if (r.spec->kind == RowKind::Octets)
        octets.insert(octets.end(), r.fields.begin(), r.fields.end());
    if (!octets.empty()) new OctetKeyFilter(std::move(octets), this);
  }
  connect(m_fields, &ParGenFields::changed, this, &TFParGen::onChanged);
  if (m_fields->checkBox("PROFINET_AUTO_CALC_BYTE"))
    m_mbus = new MBusWorkingMode(*m_fields, context.messages(), this,
                                 [this](int entry) { return m_context.tr(entry); });
  connect(&context, &AppContext::languageChanged, this, &TFParGen::setLang);

  m_loaded = newConfigurationValues(context.variant());
  m_fields->setValues(m_loaded);
  setLang();
  moveGroupBoxs();
}

TFParGen::~TFParGen() = default;

void TFParGen::setLang() {
  setWindowTitle(m_context.tr(86));
  m_swCode->setText(m_context.softwareCode());
  m_swDesc->setText(m_context.tr(87));
  m_ok->setText(m_context.tr(149));
  m_cancel->setText(m_context.tr(150));
  m_fields->setLang(m_context.lang());
  if (m_layout) moveGroupBoxs(); // captions of another length may change the rows' layout
}

ParGenValues TFParGen::currentValues() const { return m_fields->values(m_loaded); }

void TFParGen::moveGroupBoxs() {
  const int bottom = m_layout->moveGroupBoxs(currentValues());
  const int width = ParGenGroupLayout::kFormWidth;
  m_page->resize(width, bottom);
  // Room for the window frame and the task bar; a taller form scrolls above its buttons.
  const QRect area = availableScreenArea(this);
  const int available = area.isEmpty() ? bottom + 54 : area.height() - kFrameTop - kFrameSide;
  int view = bottom;
  int formWidth = width;
  if (bottom + 54 > available && available > 200) {
    view = available - 54;
    formWidth += m_scroll->verticalScrollBar()->sizeHint().width();
  }
  m_scroll->setGeometry(0, 0, formWidth, view);
  m_ok->setGeometry(70, view + 13, 80, 28);
  m_cancel->setGeometry(162, view + 13, 80, 28);
  setFixedSize(formWidth, view + 54);
}

void TFParGen::collapseGroup(const std::string& group, bool collapse) {
  m_layout->setExpanded(group, !collapse);
  moveGroupBoxs();
}

void TFParGen::formShow() {
  const Variant variant = m_context.variant();
  m_counts = parGenCounts(variant, m_context.active());
  const LoadedParGen loaded = loadParGen(variant, m_context.filePath(ProjectFile::ParGen));
  m_loaded = loaded.values;
  m_fields->setValues(m_loaded);
  if (m_mbus) m_mbus->load(m_context.filePath(ProjectFile::MBus));
  m_isChange = false;
  moveGroupBoxs();
}

void TFParGen::showEvent(QShowEvent* event) {
  // A window restored from the task bar is not a new showing.
  if (!event->spontaneous()) {
    formShow();
    fitToScreen(this); // the form's height follows the values just loaded
  }
  QDialog::showEvent(event);
}

void TFParGen::onChanged(const std::string& key) {
  m_isChange = true;
  if (isLayoutKey(key)) moveGroupBoxs();
}

void TFParGen::btnOkClick() {
  const ParGenValues values = currentValues();
  std::string message = controlloDati(m_context.variant(), values, m_context.lang(), m_counts);
  if (message.empty()) message = snmpUserFailure(m_context.variant(), values, m_context.lang());
  if (!message.empty()) {
    m_context.messages().error(this, QString::fromStdString(message));
    return;
  }
  std::string error;
  const fs::path path = m_context.filePath(ProjectFile::ParGen);
  if (!writeParGen(path, m_context.variant(), values, &error)) {
    m_context.messages().error(
        this, QString::fromUtf8(msg::kFileNotSaved)
                  .arg(QString::fromStdString(path.string()), QString::fromStdString(error)));
    return;
  }
  accept();
}

void TFParGen::btnCancelClick() {
  if (m_isChange && !m_context.messages().ask(this, m_context.tr(187))) return;
  QDialog::reject();
}

void TFParGen::reject() { btnCancelClick(); }

} // namespace tess
