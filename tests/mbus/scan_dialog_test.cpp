// Scan & Decode: the tree texts, the save rules of the dialog, and whole scans through the
// stand-in gateway program on loopback.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <pugixml.hpp>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_network.h"
#include "mbus/scan_tree_text.h"
#include "mbus/ui/scan_decode_dialog.h"
#include "mbus/ui/scan_result_model.h"
#include "shell/ui/app_context.h"
#include "shell/ui/step_registry.h"
#include "support/test_support.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

using tess::test::ScriptedMessageService;
using tess::test::TempDir;

// The water meter of the simulator's example file: 8-digit BCD volume, 16-bit volume flow and a
// type F date and time.
const char* const kWaterMeter =
    "68 1F 1F 68 08 01 72 78 56 34 12 42 04 01 07 01 00 00 00 0C 13 78 56 34 12 02 3B F4 01 04 "
    "6D 1E 0D 0E 33 20 16";

TEST(ScanTreeText, MeterRecordAndDetailLinesOfARealTelegram) {
  const DecodedTelegram t = decodeTelegram(parseHexBytes(kWaterMeter).bytes);
  ASSERT_TRUE(t.valid) << t.error;
  TSlave_MBus m = slaveFromTelegram(t);
  m.List_Var = t.records;
  EXPECT_EQ(meterLine(m), "Primary Address = 1 - Secondary Address = 12345678 - Manufacturer = "
                          "ABB(1090) - Version = 1 - Type = Water");
  ASSERT_EQ(m.List_Var.size(), 3u);
  const TVariable_MBus& volume = m.List_Var[0];
  EXPECT_EQ(recordLine(volume), "Value = 12345.678 - Type = Volume m3 (U0S0T0)");
  const char* const details[kRecordDetailLines] = {"Storage Number = 0",
                                                   "Tariff = 0",
                                                   "Unit = 0",
                                                   "Data Field = 8 Digit BCD",
                                                   "Function Field = Istantaneous value",
                                                   "Type = Volume m3",
                                                   "Value = 12345.678",
                                                   "DIF = 12",
                                                   "VIF = $13",
                                                   "DIFE = ",
                                                   "VIFE = ",
                                                   "DATA = $78563412"};
  for (int i = 0; i < kRecordDetailLines; ++i)
    EXPECT_EQ(recordDetailLine(volume, i), details[i]) << i;
  EXPECT_EQ(recordLine(m.List_Var[1]), "Value = 0.5 - Type = Volume Flow m3/h (U0S0T0)");
}

TEST(ScanResultModel, TicksAreTheRecordsEnableFlags) {
  const DecodedTelegram t = decodeTelegram(parseHexBytes(kWaterMeter).bytes);
  TSlave_MBus m = slaveFromTelegram(t);
  m.List_Var = t.records;
  ScanResultModel model;
  model.setSlaves({m, m});
  ASSERT_EQ(model.rowCount(), 2);
  const QModelIndex meter = model.index(1, 0);
  ASSERT_EQ(model.rowCount(meter), 3);
  const QModelIndex record = model.index(2, 0, meter);
  ASSERT_EQ(model.rowCount(record), kRecordDetailLines);
  const QModelIndex detail = model.index(11, 0, record);
  EXPECT_EQ(model.data(detail, Qt::DisplayRole).toString(), "DATA = $1E0D0E33");
  // A line wider than the tree is read whole in its tip.
  EXPECT_EQ(model.data(meter, Qt::ToolTipRole).toString().toStdString(), meterLine(m));
  EXPECT_EQ(model.parent(detail), record);
  EXPECT_EQ(model.parent(record), meter);
  for (const QModelIndex& i : {meter, record, detail})
    EXPECT_EQ(model.data(i, Qt::CheckStateRole).toInt(), Qt::Checked);

  model.setData(meter, Qt::Unchecked, Qt::CheckStateRole);
  model.setData(model.index(0, 0, model.index(0, 0)), Qt::Unchecked, Qt::CheckStateRole);
  model.setData(detail, Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_TRUE(model.slaves()[0].Enable);
  EXPECT_FALSE(model.slaves()[0].List_Var[0].Enable);
  EXPECT_TRUE(model.slaves()[0].List_Var[1].Enable);
  EXPECT_FALSE(model.slaves()[1].Enable);
  EXPECT_TRUE(model.slaves()[1].List_Var[2].Enable); // a detail tick is its own
  EXPECT_EQ(model.data(detail, Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// The simulator program with a meter file, on a free loopback port.
class GatewaySimProcess {
public:
  explicit GatewaySimProcess(const std::filesystem::path& meters) {
    m_process.setProgram(QStringLiteral(TESS_GATEWAY_SIM_PATH));
    // Only the analyzer port: tests run side by side, and the diagnostics port is fixed.
    m_process.setArguments({QStringLiteral("--no-diag"), QStringLiteral("--port"),
                            QStringLiteral("0"), QStringLiteral("--meters"),
                            QString::fromStdString(meters.string())});
    m_process.start();
    if (!m_process.waitForStarted(10000)) return;
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (!out.contains('\n') && t.elapsed() < 20000 && m_process.state() == QProcess::Running) {
      m_process.waitForReadyRead(200);
      out += m_process.readAllStandardOutput();
    }
    const auto match =
        QRegularExpression(QStringLiteral("listening on [0-9.]+:(\\d+)")).match(QString(out));
    if (match.hasMatch()) m_port = static_cast<std::uint16_t>(match.captured(1).toUInt());
  }
  ~GatewaySimProcess() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  std::uint16_t port() const { return m_port; }

private:
  QProcess m_process;
  std::uint16_t m_port = 0;
};

struct ScanDialogFixture : ::testing::Test {
  TempDir home;
  ScriptedMessageService messages;
  tess::test::ScriptedFileDialogService dialogs;
  AppContext context{10, HomePaths{home.path()}, messages, dialogs};
  std::filesystem::path folder = home.path() / "PROJECTS" / "P";
  std::filesystem::path network = folder / "M_Bus.xml";

  void SetUp() override {
    std::filesystem::create_directories(folder);
    context.setActive({"P", folder});
  }

  static std::filesystem::path meterFile(const TempDir& dir) {
    const auto path = dir.path() / "meters.txt";
    tess::test::writeText(path, std::string("meter 5 12345678\ntelegram ") + kWaterMeter +
                                    "\nmeter 17 12345679\n"
                                    "telegram 68 16 16 68 08 01 72 78 56 34 12 42 04 01 04 01 00 "
                                    "00 00 04 06 39 30 00 00 1F 6D 16\n"
                                    "telegram 68 17 17 68 08 01 72 78 56 34 12 42 04 01 04 01 00 "
                                    "00 00 02 5A 2C 03 02 5E E8 02 B0 16\n");
    return path;
  }

  // Starts the scan through the dialog and waits for its end.
  static void scan(TFScanDecode& dialog, bool secondary) {
    for (int i = 0; i < 4; ++i)
      dialog.findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))
          ->setText(QString::number(i == 0   ? 127
                                    : i == 3 ? 1
                                             : 0));
    if (secondary) {
      auto* scanBy = dialog.findChild<QComboBox*>(QStringLiteral("CB_Scan_By"));
      scanBy->setCurrentIndex(1);
    }
    dialog.findChild<QPushButton*>(QStringLiteral("Btn_Start_Scan"))->click();
    ASSERT_EQ(dialog.layout(), TFScanDecode::Layout::Scanning);
    QElapsedTimer t;
    t.start();
    while (dialog.layout() == TFScanDecode::Layout::Scanning && t.elapsed() < 120000)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(dialog.layout(), TFScanDecode::Layout::Result);
  }
};

TEST_F(ScanDialogFixture, PrimaryScanThroughTheSimulatorSavesTheTickedMeters) {
  TempDir sims;
  GatewaySimProcess sim(meterFile(sims));
  ASSERT_NE(sim.port(), 0);
  TFScanDecode dialog(context);
  dialog.setAnalyzerPort(sim.port());
  dialog.setTiming({1, 1, 1000});
  dialog.FormShow();
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("E_IP4"))->text(), "205");
  scan(dialog, false);

  // The last address tried, the meters found so far and the time the scan took.
  const QString where = dialog.findChild<QLabel*>(QStringLiteral("L_Scan_Progress"))->text();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Address 250 of 250 - meters found: 2 - time "
                                                "\\d+:\\d\\d$"))
                  .match(where)
                  .hasMatch())
      << where.toStdString();
  const auto* progress = dialog.findChild<QListWidget*>(QStringLiteral("LB_Device"));
  ASSERT_EQ(progress->count(), 251);
  EXPECT_EQ(progress->item(4)->text(), "ID = 4\t[NOT FOUND]");
  EXPECT_EQ(progress->item(5)->text(), "ID = 5\t");
  EXPECT_EQ(progress->item(17)->text(), "ID = 17\t");

  ScanResultModel& model = dialog.resultModel();
  ASSERT_EQ(model.rowCount(), 2);
  model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole); // meter 17
  model.setData(model.index(1, 0, model.index(0, 0)), Qt::Unchecked, Qt::CheckStateRole);
  dialog.findChild<QPushButton*>(QStringLiteral("Btn_Save_Conf"))->click();
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_EQ(messages.lastText(), context.tr(1230));

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(network.c_str()));
  const auto root = doc.child("M-Bus_Network");
  auto water = root.child("Nodo");
  auto heat = water.next_sibling("Nodo");
  ASSERT_TRUE(heat);
  EXPECT_FALSE(heat.next_sibling("Nodo"));
  EXPECT_STREQ(water.attribute("Enable_Node").value(), "1");
  EXPECT_STREQ(heat.attribute("Enable_Node").value(), "0");
  EXPECT_STREQ(water.attribute("ID_Primary").value(), "5");
  EXPECT_STREQ(heat.attribute("ID_Secondary").value(), "12345679");
  EXPECT_STREQ(water.attribute("Cut_After").value(), "2"); // 3 telegrams, the editor's index
  struct Var {
    const char *enable, *dim, *modReg, *funField, *length;
  };
  const std::vector<std::pair<pugi::xml_node, std::vector<Var>>> expected = {
      {water, {{"1", "2", "1", "0", "0"}, {"0", "1", "3", "0", "0"}, {"1", "2", "4", "0", "0"}}},
      // energy, the more-records mark (no register), flow and return temperature
      {heat,
       {{"1", "2", "1", "0", "0"},
        // DIF 0x1F: function field 1, saved as 2; no type or size the editor shows, so it
        // starts unticked
        {"0", "255", "3", "2", "0"},
        {"1", "1", "3", "0", "0"},
        {"1", "1", "4", "0", "0"}}},
  };
  for (const auto& [node, vars] : expected) {
    auto v = node.child("Variabile");
    for (const Var& e : vars) {
      ASSERT_TRUE(v);
      EXPECT_STREQ(v.attribute("Enable").value(), e.enable);
      EXPECT_STREQ(v.attribute("Dim").value(), e.dim);
      EXPECT_STREQ(v.attribute("ModReg").value(), e.modReg);
      EXPECT_STREQ(v.attribute("Fun_Field").value(), e.funField);
      EXPECT_STREQ(v.attribute("Length").value(), e.length);
      v = v.next_sibling("Variabile");
    }
    EXPECT_FALSE(v);
  }

  // The network editor's reader sees the same: the unticked meter and record disabled, the
  // editor's dimension and function indexes, and Cut_After 2 (shown as 3, read 2 + 1 times).
  const NetworkReadResult read = readNetworkFile(network, 10);
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.network.nodes.size(), 2u);
  const TNodo& w = read.network.nodes[0];
  const TNodo& h = read.network.nodes[1];
  EXPECT_TRUE(w.Enable);
  EXPECT_FALSE(h.Enable);
  EXPECT_EQ(w.Node_ID_Primary, 5);
  EXPECT_EQ(h.Node_ID_Secondary, 12345679);
  EXPECT_EQ(w.Cut_After, 2);
  ASSERT_EQ(w.Var_List.size(), 3u);
  EXPECT_EQ((std::vector<bool>{w.Var_List[0].Enable, w.Var_List[1].Enable, w.Var_List[2].Enable}),
            (std::vector<bool>{true, false, true}));
  EXPECT_EQ(w.Var_List[0].Dimension, 2);
  EXPECT_EQ(w.Var_List[1].Dimension, 1);
  EXPECT_EQ(w.Var_List[2].Position, 3);
  ASSERT_EQ(h.Var_List.size(), 4u);
  EXPECT_EQ(h.Var_List[1].Function_Field, 2);
}

TEST_F(ScanDialogFixture, SecondaryScanAppendsOverwritesOrCancels) {
  TempDir sims;
  GatewaySimProcess sim(meterFile(sims));
  ASSERT_NE(sim.port(), 0);
  TFScanDecode dialog(context);
  dialog.setAnalyzerPort(sim.port());
  dialog.setTiming({1, 1, 1000});
  dialog.FormShow();
  scan(dialog, true);
  const QString where = dialog.findChild<QLabel*>(QStringLiteral("L_Scan_Progress"))->text();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Secondary search depth [1-8] of 8 \\(mask "
                                                "[0-9F]{8}\\) - meters found: 2 - time "))
                  .match(where)
                  .hasMatch())
      << where.toStdString();
  const auto* progress = dialog.findChild<QListWidget*>(QStringLiteral("LB_Device"));
  QStringList lines;
  for (int i = 0; i < progress->count(); ++i)
    lines << progress->item(i)->text();
  EXPECT_EQ(lines,
            QStringList({context.tr(1227), "ID = 12345678", "ID = 12345679", context.tr(1228)}));
  ASSERT_EQ(dialog.resultModel().rowCount(), 2);

  auto save = [&] { dialog.findChild<QPushButton*>(QStringLiteral("Btn_Save_Conf"))->click(); };
  auto nodes = [&] {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(network.c_str()));
    std::vector<std::string> ids;
    for (auto n : doc.child("M-Bus_Network").children("Nodo"))
      ids.push_back(std::string(n.attribute("ID_Secondary").value()) + "/" +
                    n.attribute("Node_ID_Type").value());
    return ids;
  };
  save(); // no file yet: no question
  EXPECT_EQ(nodes(), (std::vector<std::string>{"12345678/1", "12345679/1"}));
  messages.answerNext(MsgAnswer::Yes); // append
  save();
  EXPECT_TRUE(messages.shown()[1].text.startsWith(context.tr(1237)));
  EXPECT_TRUE(messages.shown()[1].text.contains(
      "Add to the File: the meters found are added after the meters already in the file."));
  EXPECT_EQ(messages.shown()[1].buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(messages.shown()[1].labels,
            QStringList({"Add to the File", "Replace the File", "Cancel"}));
  EXPECT_EQ(nodes().size(), 4u);
  messages.answerNext(MsgAnswer::Cancel);
  save();
  EXPECT_EQ(nodes().size(), 4u);
  messages.answerNext(MsgAnswer::No); // overwrite
  save();
  EXPECT_EQ(nodes().size(), 2u);
}

TEST_F(ScanDialogFixture, NoGatewayNoMetersAndABadAddressAreTold) {
  TFScanDecode dialog(context);
  dialog.setTiming({1, 1, 200});
  dialog.FormShow();
  auto* ip3 = dialog.findChild<QLineEdit*>(QStringLiteral("E_IP3"));
  ip3->setText(QString());
  dialog.Btn_Start_ScanClick();
  EXPECT_EQ(dialog.layout(), TFScanDecode::Layout::Idle);
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_TRUE(messages.lastText().contains("four numbers"));

  // Nobody answers on this port: the analyzer is not found.
  dialog.setAnalyzerPort(9);
  for (int i = 0; i < 4; ++i)
    dialog.findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))
        ->setText(QString::number(i == 0   ? 127
                                  : i == 3 ? 1
                                           : 0));
  messages.clear();
  dialog.Btn_Start_ScanClick();
  QElapsedTimer t;
  t.start();
  while (dialog.layout() == TFScanDecode::Layout::Scanning && t.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(dialog.layout(), TFScanDecode::Layout::Idle);
  ASSERT_EQ(messages.shown().size(), 1);
  EXPECT_TRUE(messages.lastText().startsWith(context.tr(1229)));

  dialog.Btn_Save_ConfClick();
  EXPECT_TRUE(messages.lastText().contains("nothing to save"));
  EXPECT_FALSE(std::filesystem::exists(network));
}

TEST_F(ScanDialogFixture, ClosingDuringAScanAbortsIt) {
  TempDir sims;
  GatewaySimProcess sim(meterFile(sims));
  ASSERT_NE(sim.port(), 0);
  auto dialog = std::make_unique<TFScanDecode>(context);
  dialog->setAnalyzerPort(sim.port());
  dialog->FormShow(); // the scan's own pauses: this scan would take minutes
  for (int i = 0; i < 4; ++i)
    dialog->findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))
        ->setText(QString::number(i == 0   ? 127
                                  : i == 3 ? 1
                                           : 0));
  dialog->show();
  dialog->Btn_Start_ScanClick();
  QElapsedTimer t;
  t.start();
  const auto* progress = dialog->findChild<QListWidget*>(QStringLiteral("LB_Device"));
  while (progress->count() < 2 && t.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_GE(progress->count(), 2);
  // Stop and Abort say how they differ; Close aborts the scan and closes.
  const QString stopTip =
      dialog->findChild<QPushButton*>(QStringLiteral("Btn_Stop_Scan"))->toolTip();
  const QString abortTip =
      dialog->findChild<QPushButton*>(QStringLiteral("Btn_Abort_Scan"))->toolTip();
  EXPECT_TRUE(stopTip.contains("after the meter")) << stopTip.toStdString();
  EXPECT_TRUE(abortTip.contains("at once")) << abortTip.toStdString();
  auto* close = dialog->findChild<QPushButton*>(QStringLiteral("Btn_Close"));
  ASSERT_TRUE(close && close->isVisible());
  close->click();
  EXPECT_FALSE(dialog->isVisible());
  t.restart();
  dialog.reset();
  EXPECT_LT(t.elapsed(), 3000);
  QApplication::processEvents(); // anything still queued for the dialog finds it gone
  EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(ScanDialogFixture, TheStepOpensTheDialogOnlyForTheMBusProducts) {
  StepRegistry registry;
  registerAllSteps(registry);
  EXPECT_NE(registry.find(Step::ScanDecode), nullptr);
  EXPECT_TRUE(hasScanDecode(10));
  EXPECT_TRUE(hasScanDecode(21));
  EXPECT_FALSE(hasScanDecode(0));
}

TEST_F(ScanDialogFixture, CommandLineScanSavesTheNetworkAsTheDialogDoes) {
  TempDir sims;
  GatewaySimProcess sim(meterFile(sims));
  ASSERT_NE(sim.port(), 0);
  const std::string home = this->home.path().string();
  const std::string port = std::to_string(sim.port());
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--variant", "21",        "--home", home, "mbus",    "scan",
                                     "--ip",      "127.0.0.1", "--port", port, "--pause", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return tess::test::runCli(args);
  };
  auto r = run({"--save", "Nope"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no configuration named 'Nope'"), std::string::npos) << r.err;
  r = run({"--append"});
  EXPECT_EQ(r.exitCode, 2);

  r = run({"--save", "P", "--cut-after", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Progress goes to stderr: the first address at once, then at most one line a second.
  EXPECT_EQ(r.err.rfind("Address 0 of 250 - meters found: 0 - time 0:00\n", 0), 0u) << r.err;
  EXPECT_EQ(r.out.find(" of 250 - meters found"), std::string::npos);
  EXPECT_NE(r.out.find("Saved 2 meters to"), std::string::npos) << r.out;
  r = run({"--save", "P", "--append", "--secondary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(network.c_str()));
  std::vector<std::string> nodes;
  for (auto n : doc.child("M-Bus_Network").children("Nodo"))
    nodes.push_back(std::string(n.attribute("ID_Primary").value()) + "/" +
                    n.attribute("Node_ID_Type").value() + "/" + n.attribute("Cut_After").value() +
                    "/" + n.attribute("Enable_Node").value());
  EXPECT_EQ(nodes, (std::vector<std::string>{"5/0/0/1", "17/0/0/1", "5/1/2/1", "17/1/2/1"}));
}

} // namespace
} // namespace tess::mbus
