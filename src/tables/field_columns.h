#pragma once
// Column and version helpers shared by the field-bus table schemas (J1939, NMEA 2000, CANopen,
// DeviceNet), so each schema reads as the table of its columns.

#include <string>
#include <utility>
#include <vector>

#include "tables/list_schema.h"

namespace tess::columns {

inline ColumnDef text(int caption, const char* attribute, int width = 80) {
  ColumnDef c;
  c.captionEntry = caption;
  c.attribute = attribute;
  c.width = width;
  return c;
}

// A column older files may lack: a missing attribute gives `fallback`.
inline ColumnDef optionalText(int caption, const char* attribute, int width = 80,
                              std::string fallback = {}) {
  ColumnDef c = text(caption, attribute, width);
  c.optional = true;
  c.missingDefault = std::move(fallback);
  return c;
}

inline ColumnDef list(int caption, const char* attribute, int width,
                      std::vector<std::string> items) {
  ColumnDef c = text(caption, attribute, width);
  c.editor = EditorKind::List;
  c.items = std::move(items);
  return c;
}

// A check box; `optional` makes a missing attribute an unticked box ("N").
inline ColumnDef check(int caption, const char* attribute, bool optional, int width = 70) {
  ColumnDef c = text(caption, attribute, width);
  c.editor = EditorKind::CheckBox;
  c.optional = optional;
  if (optional) c.missingDefault = "N";
  return c;
}

inline bool ticked(std::string_view cell) { return cell == "Y"; }

} // namespace tess::columns
