/*
 * Keeps the single-slave radio button and the automatic byte count from being on together.
 * Whichever the user clicks second is refused with a message and put back, so the earlier choice
 * stands. load must run at each showing, because it stores the network file that the count is read
 * from and sets the output field to match the check box.
 */
#include "params/ui/mbus_working_mode.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "params/par_gen_counts.h"
#include "shell/ui/message_service.h"

namespace tess {
namespace {
constexpr const char* kAutoCalc = "PROFINET_AUTO_CALC_BYTE";
constexpr const char* kWorkingMode = "Working_mode";
constexpr const char* kNbOut = "PROFINET_NB_OUT";
} // namespace

// The form owns this object as its QObject parent; fields and messages are held by reference and
// must outlive it.
MBusWorkingMode::MBusWorkingMode(ParGenFields& fields, MessageService& messages, QWidget* form,
                                 std::function<QString(int)> text)
    : QObject(form), m_fields(fields), m_messages(messages), m_form(form), m_text(std::move(text)) {
  // clicked comes from the user and not from setChecked, so undoing a choice in one handler does
  // not start the other.
  if (QCheckBox* autoCalc = m_fields.checkBox(kAutoCalc))
    connect(autoCalc, &QCheckBox::clicked, this, &MBusWorkingMode::autoCalculationClicked);
  if (auto* single = qobject_cast<QRadioButton*>(m_fields.widget(kWorkingMode)))
    connect(single, &QRadioButton::clicked, this, &MBusWorkingMode::singleSlaveSelected);
}

void MBusWorkingMode::load(const std::filesystem::path& mbusFile) {
  m_mbusFile = mbusFile;
  QCheckBox* autoCalc = m_fields.checkBox(kAutoCalc);
  QLineEdit* nbOut = m_fields.edit(kNbOut);
  if (!autoCalc || !nbOut) return;
  nbOut->setReadOnly(autoCalc->isChecked());
  // With the automatic count on, the field shows the count of the network as it is now.
  if (autoCalc->isChecked()) {
    // Keeps the field's signals quiet, so filling it during loading does not look like an edit.
    const QSignalBlocker quiet(nbOut);
    showByteCount();
  }
}

void MBusWorkingMode::showByteCount() {
  m_fields.setText(kNbOut, QString::number(mbusBytesUsed(m_mbusFile)));
}

void MBusWorkingMode::autoCalculationClicked(bool checked) {
  QCheckBox* autoCalc = m_fields.checkBox(kAutoCalc);
  QLineEdit* nbOut = m_fields.edit(kNbOut);
  auto* single = qobject_cast<QRadioButton*>(m_fields.widget(kWorkingMode));
  // Returns before the field is touched, so it stays editable with its number.
  if (checked && single && single->isChecked()) {
    m_messages.error(m_form, m_text(859));
    autoCalc->setChecked(false);
    return;
  }
  nbOut->setReadOnly(checked);
  // Switching the count off leaves the last number in the field as a starting point for typing.
  if (checked) showByteCount();
}

void MBusWorkingMode::singleSlaveSelected(bool checked) {
  QCheckBox* autoCalc = m_fields.checkBox(kAutoCalc);
  if (!checked || !autoCalc || !autoCalc->isChecked()) return;
  m_messages.error(m_form, m_text(858));
  auto* single = qobject_cast<QRadioButton*>(m_fields.widget(kWorkingMode));
  // Looks for the other button by object name under the same parent; checking it clears the
  // single-slave button, as radio buttons exclude each other.
  if (auto* normal =
          single->parentWidget()->findChild<QRadioButton*>(QStringLiteral("RB_WM_Normal_Mbus")))
    normal->setChecked(true);
}

} // namespace tess
