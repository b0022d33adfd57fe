// report NAME --pdf FILE | --html FILE: the commissioning report of a configuration.

#ifndef TESS_CLI_CORE_ONLY
#include <QGuiApplication>

#include "report/io/report_pdf.h"
#endif
#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "cli/cli_registry.h"
#include "report/report.h"
#include "shell/configuration.h"
#include "shell/file_util.h"

namespace tess::cli {
namespace {

// The day is the UTC day, since system_clock counts from the Unix epoch in UTC; close to midnight
// it can differ from the local date.
ReportOptions today() {
  const std::chrono::year_month_day d{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  ReportOptions o;
  o.year = static_cast<int>(d.year());
  // The chrono month and day convert explicitly to unsigned only, hence the second cast to int.
  o.month = static_cast<int>(static_cast<unsigned>(d.month()));
  o.day = static_cast<int>(static_cast<unsigned>(d.day()));
  return o;
}

#ifndef TESS_CLI_CORE_ONLY
// Laying out a PDF needs fonts, so a GUI application; without a display, the offscreen one.
std::unique_ptr<QGuiApplication> guiApplication() {
  // Null means an application already exists and nothing has to be kept alive.
  if (QGuiApplication::instance()) return nullptr;
#ifndef _WIN32
  // Offscreen is chosen only when all three variables are empty, so a platform set by the user
  // stays in force.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  // Qt keeps references to argc and argv for the life of the application, so they must outlast
  // this function.
  static int argc = 1;
  static char name[] = "tesselator-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}
#endif

// Both writers report failure through error, which is tested once after the branch; the path is
// printed only on success.
int runReport(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  bool ok = true;
  std::string pdf, html;
  const bool hasPdf = takeOption(args, "--pdf", pdf, ok);
  const bool hasHtml = ok && takeOption(args, "--html", html, ok);
  // Equal flags mean both formats or neither were given; exactly one is required.
  if (!ok || args.size() != 1 || hasPdf == hasHtml) {
    c.err << "usage: report NAME --pdf FILE | --html FILE\n";
    return kUsage;
  }
  ActiveConfiguration active;
  if (!openConfiguration(c, args[0], active)) return kRefused;
  const Configuration config = loadConfiguration(c.variant, active.path);
  const ReportOptions o = today();
  std::string error;
  if (hasHtml) {
    writeFileAtomic(utf8Path(html), reportHtml(config, c.lang, o), &error);
  } else {
#ifdef TESS_CLI_CORE_ONLY
    c.err << "report --pdf is not in this build (it has no Qt); use --html\n";
    return kUsage;
#else
    // Must stay in scope until writeReportPdf returns, as the layout needs a living application.
    const auto app = guiApplication();
    error = writeReportPdf(config, c.lang, {o.year, o.month, o.day}, utf8Path(pdf));
#endif
  }
  if (!error.empty()) {
    c.err << error << "\n";
    return kRefused;
  }
  c.out << (hasHtml ? html : pdf) << "\n";
  return kDone;
}

const CliRegistrar kReport({"report",
                            "report NAME --pdf FILE | --html FILE   the commissioning report",
                            runReport});

} // namespace
} // namespace tess::cli
