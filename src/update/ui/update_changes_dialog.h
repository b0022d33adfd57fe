#pragma once
// TFUpdateChanges: before the update dialog sends banks, the changes since the last update of the
// configuration, grouped by source, for the engineer to confirm (Enter) or cancel (Escape).

#include <QDialog>

#include "update/update_preview.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tess {

class AppContext;

class TFUpdateChanges : public QDialog {
  Q_OBJECT
public:
  // device: where this update goes.
  TFUpdateChanges(AppContext& context, const UpdatePreview& preview, const std::string& device,
                  QWidget* parent = nullptr);

private:
  QLabel* m_heading;
  QTreeWidget* m_list;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};

} // namespace tess
