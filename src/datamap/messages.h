#pragma once
// The data-array map's own texts, shared by its text, its window and the report.

namespace tess::msg {

constexpr char kNoMappedRows[] = "This product maps no table rows into its data arrays.";

} // namespace tess::msg
