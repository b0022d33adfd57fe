#pragma once
// What the Options dialog knows without a window: the language files it offers, how they are split
// into pages of six, the question asked before switching, and the enabling rules of the
// connection switches.

#include <filesystem>
#include <string>
#include <vector>

#include "shell/language.h"

namespace tess {

inline constexpr int kLanguageSlotsPerPage = 6;

// Create_Lang_List: the "*.lng" files of the LANGUAGE folder (with their ending), sorted without
// regard to letter case. Only plain files that can be read are listed: folders, links, special
// files and names that could not be loaded again are left out. A missing folder gives no entries.
std::vector<std::string> createLangList(const std::filesystem::path& languageDir);

// The language name of a list entry: the file name without its ".lng".
std::string languageNameOf(const std::string& fileName);

// What one page of the language slots shows.
struct LanguagePage {
  int page = 1;      // shown page, from 1
  int pageCount = 1; // at least 1, so an empty folder reads "Page 1 / 1"
  int first = 0;     // index in the list of the language in slot 1
  int count = 0;     // languages shown (0 to 6); slots beyond are hidden
  bool showPrevious = false;
  bool showNext = false;
};

// Update_Lang_Page arithmetic for a list of `languages` entries; the page is clamped into range.
LanguagePage languagePage(int languages, int page);

// "Page n / m" from entries 56 and 57.
std::string languagePageLabel(const LanguageTable& lang, const LanguagePage& page);
// Entry 55 followed by the language in use.
std::string selectedLanguageLabel(const LanguageTable& lang, const std::string& language);
// The LangClick confirmation: entry 67, old name, entry 68, new name, entry 69.
std::string languageChangeQuestion(const LanguageTable& lang, const std::string& from,
                                   const std::string& to);

// The flag of a language: LANGUAGE/name.bmp, else LANGUAGE/DefaultFlag.bmp, else empty (no image).
std::filesystem::path languageFlag(const std::filesystem::path& languageDir,
                                   const std::string& language);

// Update_CheckBox: which connection controls are enabled for the state of the two switches.
struct ConnectionControls {
  bool updateAtStartEnabled = false; // "Check Software Update at Start of Program"
  bool checkNowEnabled = false;      // "Check Available Update"
};
ConnectionControls connectionControls(bool internetChecked, bool updateChecked);

} // namespace tess
