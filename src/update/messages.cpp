#include "update/messages.h"

namespace tess::msg {

std::string sentRecordCannotBeRead(const std::string& file, const std::string& why) {
  return "The record of the last update " + file + " cannot be read (" + why + ").";
}

std::string sentRecordDamaged(const std::string& file) {
  return "The record of the last update " + file + " is damaged.";
}

std::string sentRecordUnknownFile(const std::string& file, const std::string& name) {
  return "The record of the last update " + file + " names an unknown file \"" + name + "\".";
}

std::string pollNumberRange(int count) {
  return "the poll number must be between 1 and " + std::to_string(count);
}

std::string descriptorNotWritten(const std::string& why) {
  return "The update descriptor cannot be written (" + why + "). The updater was not started.";
}

std::string productNotInFamily(int variant) {
  return "Product " + std::to_string(variant) + " is not a product of this family.";
}

std::string updaterNotInstalled(const std::string& program, const std::string& foldersLooked) {
  return "The updater " + program + " is not installed. It was looked for in:" + foldersLooked +
         "\n\nThe update was not started.";
}

} // namespace tess::msg
