/*
 * Puts a scan engine behind a dialog with three pages: settings, running scan and results. The
 * start button turns the controls into a settings record and hands it to the engine; the engine's
 * signals then feed the progress lines and the position text, and its finish signal moves the
 * result into the tree model or reports the failure. Saving takes the meters from that model
 * together with the settings remembered at the start of the scan. A layout value picks the page,
 * and a scanning flag guards the clock, the stop and abort buttons and closing. The form must be
 * filled before the dialog is run.
 */
#include "mbus/ui/scan_decode_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "mbus/io/scan_decode.h"
#include "mbus/io/serial_line.h"
#include "mbus/scan_progress.h"
#include "mbus/scan_result_xml.h"
#include "mbus/ui/scan_result_model.h"
#include "params/par_gen_file.h"
#include "params/ui/octet_key_filter.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"
#include "shell/ui/message_service.h"
#include "shell/ui/step_registry.h"

namespace tess {

using namespace tess::mbus;

namespace {

// The texts double as data: scanSettings parses the chosen one with toUInt, so an entry must stay
// a plain decimal number.
const char* const kBaudRates[] = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"};
constexpr int kDefaultBaudIndex = 3; // 2400
// Width in pixels kept for the address; the red "[NOT FOUND]" text starts this far to the right,
// so the marks line up under each other.
constexpr int kNotFoundColumn = 70;
// Shared by Update_Slave_List, which writes it, and ProgressLineDelegate, which looks for it. It
// has to begin with '[', because the delegate splits the line at the first bracket.
const QString kNotFound = QStringLiteral("[NOT FOUND]");

// Texts the language table has no entry for.
const char* const kClose = "Close";
const char* const kStopTip =
    "Ends the scan after the meter (or the address mask) being read now; the meters found so far "
    "are shown and can be saved.";
const char* const kAbortTip =
    "Ends the scan at once, even in the middle of a meter's answer; the meters read completely "
    "so far are shown and can be saved.";
const char* const kCloseTip = "Closes the window; a running scan is aborted first.";
const char* const kAddToFile = "Add to the File";
const char* const kReplaceFile = "Replace the File";
const char* const kCancel = "Cancel";
// Explains the three buttons of the save question by their captions, so a changed caption above
// must be changed here too.
const char* const kSaveChoices =
    "Add to the File: the meters found are added after the meters already in the file.\n"
    "Replace the File: the file holds only the meters found now.\n"
    "Cancel: nothing is saved.";
// Added to the text shown in the port list only; the item's data keeps the plain location that a
// scan uses.
const char* const kPortInUse = " (in use)";
const char* const kBadIpAddress = "The IP address must be four numbers from 0 to 255.";
const char* const kNoSerialPort = "No serial port is available: connect the M-Bus level converter "
                                  "and open this window again.";
const char* const kNothingToSave = "No meter was found: there is nothing to save.";

// Found addresses in blue; "[NOT FOUND]" lines in red, the address in a column of its own.
class ProgressLineDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Lets the style draw the row without its text, then writes the text itself in one or two
  // pieces. "ID = 5", a tab and "[NOT FOUND]" become "ID = 5" at the left edge and the mark 70
  // pixels further on, both in red; a line without the mark is drawn whole in blue.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    // With the text emptied, the style paints just the background and selection; otherwise the
    // line would appear twice, one copy over the other.
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    // The view uses the same painter for the other rows, so the pen colour set below must not
    // outlast this one.
    painter->save();
    const QRect r = o.rect.adjusted(3, 0, -3, 0);
    const int split = text.indexOf(QLatin1Char('['));
    if (text.contains(kNotFound) && split >= 0) {
      painter->setPen(Qt::red);
      painter->drawText(QRect(r.left(), r.top(), kNotFoundColumn, r.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, text.left(split).trimmed());
      painter->drawText(r.adjusted(kNotFoundColumn, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        text.mid(split));
    } else {
      painter->setPen(Qt::blue);
      painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text.trimmed());
    }
    painter->restore();
  }
};

QLabel* makeLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// A push button in a dialog is auto-default unless told otherwise and would take over the Enter
// key when focused. Turning that off leaves the choice of default button to setLayout.
QPushButton* makeButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QCheckBox* makeCheck(QWidget* parent, const char* name) {
  auto* c = new QCheckBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

// Reads one part of an IP address. Empty or non-numeric text fails in toInt, and "256" converts
// but fails the range check; value is written even then, so use it only after a true result.
bool octetValue(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok && value >= 0 && value <= 255;
}

} // namespace

// The order matters: the pages are built before Set_Lang, which writes to their widgets, and
// setLayout comes last because it needs the page stack and the buttons.
TFScanDecode::TFScanDecode(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_engine(std::make_unique<TMBusScanDecode>()) {
  setObjectName(QStringLiteral("TFScanDecode"));
  setModal(true);
  setMinimumSize(660, 600);
  // Room for a meter's whole line; the screen fit narrows it on a small screen.
  resize(940, 640);

  auto* main = new QVBoxLayout(this);
  m_header = new DialogHeader(context, this);
  main->addWidget(m_header);
  m_subtitle = makeLabel(this, "L_Subtitle");
  QFont bold = m_subtitle->font();
  bold.setBold(true);
  m_subtitle->setFont(bold);
  main->addWidget(m_subtitle);
  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("PC_Scan"));
  auto* idle = new QWidget(m_pages);
  auto* scanning = new QWidget(m_pages);
  auto* result = new QWidget(m_pages);
  buildIdlePage(idle);
  buildScanningPage(scanning);
  buildResultPage(result);
  // The pages go in in the order of the Layout enumerators, since setLayout uses the enumerator's
  // number as the page index.
  m_pages->addWidget(idle);
  m_pages->addWidget(scanning);
  m_pages->addWidget(result);
  main->addWidget(m_pages, 1);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  m_close = makeButton(this, "Btn_Close");
  m_close->setToolTip(QString::fromLatin1(kCloseTip));
  connect(m_close, &QPushButton::clicked, this, &TFScanDecode::reject);
  closeRow->addWidget(m_close);
  main->addLayout(closeRow);
  m_clock = new QTimer(this);
  m_clock->setInterval(1000);
  connect(m_clock, &QTimer::timeout, this, &TFScanDecode::showScanProgress);

  // With this dialog as receiver, a signal sent from the worker thread is queued and handled in
  // the dialog's own thread. The slots can therefore touch widgets and m_position without a lock.
  connect(m_engine.get(), &TMBusScanDecode::Update_Slave_List, this,
          &TFScanDecode::Update_Slave_List);
  connect(m_engine.get(), &TMBusScanDecode::scanFinished, this, &TFScanDecode::scanFinished);
  // The lambda has the dialog as its context object, so disconnect(this) on the engine cuts it off
  // along with the ordinary slots.
  connect(m_engine.get(), &TMBusScanDecode::scanPosition, this,
          [this](int kind, int address, int depth, const QString& mask, int found) {
            m_position.kind = kind;
            m_position.address = address;
            m_position.depth = depth;
            m_position.mask = mask.toStdString();
            m_position.found = found;
            showScanProgress();
          });
  connect(&context, &AppContext::languageChanged, this, &TFScanDecode::Set_Lang);
  Set_Lang();
  setLayout(Layout::Idle);
}

TFScanDecode::~TFScanDecode() {
  // Nothing the worker still sends may reach this dialog; the engine waits for its thread.
  m_engine->disconnect(this);
  // A scan may still be winding down here even after reject has cleared m_scanning, so the engine
  // itself is asked.
  if (m_engine->FInScan()) m_engine->Abort_Scan();
  m_engine.reset();
}

void TFScanDecode::buildIdlePage(QWidget* page) {
  auto* grid = new QGridLayout(page);

  m_hardwareBox = new QGroupBox(page);
  m_hardwareBox->setObjectName(QStringLiteral("GB_Hardware"));
  auto* hw = new QGridLayout(m_hardwareBox);
  m_ethernet = new QRadioButton(m_hardwareBox);
  m_ethernet->setObjectName(QStringLiteral("RB_Ethernet"));
  m_serial = new QRadioButton(m_hardwareBox);
  m_serial->setObjectName(QStringLiteral("RB_Serial"));
  // Ticked before the toggled signal is connected: updateHardware also uses the port label and
  // list, which are created further down.
  m_ethernet->setChecked(true);
  hw->addWidget(m_ethernet, 0, 0);
  hw->addWidget(m_serial, 0, 1);
  m_ipLabel = makeLabel(m_hardwareBox, "L_IP_Address");
  hw->addWidget(m_ipLabel, 1, 0);
  auto* ipRow = new QHBoxLayout;
  std::vector<QWidget*> order;
  for (int i = 0; i < 4; ++i) {
    m_ip[i] = new QLineEdit(m_hardwareBox);
    m_ip[i]->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
    // The validator alone is not enough: it accepts an empty field and "999" as unfinished input,
    // so scanSettings checks the octets again.
    m_ip[i]->setValidator(new QIntValidator(0, 255, m_ip[i]));
    m_ip[i]->setMaxLength(3);
    m_ip[i]->setFixedWidth(44);
    m_ip[i]->setAlignment(Qt::AlignCenter);
    ipRow->addWidget(m_ip[i]);
    // Three dots between four fields. They are kept in no member; updateHardware finds them again
    // by their text.
    if (i < 3) ipRow->addWidget(new QLabel(QStringLiteral("."), m_hardwareBox));
    order.push_back(m_ip[i]);
  }
  ipRow->addStretch(1);
  hw->addLayout(ipRow, 1, 1);
  new OctetKeyFilter(order, this);
  m_comLabel = makeLabel(m_hardwareBox, "L_Com_Port");
  hw->addWidget(m_comLabel, 2, 0);
  m_comPort = new QComboBox(m_hardwareBox);
  m_comPort->setObjectName(QStringLiteral("CB_Com_Port"));
  m_comPort->setMinimumWidth(220);
  hw->addWidget(m_comPort, 2, 1);
  grid->addWidget(m_hardwareBox, 0, 0, 1, 2);
  // One connection is enough: the two radio buttons share a parent and exclude each other, so
  // choosing either one toggles this one.
  connect(m_ethernet, &QRadioButton::toggled, this, &TFScanDecode::updateHardware);

  m_lineBox = new QGroupBox(page);
  m_lineBox->setObjectName(QStringLiteral("GB_MBus_Param"));
  auto* line = new QGridLayout(m_lineBox);
  m_baudLabel = makeLabel(m_lineBox, "L_Baudrate");
  m_baud = new QComboBox(m_lineBox);
  m_baud->setObjectName(QStringLiteral("CB_Baudrate"));
  for (const char* rate : kBaudRates)
    m_baud->addItem(QString::fromLatin1(rate));
  m_baud->setCurrentIndex(kDefaultBaudIndex);
  m_parityLabel = makeLabel(m_lineBox, "L_Parity");
  m_parity = new QComboBox(m_lineBox);
  m_parity->setObjectName(QStringLiteral("CB_Parity"));
  // The position in this list is cast straight to Parity in scanSettings, so the order must follow
  // that enumeration. Index 1, EVEN, is preselected.
  m_parity->addItems({QStringLiteral("NONE"), QStringLiteral("EVEN"), QStringLiteral("ODD")});
  m_parity->setCurrentIndex(1);
  m_scanByLabel = makeLabel(m_lineBox, "L_Scan_By");
  m_scanBy = new QComboBox(m_lineBox);
  m_scanBy->setObjectName(QStringLiteral("CB_Scan_By"));
  // Two blank entries hold the places that Set_Lang fills with text. Index 1 means a scan by
  // secondary address, index 0 by primary address.
  m_scanBy->addItems({QString(), QString()});
  line->addWidget(m_baudLabel, 0, 0);
  line->addWidget(m_baud, 0, 1);
  line->addWidget(m_parityLabel, 1, 0);
  line->addWidget(m_parity, 1, 1);
  line->addWidget(m_scanByLabel, 2, 0);
  line->addWidget(m_scanBy, 2, 1);
  line->setRowStretch(3, 1);
  grid->addWidget(m_lineBox, 1, 0);

  m_optionBox = new QGroupBox(page);
  m_optionBox->setObjectName(QStringLiteral("GB_Option"));
  auto* opt = new QGridLayout(m_optionBox);
  m_appReset = makeCheck(m_optionBox, "CB_App_Reset");
  m_sndNke = makeCheck(m_optionBox, "CB_SND_NKE");
  m_cutAfterLabel = makeLabel(m_optionBox, "L_Cut_After");
  m_cutAfter = new QSpinBox(m_optionBox);
  m_cutAfter->setObjectName(QStringLiteral("E_Cut_After"));
  m_cutAfter->setRange(1, 250);
  m_cutAfter->setValue(3);
  m_fixC = makeCheck(m_optionBox, "CB_Fix_C_Field");
  m_fixCValue = new QComboBox(m_optionBox);
  m_fixCValue->setObjectName(QStringLiteral("CB_Fix_C_Value"));
  m_fixCValue->addItems({QStringLiteral("0x5X"), QStringLiteral("0x7X")});
  // Matches the unticked box beside it; the connection below reports changes only, not the state
  // at the start.
  m_fixCValue->setEnabled(false);
  connect(m_fixC, &QCheckBox::toggled, m_fixCValue, &QWidget::setEnabled);
  m_bcd = makeCheck(m_optionBox, "CB_BCD_To_Int");
  m_remote = makeCheck(m_optionBox, "CB_Remote_Scan");
  opt->addWidget(m_appReset, 0, 0, 1, 2);
  opt->addWidget(m_sndNke, 1, 0, 1, 2);
  opt->addWidget(m_cutAfterLabel, 2, 0);
  opt->addWidget(m_cutAfter, 2, 1);
  opt->addWidget(m_fixC, 3, 0);
  opt->addWidget(m_fixCValue, 3, 1);
  opt->addWidget(m_bcd, 4, 0, 1, 2);
  opt->addWidget(m_remote, 5, 0, 1, 2);
  grid->addWidget(m_optionBox, 1, 1);

  m_start = makeButton(page, "Btn_Start_Scan");
  m_start->setDefault(true);
  // Undoes what makeButton set, so this button can become the default by itself when it gets the
  // focus.
  m_start->setAutoDefault(true);
  connect(m_start, &QPushButton::clicked, this, &TFScanDecode::Btn_Start_ScanClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_start);
  grid->addLayout(buttons, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
}

void TFScanDecode::buildScanningPage(QWidget* page) {
  auto* box = new QVBoxLayout(page);
  m_inProgress = makeLabel(page, "L_Scan_In_Progress");
  m_listLabel = makeLabel(page, "L_List_Device");
  m_scanProgress = makeLabel(page, "L_Scan_Progress");
  QFont bold = m_scanProgress->font();
  bold.setBold(true);
  m_scanProgress->setFont(bold);
  m_progress = new QListWidget(page);
  m_progress->setObjectName(QStringLiteral("LB_Device"));
  // The list does not take ownership of a delegate; giving it the list as parent is what deletes
  // it.
  m_progress->setItemDelegate(new ProgressLineDelegate(m_progress));
  // Each entry is a single line of text, so the view can measure one and reuse the size while a
  // scan adds many.
  m_progress->setUniformItemSizes(true);
  m_stop = makeButton(page, "Btn_Stop_Scan");
  m_abort = makeButton(page, "Btn_Abort_Scan");
  connect(m_stop, &QPushButton::clicked, this, &TFScanDecode::Btn_Stop_ScanClick);
  connect(m_abort, &QPushButton::clicked, this, &TFScanDecode::Btn_Abort_ScanClick);
  box->addWidget(m_inProgress);
  box->addWidget(m_scanProgress);
  box->addWidget(m_listLabel);
  box->addWidget(m_progress, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_stop);
  buttons->addWidget(m_abort);
  box->addLayout(buttons);
}

void TFScanDecode::buildResultPage(QWidget* page) {
  auto* box = new QVBoxLayout(page);
  auto* countRow = new QHBoxLayout;
  m_countLabel = makeLabel(page, "L_Num_Slaves");
  m_count = makeLabel(page, "L_Num_Slaves_Value");
  countRow->addWidget(m_countLabel);
  countRow->addWidget(m_count);
  countRow->addStretch(1);
  box->addLayout(countRow);
  m_model = new ScanResultModel(this);
  m_tree = new QTreeView(page);
  m_tree->setObjectName(QStringLiteral("VT_Result"));
  m_tree->setModel(m_model);
  m_tree->setHeaderHidden(true);
  m_tree->setUniformRowHeights(true);
  // The column grows to its longest line instead of being fitted to the window, which is what
  // gives the horizontal scroll bar something to scroll.
  m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_tree->header()->setStretchLastSection(false);
  // Long lines scroll sideways rather than being cut off.
  m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_tree->setTextElideMode(Qt::ElideNone);
  box->addWidget(m_tree, 1);
  m_newScan = makeButton(page, "Btn_New_Scan");
  m_save = makeButton(page, "Btn_Save_Conf");
  m_saveNodeAdd = makeButton(page, "Btn_Save_Node_Add_Conf");
  m_saveNodeAdd->hide(); // not offered for the wired network formats
  connect(m_newScan, &QPushButton::clicked, this, &TFScanDecode::Btn_New_ScanClick);
  connect(m_save, &QPushButton::clicked, this, &TFScanDecode::Btn_Save_ConfClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_newScan);
  buttons->addWidget(m_save);
  buttons->addWidget(m_saveNodeAdd);
  box->addLayout(buttons);
}

// Runs once from the constructor and again at each language change, so it only replaces texts and
// leaves the user's choices alone. Texts come from the language table by number, or from the
// constants at the top.
void TFScanDecode::Set_Lang() {
  const AppContext& c = m_context;
  setWindowTitle(c.tr(1200));
  // A label without a buddy shows "&&" as two characters, while buttons and group titles show it
  // as one, so the pair is reduced here.
  m_subtitle->setText(c.tr(1202).replace(QStringLiteral("&&"), QStringLiteral("&")));
  m_hardwareBox->setTitle(c.tr(1206));
  m_ethernet->setText(c.tr(1207));
  m_serial->setText(c.tr(1208));
  m_ipLabel->setText(c.tr(1209));
  m_comLabel->setText(c.tr(1210));
  m_lineBox->setTitle(c.tr(1211));
  m_baudLabel->setText(c.tr(1212));
  m_parityLabel->setText(c.tr(1213));
  m_scanByLabel->setText(c.tr(1203));
  // Changing an item's text in place keeps the current index; clearing and refilling the list
  // would lose the selection.
  m_scanBy->setItemText(0, c.tr(1204));
  m_scanBy->setItemText(1, c.tr(1205));
  m_optionBox->setTitle(c.tr(1214));
  m_appReset->setText(c.tr(1215));
  m_sndNke->setText(c.tr(1216));
  m_cutAfterLabel->setText(c.tr(1217));
  m_fixC->setText(c.tr(1240));
  m_bcd->setText(c.tr(1241));
  m_remote->setText(c.tr(1242));
  m_start->setText(c.tr(1221));
  m_inProgress->setText(c.tr(1218));
  m_listLabel->setText(c.tr(1220));
  m_stop->setText(c.tr(1222));
  m_abort->setText(c.tr(1223));
  m_stop->setToolTip(QString::fromLatin1(kStopTip));
  m_abort->setToolTip(QString::fromLatin1(kAbortTip));
  m_close->setText(QString::fromLatin1(kClose));
  m_countLabel->setText(c.tr(1219));
  m_newScan->setText(c.tr(1224));
  m_save->setText(c.tr(1225));
  m_saveNodeAdd->setText(c.tr(1239));
}

// Prepares the dialog before it is shown. Octets are decided one at a time: if the file holds a
// usable value for the fourth only, the first three keep their defaults.
void TFScanDecode::FormShow() {
  // The device address of the configuration, when its parameters name one.
  static const int kDefaults[] = {192, 168, 2, 205};
  const fs::path parGen = m_context.filePath(ProjectFile::ParGen);
  const ParGenFile file = parGen.empty() ? ParGenFile{} : readParGenFile(parGen);
  for (int i = 0; i < 4; ++i) {
    long long octet = kDefaults[i];
    if (file.wellFormed) {
      // The fallback of -1 lies outside 0 to 255, so a missing entry fails the next test and the
      // default stays.
      const long long v = file.integer("PROFINET_IP" + std::to_string(i + 1), -1);
      if (v >= 0 && v <= 255) octet = v;
    }
    m_ip[i]->setText(QString::number(octet));
  }
  refreshComPorts();
  // Called directly because opening the dialog toggles no radio button, and the controls of the
  // other hardware must be hidden from the start.
  updateHardware();
  setLayout(Layout::Idle);
}

// Rebuilds the port list and keeps the selection by location rather than by text, since the text
// changes when a port becomes busy or free. If the earlier port is gone, the first entry stays
// selected; with no ports the index is -1, which scanSettings reports.
void TFScanDecode::refreshComPorts() {
  const QString previous = m_comPort->currentData().toString();
  m_comPort->clear();
  // A port another program holds is listed as such; the user may still pick it.
  for (const mbus::SerialPortChoice& port : mbus::serialPorts())
    m_comPort->addItem(port.inUse ? port.name + QString::fromLatin1(kPortInUse) : port.name,
                       port.location);
  const int again = m_comPort->findData(previous);
  if (again >= 0) m_comPort->setCurrentIndex(again);
}

// Shows the controls of the chosen hardware and hides the others. Hidden fields keep their
// contents, so switching back and forth loses nothing.
void TFScanDecode::updateHardware() {
  const bool ethernet = m_ethernet->isChecked();
  m_ipLabel->setVisible(ethernet);
  for (QLineEdit* e : m_ip)
    e->setVisible(ethernet);
  // The dots between the octet fields follow their fields.
  for (QLabel* dot : m_hardwareBox->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (dot->text() == QStringLiteral(".")) dot->setVisible(ethernet);
  m_comLabel->setVisible(!ethernet);
  m_comPort->setVisible(!ethernet);
}

// The one place where the page changes. It also moves the default button, so Enter starts a scan,
// stops it or saves, depending on the page.
void TFScanDecode::setLayout(Layout layout) {
  m_layout = layout;
  // The page is turned before the focus is set, because a button on a hidden page cannot take the
  // focus yet.
  m_pages->setCurrentIndex(static_cast<int>(layout));
  QPushButton* focus = layout == Layout::Idle       ? m_start
                       : layout == Layout::Scanning ? m_stop
                                                    : m_save;
  focus->setDefault(true);
  if (isVisible()) focus->setFocus();
}

// Stops at the first problem and leaves the record partly filled, so the caller may use it only
// after a true result. Just the chosen hardware is checked: a bad IP address does not hinder a
// serial scan.
bool TFScanDecode::scanSettings(ScanSettings& s, QString& error) const {
  s = ScanSettings{};
  s.timing = m_timing;
  s.port = m_port;
  if (m_ethernet->isChecked()) {
    s.Select_Hardware = SelectHardware::shEthernet;
    QStringList octets;
    for (QLineEdit* e : m_ip) {
      int value = 0;
      if (!octetValue(e->text(), value)) {
        error = QString::fromLatin1(kBadIpAddress);
        return false;
      }
      // Written back from the number, not the typed text, so "010" goes into the address as "10".
      octets << QString::number(value);
    }
    s.IP_Address = octets.join(QLatin1Char('.')).toStdString();
  } else {
    s.Select_Hardware = SelectHardware::shSerial;
    if (m_comPort->currentIndex() < 0) {
      error = QString::fromLatin1(kNoSerialPort);
      return false;
    }
    // The item's data, not its text, which may end in the in-use remark.
    s.ComPort = m_comPort->currentData().toString().toStdString();
  }
  s.ScanType =
      m_scanBy->currentIndex() == 1 ? ScanBy::saSecondaryAddress : ScanBy::saPrimaryAddress;
  s.Baudrate = m_baud->currentText().toUInt();
  s.parity = static_cast<Parity>(m_parity->currentIndex());
  s.App_Reset = m_appReset->isChecked();
  s.Send_SND_NKE = m_sndNke->isChecked();
  s.Cut_After = m_cutAfter->value();
  // The value list counts only while its box is ticked; its first entry selects Form5X and its
  // second Form7X.
  s.Fix_C_Field = !m_fixC->isChecked()               ? FixedCField::None
                  : m_fixCValue->currentIndex() == 0 ? FixedCField::Form5X
                                                     : FixedCField::Form7X;
  s.Add_TimeOut = m_remote->isChecked() ? 10000 : 0;
  return true;
}

// Checks everything that can refuse a scan before the old results are cleared. The flag, position
// and clock are set only once the engine has accepted the scan, so a refusal leaves the settings
// page in place.
void TFScanDecode::Btn_Start_ScanClick() {
  // Asks the engine rather than m_scanning, as the engine's own state decides whether it can take
  // another scan.
  if (m_engine->FInScan()) {
    m_context.messages().error(this, m_context.tr(1226));
    return;
  }
  ScanSettings settings;
  QString error;
  if (!scanSettings(settings, error)) {
    m_context.messages().error(this, error);
    return;
  }
  m_model->clear();
  m_progress->clear();
  m_engine->clearSlaves();
  if (!m_engine->Start_Scan(settings)) {
    m_context.messages().error(this, m_context.tr(1226));
    return;
  }
  // Kept for saving: the result has to be described by the settings it was scanned with, even if
  // the controls change later.
  m_lastScan = settings;
  m_scanning = true;
  m_position = ScanPosition{};
  // The same numbers as the kind in the engine's signals: 2 for secondary addresses, 1 for primary
  // ones.
  m_position.kind = settings.ScanType == ScanBy::saSecondaryAddress ? 2 : 1;
  m_position.address = -1; // nothing tried yet
  m_position.depth = 0;
  // The timer and m_scanning must be set before showScanProgress, which reads the elapsed time and
  // returns at once when no scan is running.
  m_elapsed.start();
  m_clock->start();
  showScanProgress();
  setLayout(Layout::Scanning);
}

// Only passes on the request. The page and the scanning flag stay as they are until the engine
// reports the end to scanFinished.
void TFScanDecode::Btn_Stop_ScanClick() {
  if (m_scanning) m_engine->Stop_Scan();
}

void TFScanDecode::Btn_Abort_ScanClick() {
  if (m_scanning) m_engine->Abort_Scan();
}

// Empties both lists but not the settings, so the next scan starts from the values used before.
// The engine's own meters are cleared when that scan is started.
void TFScanDecode::Btn_New_ScanClick() {
  m_model->clear();
  m_progress->clear();
  setLayout(Layout::Idle);
}

void TFScanDecode::addProgressLine(const QString& line) {
  m_progress->addItem(line);
  m_progress->scrollToBottom();
}

// Turns an engine event into a progress line. Events 1 and 3 give a fixed text in a secondary scan
// and nothing in a primary one; event 2 carries an address. A primary address 5 with found 0 gives
// "ID = 5", a tab and the not-found mark; a secondary value 11259375 gives "ID = 00ABCDEF", eight
// hexadecimal digits with leading zeros.
void TFScanDecode::Update_Slave_List(int event, qint64 value, int found, int kind) {
  const bool secondary = kind == 2;
  if (event == 1 && secondary) addProgressLine(m_context.tr(1227));
  if (event == 3 && secondary) addProgressLine(m_context.tr(1228));
  if (event != 2) return;
  if (secondary)
    addProgressLine(
        QStringLiteral("ID = ") +
        QStringLiteral("%1").arg(static_cast<quint32>(value), 8, 16, QLatin1Char('0')).toUpper());
  else
    addProgressLine(QStringLiteral("ID = %1\t%2").arg(value).arg(found ? QString() : kNotFound));
}

// Called by the clock each second and by every position signal, so the time moves on even while
// the engine stays at one address.
void TFScanDecode::showScanProgress() {
  if (!m_scanning) return;
  m_scanProgress->setText(
      QString::fromStdString(scanProgressText(m_position, m_elapsed.elapsed())));
}

// The clock and the flag are reset first, so no tick changes the text while an error message is
// open. Every result other than kResultFailed leads to the result page with whatever meters the
// engine holds, even none.
void TFScanDecode::scanFinished(int result) {
  m_clock->stop();
  m_scanning = false;
  if (result == kResultFailed) {
    QString text = m_context.tr(1229);
    const std::string why = m_engine->lastError();
    // The engine's reason is added below the general text when it has one.
    if (!why.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(why);
    m_context.messages().error(this, text);
    setLayout(Layout::Idle);
    return;
  }
  m_model->setSlaves(m_engine->slaves());
  m_count->setText(QString::number(m_model->slaves().size()));
  setLayout(Layout::Result);
}

// Saves what the model holds. A missing meter, an unusable project path or the Cancel answer ends
// it before anything is written. The result page stays open afterwards, so the same result can be
// saved again.
void TFScanDecode::Btn_Save_ConfClick() {
  const std::vector<TSlave_MBus>& slaves = m_model->slaves();
  if (slaves.empty()) {
    m_context.messages().information(this, QString::fromLatin1(kNothingToSave));
    return;
  }
  const fs::path file = m_context.filePath(ProjectFile::MBus);
  if (file.empty()) {
    m_context.messages().error(this, QString::fromUtf8(msg::kProjectNotValid));
    return;
  }
  // Stays false when there is no file yet: then no question is asked and a new file is written.
  bool append = false;
  std::error_code ec;
  if (fs::exists(file, ec)) {
    const MsgAnswer answer = m_context.messages().choose(
        this, MsgIcon::Question,
        m_context.tr(1237) + QStringLiteral("\n\n") + QString::fromLatin1(kSaveChoices),
        {QString::fromLatin1(kAddToFile), QString::fromLatin1(kReplaceFile),
         QString::fromLatin1(kCancel)});
    if (answer == MsgAnswer::Cancel) return;
    // The answers follow the order of the captions: the first, Add to the File, comes back as Yes.
    // With Cancel handled above, what remains means replace.
    append = answer == MsgAnswer::Yes;
  }
  // Combines the settings of the finished scan with the BCD box as it is now, because that option
  // affects the saved file and is not part of the scan settings.
  const SaveConfOptions options =
      scanSaveOptions(m_context.variant(), m_lastScan, append, m_bcd->isChecked());
  std::string error;
  if (!Save_XML_Conf_Wired(slaves, options, file, error)) {
    m_context.messages().error(this, QString::fromStdString(error));
    return;
  }
  m_context.messages().information(this, m_context.tr(1230));
}

// Reached from the close button, the Escape key and the window's own close box, so a running scan
// is ended on each of these ways out.
void TFScanDecode::reject() {
  // Closing during a scan aborts it; the gateway is told to leave its analyzer mode.
  if (m_scanning) {
    // Cut off before the abort, so that the finish signal cannot open the result page or an error
    // message in a closing dialog. The connections are made only in the constructor, so a later
    // scan needs a new dialog.
    m_engine->disconnect(this);
    m_engine->Abort_Scan();
    m_scanning = false;
    m_clock->stop();
  }
  QDialog::reject();
}

// Each time the step is run it builds a new dialog, fills it and blocks in exec until it is
// closed. Leaving the lambda destroys the dialog, which ends its engine as well.
void registerScanSteps(StepRegistry& registry) {
  registry.add(Step::ScanDecode, [](AppContext& context, QWidget* mainWindow) {
    TFScanDecode dialog(context, mainWindow);
    dialog.FormShow();
    dialog.exec();
  });
}

} // namespace tess
