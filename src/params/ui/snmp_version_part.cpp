#include "params/ui/snmp_version_part.h"

#include <QLineEdit>

#include "params/par_gen_descriptors.h"

namespace tess {

void layoutPrivacyRow(RowWidgets& row, Variant variant, const ParGenValues& values, int fieldX,
                      int y) {
  QWidget* privacy = row.fields.front();
  QWidget* hex = row.fields.size() > 1 ? row.fields[1] : nullptr;
  const bool withHex = hex && hexBoxShown(variant, values);
  if (hex) hex->setVisible(withHex);
  if (withHex) {
    privacy->setGeometry(fieldX, y, 80, privacy->height());
    hex->setGeometry(fieldX + 84, y, 50, privacy->height());
  }
}

void applySnmpLimits(ParGenFields& fields, const ParGenValues& values) {
  QLineEdit* privacy = fields.edit("SNMP_VER3_PRIVACY");
  if (!privacy) return;
  // A shorter limit never cuts what is already typed; the check reports an overlong text.
  const int limit = privacyMaxLength(fields.variant(), values);
  privacy->setMaxLength(std::max(limit, static_cast<int>(privacy->text().size())));
}

} // namespace tess
