#pragma once
// The commissioning report's own refusals.

namespace tess::msg {

constexpr char kPdfNotLaidOut[] = "The PDF could not be laid out.";

} // namespace tess::msg
