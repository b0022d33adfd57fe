#pragma once
// TFOpenConf: lists the configurations under PROJECTS and returns the chosen name.

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace tess {

class AppContext;
class DialogHeader;

class OpenConfDialog : public QDialog {
  Q_OBJECT
public:
  OpenConfDialog(AppContext& context, QWidget* parent = nullptr);
  void setLang();
  // Name_Conf: the chosen name; kept from the previous showing when the list is empty.
  QString chosenName() const { return m_nameConf; }
  QListWidget* list() const { return m_list; }
  QPushButton* recoverButton() const { return m_recover; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void loadExistingConfiguration();
  // A configuration read back from a folder of bank files, named as a new one.
  void recoverFromBanks();

  AppContext& m_context;
  DialogHeader* m_header;
  QLabel* m_title;
  QLabel* m_label;
  QListWidget* m_list;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QPushButton* m_recover;
  QString m_nameConf;
};

} // namespace tess
