/*
 * Supplies the language list, paging, label texts, flag lookup and switch rules as plain functions
 * that keep no state. File names from the list lose their ending in languageNameOf before they
 * serve as language names, and the list's size feeds the page arithmetic.
 */
#include "shell/soft_options.h"

#include <algorithm>
#include <system_error>

#include "shell/file_util.h"
#include "shell/text_util.h"

namespace tess {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLanguageExtension = ".lng";

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  const std::string ua = toUpper(a);
  const std::string ub = toUpper(b);
  return ua != ub ? ua < ub : a < b; // case only decides between names equal otherwise
}

} // namespace

std::vector<std::string> createLangList(const fs::path& languageDir) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(languageDir, ec);
  if (ec) return names;
  for (const fs::directory_entry& entry : it) {
    std::error_code sec;
    // The entry's own status is tested, not its target's, so a link to a regular file is dropped
    // as well.
    if (!fs::is_regular_file(entry.symlink_status(sec)) || sec) continue;
    std::string name = pathText(entry.path().filename());
    // A file named just ".lng" would leave an empty language name. The ending is compared with its
    // case, so "X.LNG" is not listed.
    if (name.size() <= kLanguageExtension.size() || !name.ends_with(kLanguageExtension)) continue;
    // The name must come back to this very file when the language is loaded.
    if (!isPlainLanguageName(languageNameOf(name))) continue;
    if (!isReadableFile(entry.path())) continue; // a FIFO is never opened
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), lessIgnoringCase);
  return names;
}

std::string languageNameOf(const std::string& fileName) {
  return fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

LanguagePage languagePage(int languages, int page) {
  LanguagePage p;
  languages = std::max(languages, 0);
  // Rounds up: 13 languages give (13 + 5) / 6 = 3 pages. Asking for page 9 then shows page 3, with
  // first = 12 and count = 1.
  p.pageCount = std::max((languages + kLanguageSlotsPerPage - 1) / kLanguageSlotsPerPage, 1);
  p.page = std::clamp(page, 1, p.pageCount);
  p.first = (p.page - 1) * kLanguageSlotsPerPage;
  p.count = std::clamp(languages - p.first, 0, kLanguageSlotsPerPage);
  p.showPrevious = p.page > 1;
  p.showNext = p.page < p.pageCount;
  return p;
}

std::string languagePageLabel(const LanguageTable& lang, const LanguagePage& page) {
  return lang[56] + std::to_string(page.page) + lang[57] + std::to_string(page.pageCount);
}

std::string selectedLanguageLabel(const LanguageTable& lang, const std::string& language) {
  return lang[55] + language;
}

std::string languageChangeQuestion(const LanguageTable& lang, const std::string& from,
                                   const std::string& to) {
  return lang[67] + from + lang[68] + to + lang[69];
}

fs::path languageFlag(const fs::path& languageDir, const std::string& language) {
  std::error_code ec;
  // The name is checked before it becomes part of a path; one that is not plain goes straight to
  // the default flag.
  if (isPlainLanguageName(language)) {
    const fs::path own = languageDir / (language + ".bmp");
    if (fs::is_regular_file(own, ec)) return own;
  }
  const fs::path fallback = languageDir / "DefaultFlag.bmp";
  if (fs::is_regular_file(fallback, ec)) return fallback;
  return {};
}

ConnectionControls connectionControls(bool internetChecked, bool updateChecked) {
  ConnectionControls c;
  c.updateAtStartEnabled = internetChecked;
  // The manual check needs both switches, so a ticked update switch has no effect while the
  // internet one is off.
  c.checkNowEnabled = c.updateAtStartEnabled && updateChecked;
  return c;
}

} // namespace tess
