#pragma once
// TFNewIDNode: the address of a pasted node, refused when another node of the same address type
// already uses it.

#include <QDialog>

#include "mbus/mbus_network.h"

class QLineEdit;
class QRadioButton;
class QPushButton;
class QLabel;

namespace tess {

class AppContext;

class TFNewIDNode : public QDialog {
  Q_OBJECT
public:
  TFNewIDNode(AppContext& context, const mbus::MBusNetwork& network, QWidget* parent = nullptr);

  // Preset from the copied node.
  void preset(int idType, long long primary, long long secondary);
  int idType() const;
  long long primary() const;
  long long secondary() const;
  bool okClick();

private:
  AppContext& m_context;
  const mbus::MBusNetwork& m_network;
  QLabel* m_select;
  QRadioButton* m_primaryType;
  QRadioButton* m_secondaryType;
  QLineEdit* m_primary;
  QLineEdit* m_secondary;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};

} // namespace tess
