// Language files (.lng): lines of "STR", an entry number, "=" and the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tess::LanguageTable table;
  table.applyLanguageFile(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < tess::LanguageTable::kSize; ++i)
    (void)table[i].size();
  return 0;
}
