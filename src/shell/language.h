#pragma once
// The program-wide table of 2100 numbered texts. English is built in; a language file from the
// LANGUAGE folder replaces entries one by one. Texts are UTF-8.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace tess {

class LanguageTable {
public:
  static constexpr int kSize = 2100;

  LanguageTable(); // filled with the English texts

  // Fill_Default_Language: every entry back to its English text.
  void fillDefault();
  // The text of an entry; an index outside the table yields an empty text.
  const std::string& text(int index) const;
  const std::string& operator[](int index) const { return text(index); }
  void set(int index, std::string text);

  // Read_Language_File on text already in memory (raw bytes of the file).
  void applyLanguageFile(std::string_view bytes);
  // Read_Language_File: false when the file cannot be read (the table is left as it was).
  bool readLanguageFile(const std::filesystem::path& path);

private:
  std::array<std::string, kSize> m_texts;
};

// The built-in English text of an entry.
std::string_view englishText(int index);

// Load_Language: English, then LANGUAGE/<language>.lng. A missing file, or a name that would leave
// the LANGUAGE folder, falls back to English (and English.lng when present). Returns the language
// setting to keep: the name given, or "English" after a fall-back.
std::string loadLanguage(LanguageTable& table, const std::filesystem::path& languageDir,
                         const std::string& language);

// True when a language setting names a plain file inside the LANGUAGE folder.
bool isPlainLanguageName(const std::string& language);

// Raw bytes of a text file to UTF-8: a byte-order mark selects UTF-8 or UTF-16 (LE, BE); without
// one, valid UTF-8 stays UTF-8 and anything else is read as Windows-1252.
std::string decodeTextFile(std::string_view bytes);

} // namespace tess
