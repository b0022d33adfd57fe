// ParGen.xml reader with the parameter checks, for the variant the first byte picks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "params/par_gen_check.h"
#include "params/par_gen_file.h"
#include "params/par_gen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess;
  if (size == 0) return 0;
  static const LanguageTable lang;
  const auto variants = allVariants();
  const Variant variant = variants[data[0] % variants.size()].variant;
  const ParGenFile file =
      parseParGen(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const ParGenValues values = readParGenValues(variant, file);
  (void)controlloDati(variant, values, lang, {});
  (void)parGenXml(variant, values);
  return 0;
}
