#pragma once
// What the table dialogs share around their grids: the heading (the product's code and
// description in bold, side by side) and the OK / Cancel row.

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tess {

struct DialogHeading {
  QLabel* code = nullptr; // L_SW_Code
  QLabel* desc = nullptr; // L_SW_Desc
};

// Adds the heading row to the layout; the labels are children of the dialog.
DialogHeading addDialogHeading(QWidget* dialog, QVBoxLayout* layout);

struct DialogButtons {
  QPushButton* ok = nullptr;     // Btn_OK
  QPushButton* cancel = nullptr; // Btn_Cancel
};

// Adds OK and Cancel at the right end of a row. Neither is a default button: Enter stays with
// the grid's editor.
DialogButtons addOkCancelRow(QWidget* dialog, QVBoxLayout* layout);

} // namespace tess
