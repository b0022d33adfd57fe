#pragma once
// TFData_Map: the "Data Map" view of the active configuration: both arrays as byte cells, the
// colours of the source tables, and the overlaps and bytes beyond the arrays as a list. A cell or
// list entry opens its table's dialog at the source's row.

#include <QDialog>
#include <functional>

#include "datamap/data_map.h"

class QLabel;
class QListWidget;
class QTabWidget;

namespace tess {

class AppContext;
class DataMapView;

class DataMapDialog : public QDialog {
  Q_OBJECT
public:
  explicit DataMapDialog(AppContext& context, QWidget* parent = nullptr);

  // Reads the configuration again and redraws (after a table dialog was closed).
  void reload();
  const DataMap& map() const { return m_map; }
  DataMapView* view(MapDirection d) const { return d == MapDirection::Input ? m_input : m_output; }
  QListWidget* warnings() const { return m_warnings; }
  // What opening a source does; the table dialog at its row unless replaced (tests).
  void setSourceOpener(std::function<void(const MapSource&)> opener) {
    m_opener = std::move(opener);
  }
  void openCell(MapDirection d, long long byte);

private:
  void openSource(const MapSource& source);
  void showCurrent(MapDirection d, long long byte);

  AppContext& m_context;
  DataMap m_map;
  QTabWidget* m_pages = nullptr;
  DataMapView* m_input = nullptr;
  DataMapView* m_output = nullptr;
  QLabel* m_legend = nullptr;
  QLabel* m_cell = nullptr;
  QListWidget* m_warnings = nullptr;
  std::function<void(const MapSource&)> m_opener;
};

// Opens the table dialog of a source with the keyboard on its row (modal).
void openSourceDialog(AppContext& context, QWidget* parent, const MapSource& source);
// The main window's "Data Map" and "Report" buttons, in the free column at the right.
void addDataMapButtons(QWidget& mainWindow, AppContext& context);
// "Report": asks for a PDF or HTML file and writes the commissioning report into it.
void saveReport(AppContext& context, QWidget* parent);

} // namespace tess
