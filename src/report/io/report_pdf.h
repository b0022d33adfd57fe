#pragma once
// The commissioning report written as PDF (Qt's own PDF writer) or as one self-contained HTML
// file. Needs a QGuiApplication for the fonts.

#include <filesystem>
#include <string>

#include "report/report.h"

namespace tess {

struct ReportDate {
  int year = 2000, month = 1, day = 1;
};
ReportDate todayForReport();

// Both return the error (empty when written). Files are written whole and atomically.
std::string writeReportPdf(const Configuration& config, const LanguageTable& lang,
                           const ReportDate& date, const std::filesystem::path& file);
std::string writeReportHtml(const Configuration& config, const LanguageTable& lang,
                            const ReportDate& date, const std::filesystem::path& file);

} // namespace tess
