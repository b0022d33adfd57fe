#include "report/io/report_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include "datamap/data_map.h"
#include "datamap/io/map_painter.h"
#include "report/messages.h"
#include "shell/file_util.h"

namespace tess {
namespace {

ReportOptions options(const ReportDate& d) {
  ReportOptions o;
  o.year = d.year;
  o.month = d.month;
  o.day = d.day;
  return o;
}

} // namespace

ReportDate todayForReport() {
  const QDate today = QDate::currentDate();
  return {today.year(), today.month(), today.day()};
}

std::string writeReportHtml(const Configuration& config, const LanguageTable& lang,
                            const ReportDate& date, const std::filesystem::path& file) {
  std::string error;
  if (!writeFileAtomic(file, reportHtml(config, lang, options(date)), &error)) return error;
  return {};
}

std::string writeReportPdf(const Configuration& config, const LanguageTable& lang,
                           const ReportDate& date, const std::filesystem::path& file) {
  // The pictures go in as document resources: the layout engine draws no SVG.
  ReportOptions o = options(date);
  o.inputPicture = "map-input.png";
  o.outputPicture = "map-output.png";
  QTextDocument doc;
  const DataMap map = buildDataMap(config);
  if (map.error.empty() && map.mapped) {
    doc.addResource(QTextDocument::ImageResource, QUrl(QString::fromStdString(o.inputPicture)),
                    mapPicture(map.input));
    doc.addResource(QTextDocument::ImageResource, QUrl(QString::fromStdString(o.outputPicture)),
                    mapPicture(map.output));
  }
  std::string html = reportHtml(config, lang, o);
  // The pictures are drawn at twice their size for print; show them at their own.
  const MapGeometry g;
  for (const std::string& name : {o.inputPicture, o.outputPicture}) {
    const std::string from = "src=\"" + name + "\"";
    const std::size_t at = html.find(from);
    if (at != std::string::npos)
      html.insert(at + from.size(), " width=\"" + std::to_string(g.width()) + "\"");
  }
  doc.setHtml(QString::fromStdString(html));

  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(QString::fromStdString("Commissioning report: " + config.name));
    writer.setCreator(QStringLiteral("Tesselator"));
    writer.setResolution(300);
    // Fonts are measured on the writer, or 300 dpi pages would print them tiny.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    doc.print(&writer);
  }
  if (bytes.isEmpty()) return msg::kPdfNotLaidOut;
  std::string error;
  if (!writeFileAtomic(file,
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       &error))
    return error;
  return {};
}

} // namespace tess
