#pragma once
// TFNew_Project: asks for the name of a new configuration and creates its folder.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tess {

class AppContext;
class DialogHeader;

class NewProjectDialog : public QDialog {
  Q_OBJECT
public:
  NewProjectDialog(AppContext& context, QWidget* parent = nullptr);
  void setLang();
  QLineEdit* nameEdit() const { return m_name; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void okClicked();

  AppContext& m_context;
  DialogHeader* m_header;
  QLabel* m_title;
  QLabel* m_label;
  QLineEdit* m_name;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};

} // namespace tess
