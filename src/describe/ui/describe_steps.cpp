/*
 * Generates device description files from the active configuration and saves them where the
 * engineer chooses. registerDescribeSteps binds one handler to each step; the PROFINET handler
 * first runs a name dialog, the others go straight to their generate function. From there control
 * takes one path: choose a target, confirm an overwrite through mayWrite, generate the bytes, and
 * hand them to writeResult, which reports the outcome. The bytes are generated only after the
 * engineer has agreed to the target, so a cancel costs nothing and leaves the disk untouched.
 */
#include "describe/ui/describe_steps.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "describe/eds.h"
#include "describe/gsd.h"
#include "describe/gsdml.h"
#include "describe/messages.h"
#include "describe/mib.h"
#include "describe/ui/profinet_file_name_dialog.h"
#include "shell/file_util.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/file_dialog_service.h"
#include "shell/ui/message_service.h"
#include "shell/ui/step_registry.h"

namespace tess {
namespace {

// File dialog filters; the language table has no entries for them.
const char* const kGsdmlFilter = "PROFINET XML (%1)"; // the composed file name
const char* const kGsdFilter = "Generic Station Description (*.gsd)";
const char* const kEdsFilter = "Electronic Data Sheet (*.eds)";
const char* const kMibFilter = "Management Information Base (*.mib)";

// Going through UTF-16 keeps non-ASCII folder names intact on Windows, where a narrow string would
// be read in the local code page.
std::filesystem::path toPath(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

QString configFolder(const AppContext& c) {
  return QString::fromStdU16String(c.active().path.u16string());
}

// Asks before replacing an existing file; true when the file may be written.
bool mayWrite(AppContext& c, QWidget* parent, const QString& path, int questionEntry) {
  // A new file needs no question. questionEntry is the language table entry of the question, so
  // callers can word it for their file type.
  if (!QFileInfo::exists(path)) return true;
  return c.messages().ask(parent, c.tr(questionEntry), MsgIcon::Question);
}

bool writeResult(AppContext& c, QWidget* parent, const QString& path,
                 const DescribeResult& result) {
  // A generator failure ends here, before the disk is touched, so an existing file keeps its old
  // content.
  if (!result.ok()) {
    c.messages().error(parent, QString::fromStdString(result.error));
    return false;
  }
  std::string error;
  if (!writeFileAtomic(toPath(path), result.bytes, &error)) {
    c.messages().error(
        parent, QString::fromUtf8(msg::kFileNotWrittenBecause).arg(QString::fromStdString(error)));
    return false;
  }
  // The engineer needs the file next in another tool: say where it is.
  c.messages().information(parent,
                           QString::fromUtf8(msg::kFileWritten)
                               .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
  return true;
}

} // namespace

void ProfinetXmlStep::run(AppContext& c, QWidget* mainWindow) {
  // The product without a generator is explained here because generateProfinetXml returns false
  // for it without a message.
  if (!hasGsdmlGenerator(c.variant())) {
    c.messages().information(mainWindow,
                             QString::fromUtf8(msg::kNoGsdmlForProduct).arg(c.softwareCode()));
    return;
  }
  TFProfinetFileName dialog(c, m_fixedPart2, mainWindow);
  dialog.setUserPart(m_userPart);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Read back after a cancel too, so the text typed last time reappears when the step is run
  // again.
  m_userPart = dialog.userPart();
  if (ok) generateProfinetXml(c, mainWindow, dialog.fileName());
}

bool generateProfinetXml(AppContext& c, QWidget* parent, const QString& fileName) {
  if (!hasGsdmlGenerator(c.variant())) return false;
  // The composed name serves twice: as the proposed file and as the filter pattern, so "a.xml"
  // gives the filter "PROFINET XML (a.xml)".
  const QString chosen =
      c.fileDialogs().saveFileName(parent, c.tr(21), QDir(configFolder(c)).filePath(fileName),
                                   QString::fromLatin1(kGsdmlFilter).arg(fileName), QString());
  if (chosen.isEmpty()) return false;
  // Only the folder is taken from the dialog; the name is the composed one.
  const QString path = QDir(QFileInfo(chosen).absolutePath()).filePath(fileName);
  // The question must be about the rebuilt path: choosing "D:/out/other.xml" for the composed name
  // "a.xml" writes "D:/out/a.xml", a file the save dialog was not asked about.
  if (!mayWrite(c, parent, path, 196)) return false;
  return writeResult(c, parent, path, generateGsdml(c.variant(), c.active().path));
}

bool generateProfibusGsd(AppContext& c, QWidget* parent) {
  if (!hasGsdGenerator(c.variant())) return false;
  // A non-empty text is the reason to stop. It is checked before the save dialog so that nobody
  // picks a target in vain.
  if (const std::string stop = gsdPrecondition(c.active().path, c.lang()); !stop.empty()) {
    c.messages().error(parent, QString::fromStdString(stop));
    return false;
  }
  const QString chosen = c.fileDialogs().saveFileName(parent, c.tr(37), configFolder(c),
                                                      QString::fromLatin1(kGsdFilter), QString());
  if (chosen.isEmpty()) return false;
  // The final name is derived from the chosen one, so this has to come before the overwrite
  // question.
  const QString path = QString::fromStdString(gsdFileName(chosen.toStdString()));
  if (!mayWrite(c, parent, path, 335)) return false;
  return writeResult(c, parent, path, generateGsd(c.variant(), c.active().path, c.lang()));
}

bool generateCanopenEds(AppContext& c, QWidget* parent, const std::function<LocalDateTime()>& now) {
  const QString path = c.fileDialogs().saveFileName(
      parent, c.tr(899), configFolder(c), QString::fromLatin1(kEdsFilter), QStringLiteral("eds"));
  if (path.isEmpty()) return false;
  if (!mayWrite(c, parent, path, 335)) return false;
  // now() is called only after both dialogs are done, so the time passed on is that of generation,
  // not that of opening the step.
  return writeResult(c, parent, path, generateEds(c.variant(), c.active().path, now()));
}

bool generateSnmpMib(AppContext& c, QWidget* parent) {
  const QString path = c.fileDialogs().saveFileName(
      parent, c.tr(962), configFolder(c), QString::fromLatin1(kMibFilter), QStringLiteral("mib"));
  if (path.isEmpty()) return false;
  if (!mayWrite(c, parent, path, 1103)) return false;
  return writeResult(c, parent, path, generateMib(c.variant(), c.active().path, c.lang()));
}

void registerDescribeSteps(StepRegistry& registry) {
  // The date part of the GSDML name is fixed when the program starts.
  const QDate today = QDate::currentDate();
  // Shared ownership lets copies of the handler use one step object, and with it one remembered
  // user part.
  auto profinet = std::make_shared<ProfinetXmlStep>(
      QString::fromStdString(gsdmlFixedPart2(today.year(), today.month(), today.day())));
  registry.add(Step::ProfinetXml, [profinet](AppContext& c, QWidget* w) { profinet->run(c, w); });
  registry.add(Step::ProfibusGsd, [](AppContext& c, QWidget* w) { generateProfibusGsd(c, w); });
  // No clock is passed, so the default localNow supplies the time.
  registry.add(Step::CanopenEds, [](AppContext& c, QWidget* w) { generateCanopenEds(c, w); });
  registry.add(Step::SnmpMib, [](AppContext& c, QWidget* w) { generateSnmpMib(c, w); });
}

} // namespace tess
