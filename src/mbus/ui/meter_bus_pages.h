#pragma once
// The two pages of the network editor: a node's fields and a variable's fields, shown and hidden
// by node kind and map type.

#include <QWidget>

#include "mbus/mbus_edit.h"
#include "mbus/mbus_network.h"
#include "shell/language.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace tess {

class NodePage : public QWidget {
  Q_OBJECT
public:
  explicit NodePage(QWidget* parent);
  void setLang(const LanguageTable& lang);
  // Shows a node (or the new-node defaults).
  void display(const mbus::TNodo& node);
  // The fields of a new node; its primary address is `primary` (the next free one).
  void showDefaults(long long primary = 1);
  // The page's fields over a node (variables and SNMP settings kept).
  void apply(mbus::TNodo& node) const;
  mbus::NodeAddressInput address() const;
  QPushButton* addButton() const { return m_add; }

private:
  void followIdType();

  QCheckBox* m_enable;
  QLineEdit* m_desc;
  QRadioButton* m_primaryType;
  QRadioButton* m_secondaryType;
  QLineEdit* m_primary;
  QLineEdit* m_secondary;
  QCheckBox* m_nodeState;
  QCheckBox* m_identNum;
  QLabel* m_swapLabel;
  QComboBox* m_swap;
  QCheckBox* m_bcd;
  QCheckBox* m_sendNke;
  QCheckBox* m_resetApp;
  QLabel* m_listLabel;
  QComboBox* m_listType;
  QLabel* m_cutLabel;
  QComboBox* m_cutAfter;
  QLabel* m_framesLabel;
  QPushButton* m_add;
};

class VariablePage : public QWidget {
  Q_OBJECT
public:
  VariablePage(Variant variant, QWidget* parent);
  void setLang(const LanguageTable& lang);
  void display(const mbus::TVariabile& var);
  void showDefaults();
  void apply(mbus::TVariabile& var) const;
  mbus::VariableInput input() const;
  // Which fields a node of this kind and the map type show.
  void setKind(int listType, int mapType);
  QPushButton* addButton() const { return m_add; }

private:
  void followType();

  Variant m_variant;
  int m_listType = 0;
  int m_mapType = 1;
  QCheckBox* m_enable;
  QLineEdit* m_desc;
  QLabel* m_typeLabel;
  QComboBox* m_type;
  QLabel* m_asciiLabel;
  QLineEdit* m_ascii;
  QLabel* m_functionLabel;
  QComboBox* m_function;
  QLabel* m_dimLabel;
  QComboBox* m_dim;
  QLabel* m_lengthLabel;
  QLineEdit* m_length;
  QLabel* m_unitLabel;
  QComboBox* m_unit;
  QCheckBox* m_scale;
  QLabel* m_storageLabel;
  QLineEdit* m_storage;
  QLabel* m_tariffLabel;
  QLineEdit* m_tariff;
  QLabel* m_vifeLabel;
  QComboBox* m_vife;
  QCheckBox* m_bcd;
  QCheckBox* m_swap;
  QCheckBox* m_timePoint;
  QLabel* m_positionLabel;
  QLineEdit* m_position;
  QCheckBox* m_forceInt;
  QLabel* m_postLabel;
  QComboBox* m_post;
  QCheckBox* m_convFloat;
  QPushButton* m_add;
};

} // namespace tess
