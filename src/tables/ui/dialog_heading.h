#pragma once
// The heading the table dialogs share: the product's code and description in bold, side by side.

class QLabel;
class QVBoxLayout;
class QWidget;

namespace tess {

struct DialogHeading {
  QLabel* code = nullptr; // L_SW_Code
  QLabel* desc = nullptr; // L_SW_Desc
};

// Adds the heading row to the layout; the labels are children of the dialog.
DialogHeading addDialogHeading(QWidget* dialog, QVBoxLayout* layout);

} // namespace tess
