// The configurator: one build serves one product variant.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

#include "shell/config_store.h"
#include "shell/ui/file_dialog_service.h"
#include "shell/ui/keyboard_habits.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_service.h"

#ifndef TESS_PRODUCT_VARIANT
#define TESS_PRODUCT_VARIANT 0
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tesselator"));
  tess::installKeyboardHabits(app);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Gateway configurator"));
  parser.addHelpOption();
  QCommandLineOption homeOption(QStringLiteral("home"),
                                QStringLiteral("Folder holding MASTER, PROJECTS, LANGUAGE and "
                                               "Tesselator.xml (default: beside the executable)."),
                                QStringLiteral("dir"));
  QCommandLineOption quitOption(QStringLiteral("quit-after-show"),
                                QStringLiteral("Quit as soon as the main window is shown."));
  parser.addOption(homeOption);
  parser.addOption(quitOption);
  parser.process(app);

  std::optional<std::filesystem::path> explicitHome;
  if (parser.isSet(homeOption))
    explicitHome = QDir(parser.value(homeOption)).absolutePath().toStdString();
  // An installed program's folder is usually not writable: the user's data folder stands in.
  const tess::HomePaths home = tess::chooseHome(
      explicitHome, QCoreApplication::applicationDirPath().toStdString(),
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
  tess::WidgetMessageService messages;
  tess::WidgetFileDialogService fileDialogs;
  tess::MainWindow window(TESS_PRODUCT_VARIANT, home, messages, fileDialogs);
  window.show();
  if (parser.isSet(quitOption)) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return app.exec();
}
