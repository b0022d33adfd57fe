#pragma once
// The general parameters' refusals beyond the language table's entries.

#include <cstddef>
#include <string>

namespace tess::msg {

std::string textTooLong(const std::string& caption, int maxLength, std::size_t given);
std::string snmpV3NeedsUser(const std::string& userCaption);

} // namespace tess::msg
