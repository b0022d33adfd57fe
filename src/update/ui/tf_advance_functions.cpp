/*
 * Builds the command dialog and turns its buttons into requests for the device. A click handler
 * collects its input, has a codec function build the bytes and passes them to send(), which gives
 * them to m_transport and returns without waiting for an answer. Answers come back later as
 * transport signals that end in showStatus, showErrors, showTransparent or reportNoReply. The two
 * grids draw from m_status and m_errors; handlers write cells there directly, so each such write
 * must be followed by a notice to the table model. Row n of both grids is poll n, held at index n
 * - 1 in the vectors exchanged with the codec.
 */
#include "update/ui/tf_advance_functions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "params/par_gen_file.h"
#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"
#include "shell/ui/message_service.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/table_model.h"
#include "update/io/diag_transport.h"
#include "update/messages.h"

namespace tess {

namespace {

using namespace diag;

// The language table has no caption for the device's port.
const char* const kPortText = "Port";

// The caption is a language table entry number, not text, so a heading can be looked up again when
// the language changes.
ColumnDef column(int caption, int width, bool readOnly) {
  ColumnDef c;
  c.captionEntry = caption;
  c.width = width;
  c.readOnly = readOnly;
  return c;
}

// Built on the first call and kept for the rest of the program, so references to it stay valid.
// The order of g.columns must match StatusColumn: kReadStatusCol is 1 and describes columns[0].
const GridDef& statusGridDef() {
  static const GridDef def = [] {
    GridDef g;
    g.objectName = "ASG_Polls";
    g.rows = kPollCount;
    g.noKey = true;
    g.insertDelete = false;
    g.numberCaptionEntry = 824;
    ColumnDef write = column(826, 95, false);
    // Write Status is the one column the user can edit, and a list limits it to the two words that
    // btnWriteStatusClick and btnCopyStatusClick compare with.
    write.editor = EditorKind::List;
    write.items = {std::string(kEnableText), std::string(kDisableText)};
    g.columns = {column(825, 95, true), write, column(827, 620, true)};
    return g;
  }();
  return def;
}

// Has the same row count as the status grid, so a row number means the same poll in both. The
// column order must match ErrorsColumn.
const GridDef& errorsGridDef() {
  static const GridDef def = [] {
    GridDef g;
    g.objectName = "ASG_Errors";
    g.rows = kPollCount;
    g.noKey = true;
    g.insertDelete = false;
    g.numberCaptionEntry = 829;
    g.columns = {column(830, 95, true), column(831, 715, true)};
    return g;
  }();
  return def;
}

// Gives every cell an empty string up front, because handlers write to cells by position and never
// add rows. The row number column of the view is not stored here, only the data columns.
GridData emptyGrid(const GridDef& def) {
  GridData data;
  data.rows.assign(static_cast<std::size_t>(def.rows),
                   std::vector<std::string>(static_cast<std::size_t>(def.columnCount())));
  return data;
}

// Keeps the low four bits and prints them in decimal: 0xB5 gives "B5", and a low half of 0x0C
// would give "B12".
QString commandText(int command) { return QStringLiteral("B%1").arg(command & 0x0F); }

QPushButton* button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false); // Enter in a field must not close the dialog
  return b;
}

// The two items start empty but must exist, since setLang changes their text by index and
// QComboBox ignores an index it does not have. Index 0 is selected at first, and the write
// handlers pass it on as true.
QComboBox* enableChoice(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems({QString(), QString()});
  return c;
}

// The model becomes a child of the grid and is deleted with it. It has to be set before the
// widths, because the header has no columns to resize until then.
TableGrid* grid(QWidget* parent, TableModel* model, const GridDef& def) {
  auto* g = new TableGrid(parent);
  g->setObjectName(QString::fromStdString(def.objectName));
  g->setTableModel(model);
  model->setParent(g);
  // View column 0 holds the row numbers, so data column c sits at view column c while its
  // definition is at c - 1. In the status grid, view column 3 takes columns[2].width, which is
  // 620.
  g->setColumnWidth(0, 50);
  for (int c = 1; c <= def.columnCount(); ++c)
    g->setColumnWidth(c, def.columns[static_cast<std::size_t>(c - 1)].width);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

} // namespace

// The grid data is sized in the initialiser list because the page builders hand it to the table
// models. Widgets are created mostly without captions, and setLang at the end fills them in, so it
// must come after everything it touches.
TFAdvanceFunctions::TFAdvanceFunctions(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_transport(new DiagTransport(this)),
      m_status(emptyGrid(statusGridDef())), m_errors(emptyGrid(errorsGridDef())) {
  setObjectName(QStringLiteral("TFAdvanceFunctions"));
  setModal(true);
  setSizeGripEnabled(true);

  m_header = new DialogHeader(m_ctx, this);
  m_title = new QLabel(this);
  m_title->setObjectName(QStringLiteral("L_Title"));
  QFont titleFont = m_title->font();
  titleFont.setBold(true);
  m_title->setFont(titleFont);

  m_ipLabel = new QLabel(this);
  m_ipLabel->setObjectName(QStringLiteral("L_IP_Address"));
  m_ip = new QLineEdit(this);
  m_ip->setObjectName(QStringLiteral("E_IP_Address"));
  m_ip->setMaxLength(64);
  m_ip->setMinimumWidth(140);
  m_ip->setMaximumWidth(220);
  m_ipLabel->setBuddy(m_ip);
  m_portLabel = new QLabel(QString::fromLatin1(kPortText), this);
  m_portLabel->setObjectName(QStringLiteral("L_Port"));
  m_port = new QSpinBox(this);
  m_port->setObjectName(QStringLiteral("E_Port"));
  // The range comes before the value: a new QSpinBox stops at 99 and would cut the default port
  // down to that. It also keeps the later cast to quint16 free of loss and rules out port 0.
  m_port->setRange(1, 65535);
  m_port->setValue(kDiagPort);
  m_portLabel->setBuddy(m_port);
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(m_ipLabel);
  addressRow->addWidget(m_ip);
  addressRow->addSpacing(12);
  addressRow->addWidget(m_portLabel);
  addressRow->addWidget(m_port);
  addressRow->addStretch();

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PC_Advance"));
  m_tsStatus = buildStatusPage();
  m_tsErrors = buildErrorsPage();
  m_tsTransparent = buildTransparentPage();
  m_tsOther = buildOtherPage();
  // The tab widget takes ownership of the pages here; they were created without a parent.
  for (QWidget* page : {m_tsStatus, m_tsErrors, m_tsTransparent, m_tsOther})
    m_pages->addTab(page, QString());

  m_statusLine = new QLabel(this);
  m_statusLine->setObjectName(QStringLiteral("L_Status"));
  m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_exit = button(this, "Btn_Exit");
  // accept() runs through done(), so leaving by this button also closes the socket.
  connect(m_exit, &QPushButton::clicked, this, &TFAdvanceFunctions::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_statusLine, 1);
  bottom->addWidget(m_exit);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_header);
  layout->addWidget(m_title);
  layout->addLayout(addressRow);
  layout->addWidget(m_pages, 1);
  layout->addLayout(bottom);
  resize(960, 640);

  // Connected once for the life of the dialog, not per request, so a reply is handled the same way
  // whichever click caused it.
  connect(m_transport, &DiagTransport::statusReceived, this, &TFAdvanceFunctions::showStatus);
  connect(m_transport, &DiagTransport::errorsReceived, this, &TFAdvanceFunctions::showErrors);
  connect(m_transport, &DiagTransport::transparentReceived, this,
          &TFAdvanceFunctions::showTransparent);
  connect(m_transport, &DiagTransport::noReply, this, &TFAdvanceFunctions::reportNoReply);
  connect(&m_ctx, &AppContext::languageChanged, this, &TFAdvanceFunctions::setLang);
  setLang();
}

TFAdvanceFunctions::~TFAdvanceFunctions() = default;

QWidget* TFAdvanceFunctions::buildStatusPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Polls"));
  m_readStatus = button(page, "Btn_Read_Status");
  m_writeStatus = button(page, "Btn_Write_Status");
  m_copyStatus = button(page, "Btn_Copy_Status");
  connect(m_readStatus, &QPushButton::clicked, this, &TFAdvanceFunctions::btnReadStatusClick);
  connect(m_writeStatus, &QPushButton::clicked, this, &TFAdvanceFunctions::btnWriteStatusClick);
  connect(m_copyStatus, &QPushButton::clicked, this, &TFAdvanceFunctions::btnCopyStatusClick);
  // The model works on m_status itself. That lets the click handlers read the user's choices from
  // m_status and the reply handlers put results there.
  m_statusModel = new TableModel(statusGridDef(), m_status, m_ctx.lang());
  // These are the fixed words, not captions from the language table. btnWriteStatusClick compares
  // the cell with kDisableText, so a translated word for it would be taken as enabled.
  m_statusModel->setItems(kWriteStatusCol, {QString::fromLatin1(kEnableText.data()),
                                            QString::fromLatin1(kDisableText.data())});
  m_statusGrid = grid(page, m_statusModel, statusGridDef());
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_readStatus);
  buttons->addWidget(m_writeStatus);
  buttons->addWidget(m_copyStatus);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(buttons);
  layout->addWidget(m_statusGrid, 1);
  return page;
}

QWidget* TFAdvanceFunctions::buildErrorsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Errors"));
  m_readErrors = button(page, "Btn_Read_Errors");
  connect(m_readErrors, &QPushButton::clicked, this, &TFAdvanceFunctions::btnReadErrorsClick);
  m_errorsModel = new TableModel(errorsGridDef(), m_errors, m_ctx.lang());
  m_errorsGrid = grid(page, m_errorsModel, errorsGridDef());
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_readErrors);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(buttons);
  layout->addWidget(m_errorsGrid, 1);
  return page;
}

QWidget* TFAdvanceFunctions::buildTransparentPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Transparent"));
  m_gbReadTransparent = new QGroupBox(page);
  m_gbReadTransparent->setObjectName(QStringLiteral("GB_Read_Transparent"));
  // The dashes mean that no value has been read; btnReadTransparentClick puts them back before
  // each new read.
  m_transparentStatus = new QLabel(QStringLiteral("--"), m_gbReadTransparent);
  m_transparentStatus->setObjectName(QStringLiteral("L_Transparent_Status"));
  m_transparentStatus->setMinimumWidth(220);
  m_readTransparent = button(m_gbReadTransparent, "Btn_Read_Transparent");
  connect(m_readTransparent, &QPushButton::clicked, this,
          &TFAdvanceFunctions::btnReadTransparentClick);
  auto* readRow = new QHBoxLayout(m_gbReadTransparent);
  readRow->addWidget(m_transparentStatus);
  readRow->addWidget(m_readTransparent);
  readRow->addStretch();

  m_gbWriteTransparent = new QGroupBox(page);
  m_gbWriteTransparent->setObjectName(QStringLiteral("GB_Write_Transparent"));
  m_transparentChoice = enableChoice(m_gbWriteTransparent, "CB_Transparent");
  m_writeTransparent = button(m_gbWriteTransparent, "Btn_Write_Transparent");
  connect(m_writeTransparent, &QPushButton::clicked, this,
          &TFAdvanceFunctions::btnWriteTransparentClick);
  auto* writeRow = new QHBoxLayout(m_gbWriteTransparent);
  writeRow->addWidget(m_transparentChoice);
  writeRow->addWidget(m_writeTransparent);
  writeRow->addStretch();

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_gbReadTransparent);
  layout->addWidget(m_gbWriteTransparent);
  layout->addStretch();
  return page;
}

QWidget* TFAdvanceFunctions::buildOtherPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Other"));
  // Both boxes have the same layout, so one lambda builds them. The pointers are taken by
  // reference because the new widgets must be stored in the members that setLang and the click
  // handlers use later.
  auto group = [&](QGroupBox*& box, const char* boxName, QLabel*& label, QLineEdit*& edit,
                   const char* editName, QComboBox*& choice, const char* choiceName,
                   QPushButton*& write, const char* buttonName, int maxLength) {
    box = new QGroupBox(page);
    box->setObjectName(QString::fromLatin1(boxName));
    label = new QLabel(box);
    // The field accepts any text up to maxLength; the number is checked only on the click, by
    // checkB5 or checkB6.
    edit = new QLineEdit(QStringLiteral("1"), box);
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setMaxLength(maxLength);
    edit->setMaximumWidth(80);
    label->setBuddy(edit);
    choice = enableChoice(box, choiceName);
    write = button(box, buttonName);
    auto* row = new QHBoxLayout(box);
    row->addWidget(label);
    row->addWidget(edit);
    row->addWidget(choice);
    row->addWidget(write);
    row->addStretch();
  };
  group(m_gbB5, "GB_B5", m_slaveLabel, m_slaveId, "E_Slave_ID", m_b5Choice, "CB_B5", m_b5Write,
        "Btn_Write_B5", 10);
  group(m_gbB6, "GB_B6", m_pollLabel, m_pollNumber, "E_Number_Poll", m_b6Choice, "CB_B6", m_b6Write,
        "Btn_Write_B6", 10);
  connect(m_b5Write, &QPushButton::clicked, this, &TFAdvanceFunctions::btnB5Click);
  connect(m_b6Write, &QPushButton::clicked, this, &TFAdvanceFunctions::btnB6Click);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_gbB5);
  layout->addWidget(m_gbB6);
  layout->addStretch();
  return page;
}

// Runs at the end of the constructor and again on each language change. Only texts are replaced:
// combo items are renamed in place, so the selected index survives, and cell contents are left
// alone. Poll descriptions are built in formShow.
void TFAdvanceFunctions::setLang() {
  const AppContext& c = m_ctx;
  setWindowTitle(c.tr(814));
  m_title->setText(c.tr(815));
  m_ipLabel->setText(c.tr(816));
  // The tab is found by its page, not by a fixed number, so the tabs can be reordered without
  // changing this code.
  m_pages->setTabText(m_pages->indexOf(m_tsStatus), c.tr(817));
  m_pages->setTabText(m_pages->indexOf(m_tsErrors), c.tr(818));
  m_pages->setTabText(m_pages->indexOf(m_tsTransparent), c.tr(819));
  m_pages->setTabText(m_pages->indexOf(m_tsOther), c.tr(820));
  m_readStatus->setText(c.tr(821));
  m_writeStatus->setText(c.tr(822));
  m_copyStatus->setText(c.tr(823));
  m_readErrors->setText(c.tr(828));
  m_gbReadTransparent->setTitle(c.tr(832));
  m_readTransparent->setText(c.tr(833));
  m_gbWriteTransparent->setTitle(c.tr(834));
  m_writeTransparent->setText(c.tr(835));
  m_transparentChoice->setItemText(0, c.tr(836));
  m_transparentChoice->setItemText(1, c.tr(837));
  m_gbB5->setTitle(c.tr(838));
  m_slaveLabel->setText(c.tr(839));
  m_b5Choice->setItemText(0, c.tr(840));
  m_b5Choice->setItemText(1, c.tr(841));
  m_b5Write->setText(c.tr(842));
  m_gbB6->setTitle(c.tr(843));
  m_pollLabel->setText(c.tr(844));
  m_b6Choice->setItemText(0, c.tr(845));
  m_b6Choice->setItemText(1, c.tr(846));
  m_b6Write->setText(c.tr(847));
  m_exit->setText(c.tr(848));
  m_statusModel->retranslate();
  m_errorsModel->retranslate();
}

// The spin box limits the value to its range, so 0 becomes 1.
void TFAdvanceFunctions::setDevicePort(quint16 port) { m_port->setValue(port); }

void TFAdvanceFunctions::setReplyTimeoutMs(int ms) { m_transport->setReplyTimeoutMs(ms); }

void TFAdvanceFunctions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored. Running formShow for those would reset the user's Write Status choices and typed
  // address.
  if (!event->spontaneous()) formShow();
}

// QDialog's accept and reject both end here, so this one place closes the socket for the Exit
// button, Esc and the window's close button.
void TFAdvanceFunctions::done(int result) {
  formClose();
  QDialog::done(result);
}

void TFAdvanceFunctions::formShow() {
  setStatusLine(QString());
  QString error;
  // A failed open is reported but does not stop the filling of the dialog; send() tries to open
  // the socket again.
  if (!m_transport->open(m_localPort, &error)) m_ctx.messages().error(this, error);

  // Replaces whatever address was typed during an earlier showing.
  m_ip->setText(QString::fromStdString(
      defaultDeviceAddress(readParGenFile(m_ctx.filePath(ProjectFile::ParGen)))));

  // Write Status back to "Enable", descriptions rebuilt; read results stay.
  const ModbusPollList table = readModbusPolls(m_ctx.filePath(ProjectFile::ModbusSetAccess));
  const std::vector<std::string> descriptions = pollDescriptions(m_ctx.lang(), table);
  // The loop changes cells behind the models' backs, so both are put into reset first. Each begin
  // needs its matching end below, or the views would keep stale contents.
  m_statusModel->beginResetModelPublic();
  m_errorsModel->beginResetModelPublic();
  for (int row = 1; row <= kPollCount; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - 1);
    // The list may be shorter than the grid. Rows past its end get an empty text, which also
    // clears a description left from an earlier showing.
    const std::string text = i < descriptions.size() ? descriptions[i] : std::string();
    m_status.cell(row, kWriteStatusCol) = kEnableText;
    m_status.cell(row, kStatusDescriptionCol) = text;
    m_errors.cell(row, kErrorsDescriptionCol) = text;
  }
  m_statusModel->endResetModelPublic();
  m_errorsModel->endResetModelPublic();
  // Comes last so that the clearing at the top cannot wipe it. The grids are filled even when the
  // table reports an error.
  if (!table.error.empty()) setStatusLine(QString::fromStdString(table.error));
}

void TFAdvanceFunctions::formClose() { m_transport->close(); }

void TFAdvanceFunctions::setStatusLine(const QString& text) { m_statusLine->setText(text); }

// The request must hold at least one byte, since request[0] is read as the command. Success here
// means only that the transport accepted the request; the outcome arrives through its signals.
void TFAdvanceFunctions::send(const Bytes& request) {
  QString error;
  // The socket can be closed here if opening it in formShow failed, so each click gives it another
  // chance.
  if (!m_transport->isOpen() && !m_transport->open(m_localPort, &error)) {
    m_ctx.messages().error(this, error);
    return;
  }
  const QString address = m_ip->text().trimmed();
  const auto port = static_cast<quint16>(m_port->value());
  if (!m_transport->send(address, port, request, &error)) {
    // Clears the text of the previous request, which would otherwise stand as if it described this
    // one.
    setStatusLine(QString());
    m_ctx.messages().error(this, error);
    return;
  }
  // Only these three commands add the waiting text; for the others its place in the message stays
  // empty.
  const bool read =
      request[0] == kReadStatus || request[0] == kReadErrors || request[0] == kReadTransparent;
  // Each arg() fills the lowest numbered marker still left, so the markers in kRequestSent must be
  // numbered in this order: command, address, port, waiting text.
  setStatusLine(QString::fromUtf8(msg::kRequestSent)
                    .arg(commandText(request[0]), address)
                    .arg(port)
                    .arg(read ? QString::fromUtf8(msg::kWaitingForReply) : QString()));
}

void TFAdvanceFunctions::btnReadStatusClick() { send(readStatusRequest()); }

void TFAdvanceFunctions::btnWriteStatusClick() {
  // A choice still open in the cell editor is not yet in m_status; without this the old value
  // would be sent.
  m_statusGrid->commitOpenEditor();
  // Starts as all false, meaning enabled, and always covers every poll, not just the changed rows.
  // If only row 3 says "Disable", only disabled[2] becomes true.
  std::vector<bool> disabled(kPollCount);
  for (int row = 1; row <= kPollCount; ++row)
    disabled[static_cast<std::size_t>(row - 1)] =
        m_status.cell(row, kWriteStatusCol) == kDisableText;
  send(writeStatusRequest(disabled));
}

// Changes only the grid; nothing goes to the device until Write Status is clicked. The open editor
// is committed first so that it cannot later overwrite a copied value.
void TFAdvanceFunctions::btnCopyStatusClick() {
  m_statusGrid->commitOpenEditor();
  for (int row = 1; row <= kPollCount; ++row) {
    const std::string& read = m_status.cell(row, kReadStatusCol);
    // Read cells are empty until a status reply fills them. Rows without a result keep their own
    // choice: after a first reply covering 10 polls, rows 11 and up are untouched.
    if (read == kEnableText || read == kDisableText) m_status.cell(row, kWriteStatusCol) = read;
  }
  // The cells were written past the model, so the view has to be told to redraw.
  m_statusModel->refreshAll();
}

void TFAdvanceFunctions::btnReadErrorsClick() { send(readErrorsRequest()); }

void TFAdvanceFunctions::btnReadTransparentClick() {
  // Done before sending, so an earlier answer cannot pass for the new one if the request fails or
  // gets no reply.
  m_transparentStatus->setText(QStringLiteral("--"));
  send(readTransparentRequest());
}

void TFAdvanceFunctions::btnWriteTransparentClick() {
  send(writeTransparentRequest(m_transparentChoice->currentIndex() == 0));
}

void TFAdvanceFunctions::btnB5Click() {
  // The value is used only when the error text is empty; otherwise the text is shown and nothing
  // is sent.
  const CheckedNumber id = checkB5(m_ctx.lang(), m_slaveId->text().toStdString());
  if (!id.error.empty()) {
    m_ctx.messages().error(this, QString::fromStdString(id.error));
    return;
  }
  send(slavePollsRequest(id.value, m_b5Choice->currentIndex() == 0));
}

void TFAdvanceFunctions::btnB6Click() {
  // Same rule as in btnB5Click: an error text stops the command before anything is sent.
  const CheckedNumber poll = checkB6(m_ctx.lang(), m_pollNumber->text().toStdString());
  if (!poll.error.empty()) {
    m_ctx.messages().error(this, QString::fromStdString(poll.error));
    return;
  }
  send(onePollRequest(poll.value, m_b6Choice->currentIndex() == 0));
}

// A true flag means the poll is disabled. Only the read column changes, so pending Write Status
// choices survive a reply. Flags beyond the grid are ignored, and a shorter reply leaves the lower
// rows as they were.
void TFAdvanceFunctions::showStatus(const std::vector<bool>& disabled) {
  const int rows = static_cast<int>(std::min<std::size_t>(disabled.size(), kPollCount));
  for (int row = 1; row <= rows; ++row)
    m_status.cell(row, kReadStatusCol) =
        disabled[static_cast<std::size_t>(row - 1)] ? kDisableText : kEnableText;
  // With no rows the last index would be row -1, so the notice is skipped. Model rows count from 0
  // but cells from 1: three flags fill cells 1 to 3 and announce model rows 0 to 2. The column
  // needs no such shift, because view column 0 is the row number.
  if (rows > 0)
    emit m_statusModel->dataChanged(m_statusModel->index(0, kReadStatusCol),
                                    m_statusModel->index(rows - 1, kReadStatusCol));
  setStatusLine(QString::fromUtf8(msg::kStatusReceived).arg(rows));
}

// Works like showStatus for the error grid. Counters are printed as unsigned, so the largest value
// shows as 4294967295 and not as a negative number.
void TFAdvanceFunctions::showErrors(const std::vector<std::uint32_t>& counters) {
  const int rows = static_cast<int>(std::min<std::size_t>(counters.size(), kPollCount));
  for (int row = 1; row <= rows; ++row)
    m_errors.cell(row, kReadErrorsCol) =
        std::to_string(counters[static_cast<std::size_t>(row - 1)]);
  // Same guard and same shift between cell rows and model rows as in showStatus.
  if (rows > 0)
    emit m_errorsModel->dataChanged(m_errorsModel->index(0, kReadErrorsCol),
                                    m_errorsModel->index(rows - 1, kReadErrorsCol));
  setStatusLine(QString::fromUtf8(msg::kErrorCountersReceived).arg(rows));
}

void TFAdvanceFunctions::showTransparent(bool enabled) {
  m_transparentStatus->setText(m_ctx.tr(enabled ? 852 : 851));
  setStatusLine(QString::fromUtf8(msg::kTransparentReceived));
}

// Tells two cases apart: with no stray datagrams nothing arrived at all and a plain message is
// enough, otherwise noReplyText words the result from their count.
void TFAdvanceFunctions::reportNoReply(int command, int strayDatagrams) {
  const QString device = QStringLiteral("%1:%2").arg(m_ip->text().trimmed()).arg(m_port->value());
  if (strayDatagrams == 0) {
    setStatusLine(QString::fromUtf8(msg::kNoReplyFrom).arg(commandText(command), device));
    return;
  }
  // Say what came instead, so a wrong device or port shows as such.
  setStatusLine(QStringLiteral("%1: %2").arg(
      commandText(command),
      QString::fromStdString(
          noReplyText(static_cast<std::uint8_t>(command), strayDatagrams, device.toStdString()))));
}

} // namespace tess
