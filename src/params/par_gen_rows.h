#pragma once
// The Set Communication dialog's rows: which group box holds which fields, in which order, for
// which variants, and when the SNMP fields are visible. A family's own group box shows the rows
// its parameter records place there, in record order; the first group box, which the families
// share, and the agent's version rows are laid out here. The dialog builds its widgets from these
// rows; the values behind the fields are the parameter records' model keys.

#include <string>
#include <vector>

#include "params/par_gen_values.h"
#include "params/variant_set.h"

namespace tess {

struct ParamDescriptor;

struct GroupSpec {
  const char* objectName; // "GB_PROFINET"
  int caption;            // language entry
  int captionSnmp = -1;   // for the SNMP-agent variants, when it differs
};

enum class RowKind {
  Field,       // a label (or the first key's check box) and up to two fields
  Octets,      // a label (or the GATEWAY check box) and four octet fields
  WorkingMode, // the M-Bus working-mode radio pair
  TwoLines,    // a two-line label and one field
};

using RowVisibility = bool (*)(Variant variant, const ParGenValues& values);

struct RowSpec {
  const char* group;
  RowKind kind;
  std::vector<const char*> keys; // model keys shown on the row
  int caption = -1;              // language entry, or -1 for fixedCaption
  const char* fixedCaption = "";
  VariantSet shownFor = VariantSet::all();
  int captionAlt = -1; // used for the variants in altFor
  VariantSet altFor{};
  RowVisibility when = nullptr; // shown only while this holds
  int caption2 = -1;            // second label line (TwoLines)
  const ParamDescriptor* record = nullptr; // the record that places the row, if one does
};

// The group boxes of a variant in stacking order: GB_PROFINET, then its second group if any.
std::vector<const GroupSpec*> groupsFor(Variant variant);
const GroupSpec* findGroup(const std::string& objectName);
// Rows of a group the variant shows at all (before the SNMP visibility rules), in order.
std::vector<const RowSpec*> rowsFor(Variant variant, const std::string& group);
// The caption entry of a row for the variant (-1: the fixed caption).
int rowCaption(const RowSpec& row, Variant variant);
int groupCaption(const GroupSpec& group, Variant variant);
// Whether a row of the variant is visible with the current values (Show_SNMP_Ver3 and kin).
bool rowVisible(const RowSpec& row, Variant variant, const ParGenValues& values);
// The Hex box beside Privacy: shown only with AES, and only where the agent has it.
bool hexBoxShown(Variant variant, const ParGenValues& values);

// Keys whose change re-lays out the dialog (map type, security level, version, privacy mode, Hex).
bool isLayoutKey(const std::string& key);

} // namespace tess
