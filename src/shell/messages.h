#pragma once
// Texts the program shows that are not entries of the language table, each named once. Texts
// shared by several modules (file reading and writing) live here; a module's own texts live in
// its messages.h. Callers pass paths already turned into text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tess::msg {

// Shown by every step that needs an active configuration; the product never took it from the table.
constexpr char kProjectNotValid[] = "Error! Project not Valid";

std::string fileCannotBeRead(const std::string& file, const std::string& why);
std::string fileCannotBeWritten(const std::string& file);
std::string fileNotWellFormed(const std::string& file, const std::string& detail);
std::string bankFileCannotBeRead(const std::string& file, const std::string& why);
std::string mbusFileCannotBeRead(const std::string& why, const std::string& file);
// The start of every refusal of a ParGen.xml that does not parse; callers add what follows.
std::string parGenNotWellFormed(const std::string& detail);

// Reasons of the file module (they end up inside the messages above).
constexpr char kNotRegularFile[] = "not a regular file";
std::string tooLargeToRead(std::uint64_t maxBytes);
std::string cannotCreateBeside(const std::string& why, const std::string& target);
std::string cannotWrite(const std::string& why, const std::string& target);
std::string cannotReplace(const std::string& why, const std::string& target);
std::string cannotFlushFolder(const std::string& why, const std::string& dir);
std::string journalCannotBeRead(const std::string& journal, const std::string& why);
constexpr char kJournalDamaged[] = "its journal is damaged";
std::string newFileLost(const std::string& name);
std::string fileSetNotFinished(const std::string& dir, const std::string& failure);
std::string tooManyXmlNodes(const std::string& file, std::size_t bytes, std::size_t mebibytes);

// Configurations and their folders.
std::string cannotCreateFolder(const std::string& dir, const std::string& why);
std::string folderCannotBeCreated(const std::string& dir, const std::string& why);
constexpr char kDotNamesNoFolder[] = "\".\" and \"..\" name no folder of their own";
constexpr char kNameHasSlash[] = "a name may not contain \"/\" or \"\\\"";
constexpr char kNameHasControl[] = "a name may not contain control characters";
constexpr char kNameHasReserved[] = "a name may not contain any of < > : \" | ? *";
constexpr char kNameEmpty[] = "the name is empty";
std::string projectsHolds(const std::string& name);
std::string projectsHoldsOtherCase(const std::string& name);
constexpr char kFolderCannotBeCreated[] = "the folder cannot be created: ";
constexpr char kFolderExistsAlready[] = "it exists already";
constexpr char kBinFolderCannotBeCreated[] = "its bin folder cannot be created: ";

// Numbers read from text.
constexpr char kIntegerOutOfRange[] = "is out of range";
constexpr char kNotAnInteger[] = "is not a valid integer value";

// Hints of the SNMP steps that stay disabled.
constexpr char kNeedsDynamicMap[] =
    "Available when Set Communication has the SNMP map \"Dynamic Map (Recommended)\".";
constexpr char kNeedsVariableMap[] = "Available when Set Communication has SNMP Map \"Variable\".";

// Starting an external program (%1 the program, %2 the reason or the seconds waited).
constexpr char kProgramNotStarted[] = "The program %1 could not be started: %2";
constexpr char kProgramEndedAbnormally[] = "The program %1 ended abnormally.";
constexpr char kProgramStillRunning[] = "The program %1 is still running after %2 s.";

// The main window and its dialogs (%1 as the comment says).
constexpr char kStepNotInBuild[] = "\"%1\" is not available in this build of the configurator.";
constexpr char kSettingsNotSaved[] = "The settings could not be saved: %1"; // the reason
constexpr char kNoWritableProgramFolder[] =
    "The program's folder is not writable; data is kept in %1"; // the folder used instead

constexpr char kFileNotSaved[] = "The file %1 cannot be saved: %2"; // the file, the reason
constexpr char kFileNotWrittenBecause[] = "The file could not be written (%1)."; // the reason
constexpr char kFileWritten[] = "The file was written:\n%1";                     // the file
constexpr char kBadUserPart[] =
    "The user part of the file name must not contain \\ / : * ? \" < > | or control characters.";

} // namespace tess::msg
