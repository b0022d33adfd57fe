#include "params/ui/par_gen_group_layout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "params/ui/snmp_version_part.h"

namespace tess {
namespace {

constexpr int kLabelX = 16;
constexpr int kFieldX = 147;
constexpr int kOctetX = 110;
constexpr int kOctetStep = 43;
constexpr int kRowPitch = 34;
constexpr int kFirstRowY = 22;
constexpr int kFieldHeight = 21;
constexpr int kGroupWidth = ParGenGroupLayout::kFormWidth - 16;

// A label takes two lines when its caption needs them; a check box keeps one.
void placeHead(QWidget* head, int y, int fieldX = kFieldX) {
  if (qobject_cast<QLabel*>(head))
    head->setGeometry(kLabelX, y - 6, fieldX - kLabelX - 2, 32);
  else
    head->setGeometry(kLabelX, y, fieldX - kLabelX - 2, kFieldHeight);
}

// True for a check box whose caption does not fit beside its field.
bool checkCaptionTooWide(QWidget* head) {
  const auto* box = qobject_cast<QCheckBox*>(head);
  if (!box) return false;
  const int indicator = 22; // the box and its spacing
  return box->fontMetrics().horizontalAdvance(box->text()) + indicator > kFieldX - kLabelX - 2;
}

void setRowVisible(RowWidgets& row, bool visible) {
  row.head->setVisible(visible);
  for (QWidget* f : row.fields)
    f->setVisible(visible);
}

} // namespace

ParGenGroupLayout::ParGenGroupLayout(ParGenFields& fields) : m_fields(fields) {
  for (const GroupWidgets& g : fields.groups())
    m_expanded[g.spec->objectName] = true;
}

bool ParGenGroupLayout::isExpanded(const std::string& group) const {
  const auto it = m_expanded.find(group);
  return it == m_expanded.end() || it->second;
}

void ParGenGroupLayout::setExpanded(const std::string& group, bool expanded) {
  m_expanded[group] = expanded;
}

int ParGenGroupLayout::positionRows(GroupWidgets& group, const ParGenValues& values,
                                    bool expanded) {
  const Variant variant = m_fields.variant();
  int y = kFirstRowY;
  int bottom = kFirstRowY;
  for (RowWidgets& row : group.rows) {
    // A collapsed group shows its caption line only.
    const bool visible = expanded && rowVisible(*row.spec, variant, values);
    setRowVisible(row, visible);
    if (!visible) continue;
    switch (row.spec->kind) {
    case RowKind::Octets:
      placeHead(row.head, y, kOctetX);
      for (size_t i = 0; i < row.fields.size(); ++i)
        row.fields[i]->setGeometry(kOctetX + kOctetStep * static_cast<int>(i), y, 38, kFieldHeight);
      bottom = y + kFieldHeight;
      y += kRowPitch;
      break;
    case RowKind::WorkingMode:
      row.head->setGeometry(kLabelX, y, kGroupWidth - 2 * kLabelX, 52);
      bottom = y + 52;
      y = bottom + (kRowPitch - kFieldHeight);
      break;
    case RowKind::TwoLines:
      // The long two-line caption spans the group; its field sits below it.
      row.head->setGeometry(kLabelX, y - 4, kGroupWidth - 2 * kLabelX, 32);
      row.fields.front()->setGeometry(kFieldX, y + 30, 130, kFieldHeight);
      bottom = y + 30 + kFieldHeight;
      y += 30 + kRowPitch;
      break;
    case RowKind::Field:
      if (row.fields.empty()) {
        row.head->setGeometry(kLabelX, y, kGroupWidth - 2 * kLabelX, kFieldHeight);
      } else if (checkCaptionTooWide(row.head)) {
        // A check box cannot wrap its caption: a long one takes the line, its field goes below.
        row.head->setGeometry(kLabelX, y, kGroupWidth - 2 * kLabelX, kFieldHeight);
        row.fields.front()->setGeometry(kFieldX, y + 26, 130, kFieldHeight);
        bottom = y + 26 + kFieldHeight;
        y += 26 + kRowPitch;
        break;
      } else {
        placeHead(row.head, y);
        row.fields.front()->setGeometry(kFieldX, y, 130, kFieldHeight);
        if (row.spec->keys.front() == std::string("SNMP_VER3_PRIVACY"))
          layoutPrivacyRow(row, variant, values, kFieldX, y);
      }
      bottom = y + kFieldHeight;
      y += kRowPitch;
      break;
    }
  }
  return bottom;
}

int ParGenGroupLayout::moveGroupBoxs(const ParGenValues& values) {
  applySnmpLimits(m_fields, values);
  int top = kFirstGroupTop;
  int lastBottom = top;
  for (GroupWidgets& g : m_fields.groups()) {
    const bool expanded = isExpanded(g.spec->objectName);
    const int fieldsBottom = positionRows(g, values, expanded);
    const int height = expanded ? fieldsBottom + 15 : kCollapsedHeight;
    g.box->setGeometry(8, top, kGroupWidth, height);
    g.collapse->setVisible(expanded);
    g.expand->setVisible(!expanded);
    g.box->show();
    lastBottom = top + height;
    top = lastBottom + 6;
  }
  return lastBottom;
}

} // namespace tess
