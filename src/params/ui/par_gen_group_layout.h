#pragma once
// Move_GroupBoxs: stacks the variant's group boxes in one column, lays out each group's visible
// rows, and keeps the collapse/expand state of every group for the dialog's life.

#include <map>
#include <string>

#include "params/par_gen_values.h"
#include "params/ui/par_gen_fields.h"

namespace tess {

class ParGenGroupLayout {
public:
  static constexpr int kFormWidth = 312;
  static constexpr int kFirstGroupTop = 70;
  static constexpr int kCollapsedHeight = 26;

  explicit ParGenGroupLayout(ParGenFields& fields);

  bool isExpanded(const std::string& group) const;
  // Collapse or expand one group (the caller lays out again).
  void setExpanded(const std::string& group, bool expanded);

  // Lays out every group from the current values; returns the bottom of the last group.
  int moveGroupBoxs(const ParGenValues& values);

private:
  // GB_PROFINET_Pos_Obj and its kin: places the visible rows; returns the last field's bottom.
  int positionRows(GroupWidgets& group, const ParGenValues& values, bool expanded);

  ParGenFields& m_fields;
  std::map<std::string, bool> m_expanded;
};

} // namespace tess
