#pragma once
// TFNew_Project: asks for the name of a new configuration and creates its folder.

#include <QDialog>

#include <functional>
#include <string>

#include "shell/config_store.h"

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
  // What OK does with the name: creates the folder (and more) and returns the message to show,
  // empty when done. Without one, OK creates an empty configuration.
  using Creator = std::function<std::string(const std::string& name, ActiveConfiguration*)>;
  void setCreator(Creator creator) { m_creator = std::move(creator); }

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
  Creator m_creator;
};

} // namespace tess
