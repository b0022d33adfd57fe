// The compiler on a configuration made from the input: the first byte picks the variant, the rest
// is cut at NUL bytes into ParGen.xml and the variant's other files, in the variant's file order.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "compiler/compiler.h"
#include "shell/config_store.h"

namespace {

std::filesystem::path folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("tess-fuzz-compile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess;
  if (size == 0) return 0;
  const auto variants = allVariants();
  const Variant variant = variants[data[0] % variants.size()].variant;
  const std::filesystem::path dir = folder();
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    std::filesystem::remove_all(entry.path());
  const ActiveConfiguration active{"fuzz", dir};
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t start = 0;
  for (ProjectFile file : projectFiles(variant)) {
    if (start > rest.size()) break;
    const std::size_t end = std::min(rest.find('\0', start), rest.size());
    std::ofstream(projectFilePath(active, file), std::ios::binary)
        << rest.substr(start, end - start);
    start = end + 1;
  }
  const CompileResult r = compileConfiguration(variant, dir);
  if (r.ok() == !r.error.empty()) __builtin_trap();
  return 0;
}
