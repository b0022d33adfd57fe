#pragma once
// What the update dialog shows before banks are sent: the changes since the last update of the
// configuration, field by field, in plain words.

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/bank_diff.h"
#include "shell/language.h"

namespace tess {

struct UpdatePreview {
  enum class State { NoEarlier, Same, Changes, Trouble };
  State state = State::NoEarlier;
  std::string lastDevice; // where the last update went
  std::string lastTime;
  std::vector<BankChange> changes;
  std::string error; // Trouble: why the comparison could not be made
};

// Compares the configuration's banks with those of its last update.
UpdatePreview previewUpdate(Variant variant, const std::filesystem::path& configFolder,
                            const LanguageTable& lang);

// "Changes since the last update to A.B.C.D: N fields", "No earlier update of this configuration
// is known" or "The device will receive the same banks as last time".
std::string previewHeading(const UpdatePreview& preview);

// When this update goes to another device than the last one: a line saying so (the comparison is
// with what the other device received); empty otherwise.
std::string previewDeviceNote(const UpdatePreview& preview, const std::string& device);

// The caption the Set Communication dialog shows for a ParGen.xml element of the product, without
// its trailing colon; empty when no field shows it.
std::string parameterCaption(Variant variant, const std::string& element,
                             const LanguageTable& lang);

// One line per change for the list: caption (where a parameter), value change, place and source.
std::string previewLine(const BankChange& change, Variant variant, const LanguageTable& lang);

} // namespace tess
