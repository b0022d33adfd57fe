#include "shell/messages.h"

namespace tess::msg {

std::string fileCannotBeRead(const std::string& file, const std::string& why) {
  return "The file " + file + " cannot be read (" + why + ").";
}

std::string fileCannotBeWritten(const std::string& file) {
  return "The file " + file + " cannot be written.";
}

std::string fileNotWellFormed(const std::string& file, const std::string& detail) {
  return "The file " + file + " is not well-formed XML (" + detail + ").";
}

std::string bankFileCannotBeRead(const std::string& file, const std::string& why) {
  return "The bank file " + file + " cannot be read (" + why + ").";
}

std::string mbusFileCannotBeRead(const std::string& why, const std::string& file) {
  return "M_Bus.xml cannot be read (" + why + "): " + file;
}

std::string tooLargeToRead(std::uint64_t maxBytes) {
  return "larger than " + std::to_string(maxBytes >> 20) +
         " MiB, which no configuration file reaches";
}

std::string cannotCreateBeside(const std::string& why, const std::string& target) {
  return "cannot create a file beside (" + why + "): " + target;
}

std::string cannotWrite(const std::string& why, const std::string& target) {
  return "cannot write (" + why + "): " + target;
}

std::string cannotReplace(const std::string& why, const std::string& target) {
  return "cannot replace (" + why + "): " + target;
}

std::string cannotFlushFolder(const std::string& why, const std::string& dir) {
  return "cannot flush the folder (" + why + "): " + dir;
}

std::string journalCannotBeRead(const std::string& journal, const std::string& why) {
  return "the journal " + journal + " cannot be read (" + why + ")";
}

std::string newFileLost(const std::string& name) { return "the new " + name + " is lost"; }

std::string fileSetNotFinished(const std::string& dir, const std::string& failure) {
  return "an interrupted replacement of the files in " + dir + " could not be finished (" +
         failure + "); its files were removed";
}

std::string tooManyXmlNodes(const std::string& file, std::size_t bytes, std::size_t mebibytes) {
  return "The file " + file + " is not read: its " + std::to_string(bytes) +
         " bytes hold so many XML elements and attributes that reading them would take about " +
         std::to_string(mebibytes) + " MiB, far more than any configuration file needs.";
}

std::string cannotCreateFolder(const std::string& dir, const std::string& why) {
  return "Cannot create the folder " + dir + ": " + why;
}

std::string projectsHolds(const std::string& name) { return "PROJECTS already holds " + name; }

std::string projectsHoldsOtherCase(const std::string& name) {
  return projectsHolds(name) + ", which differs only in letter case";
}

std::string folderCannotBeCreated(const std::string& dir, const std::string& why) {
  return "The folder " + dir + " cannot be created: " + why;
}

std::string parGenNotWellFormed(const std::string& detail) {
  return "ParGen.xml is not well-formed XML (" + detail + ")";
}

} // namespace tess::msg
