#pragma once
// Show_SNMP_Ver3's field rules beyond visibility: the Hex box beside Privacy and the number of
// characters the pass phrase fields accept.

#include "params/par_gen_values.h"
#include "params/ui/par_gen_fields.h"

namespace tess {

// Places the Privacy field and, with AES, the narrower field and the Hex box beside it.
void layoutPrivacyRow(RowWidgets& row, Variant variant, const ParGenValues& values, int fieldX,
                      int y);
// The Privacy field's length for the current mode and Hex box.
void applySnmpLimits(ParGenFields& fields, const ParGenValues& values);

} // namespace tess
