#pragma once
// TFParGen, "Set Communication": the gateway's own communication parameters in ParGen.xml.

#include <QDialog>

#include "params/par_gen_check.h"
#include "params/par_gen_values.h"
#include "params/ui/par_gen_group_layout.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace tess {

class AppContext;
class MBusWorkingMode;
class ParGenFields;

class TFParGen : public QDialog {
  Q_OBJECT
public:
  // FormCreate: builds the variant's groups, lays them out and applies the language.
  TFParGen(AppContext& context, QWidget* parent = nullptr);
  ~TFParGen() override;

  // FormShow: counts the polls, loads ParGen.xml or the defaults, clears Is_Change, lays out.
  void formShow();
  bool isChange() const { return m_isChange; }
  // The values the fields hold now.
  ParGenValues currentValues() const;
  const ParGenCounts& counts() const { return m_counts; }
  ParGenFields& fields() { return *m_fields; }
  ParGenGroupLayout& groupLayout() { return *m_layout; }

  void btnOkClick();
  void btnCancelClick();
  void setLang();
  // Move_GroupBoxs with the current values, then the buttons and the window size.
  void moveGroupBoxs();

protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the window's close button ask like Cancel.
  void reject() override;

private:
  void onChanged(const std::string& key);
  void collapseGroup(const std::string& group, bool collapse);

  AppContext& m_context;
  QScrollArea* m_scroll;
  QWidget* m_page; // the labels and groups; scrolls when the form is taller than the screen
  ParGenFields* m_fields;
  std::unique_ptr<ParGenGroupLayout> m_layout;
  MBusWorkingMode* m_mbus = nullptr;
  QLabel* m_swCode;
  QLabel* m_swDesc;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  ParGenValues m_loaded; // the loaded values, keys the dialog does not show included
  ParGenCounts m_counts;
  bool m_isChange = false;
};

} // namespace tess
