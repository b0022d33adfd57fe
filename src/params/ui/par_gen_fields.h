#pragma once
// The Set Communication dialog's group boxes and fields, built from the row table and the
// parameter descriptors of one variant, and the values they show.

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "params/par_gen_rows.h"
#include "params/par_gen_values.h"
#include "shell/language.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class QWidget;

namespace tess {

// The widgets of one row: its head (label, check box or the working-mode box) and its fields.
struct RowWidgets {
  const RowSpec* spec = nullptr;
  QWidget* head = nullptr;
  std::vector<QWidget*> fields; // in key order, the head's own key excluded
};

struct GroupWidgets {
  const GroupSpec* spec = nullptr;
  QGroupBox* box = nullptr;
  QToolButton* collapse = nullptr;
  QToolButton* expand = nullptr;
  std::vector<RowWidgets> rows;
};

class ParGenFields : public QObject {
  Q_OBJECT
public:
  ParGenFields(Variant variant, QWidget* form);

  Variant variant() const { return m_variant; }
  std::vector<GroupWidgets>& groups() { return m_groups; }
  // The widget that edits a key (for the working mode: the Single Slave radio button).
  QWidget* widget(const std::string& key) const;
  QLineEdit* edit(const std::string& key) const;
  QCheckBox* checkBox(const std::string& key) const;

  // Shows the values in the fields; emits nothing.
  void setValues(const ParGenValues& values);
  // The values the fields hold, over a base holding the keys the variant does not show.
  ParGenValues values(const ParGenValues& base) const;
  void setText(const std::string& key, const QString& text);

  // Set_Lang for the captions, list items and button hints.
  void setLang(const LanguageTable& lang);

signals:
  // The user changed a field (On_Change / On_Click).
  void changed(const std::string& key);

private:
  void buildGroup(const GroupSpec& group, QWidget* form);
  QWidget* buildField(const std::string& key, QWidget* parent);
  QWidget* buildWorkingMode(const RowSpec& row, QWidget* parent);
  void connectField(const std::string& key, QWidget* w);

  Variant m_variant;
  std::vector<GroupWidgets> m_groups;
  std::map<std::string, QWidget*> m_widgets;
  bool m_loading = false;
};

} // namespace tess
