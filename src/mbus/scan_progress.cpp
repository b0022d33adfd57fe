#include "mbus/scan_progress.h"

#include <cstdio>

namespace tess::mbus {

std::string elapsedText(std::int64_t ms) {
  const std::int64_t seconds = ms < 0 ? 0 : ms / 1000;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

std::string scanProgressText(const ScanPosition& p, std::int64_t elapsedMs) {
  std::string text;
  // Before the first address or mask: the gateway is being switched over, the line set.
  if ((p.kind == 2 && p.depth < 1) || (p.kind != 2 && p.address < 0))
    text = "Preparing the scan";
  else if (p.kind == 2)
    text = "Secondary search depth " + std::to_string(p.depth) + " of 8 (mask " + p.mask + ")";
  else
    text = "Address " + std::to_string(p.address) + " of 250";
  return text + " - meters found: " + std::to_string(p.found) + " - time " + elapsedText(elapsedMs);
}

} // namespace tess::mbus
