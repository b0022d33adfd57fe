#include "params/messages.h"

namespace tess::msg {

std::string textTooLong(const std::string& caption, int maxLength, std::size_t given) {
  return caption + ": at most " + std::to_string(maxLength) + " characters are allowed (" +
         std::to_string(given) + " given).";
}

std::string snmpV3NeedsUser(const std::string& userCaption) {
  return "SNMP version 3 needs a " + userCaption +
         " name: the agent cannot answer a version 3 request without one.";
}

} // namespace tess::msg
