// Bank folders compared with a configuration: the first byte picks the variant; the banks of a
// new configuration of it are written to a folder, edited by the rest of the input in 4-byte
// commands (operation and value, bank, position), read back and compared both ways.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "compiler/bank_diff.h"
#include "compiler/bank_folder.h"

namespace {

std::filesystem::path folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("tess-fuzz-bank-diff-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

const tess::CompileOutput& layout(tess::Variant variant) {
  static std::map<tess::Variant, tess::CompileOutput> cache;
  auto it = cache.find(variant);
  if (it == cache.end())
    it = cache.emplace(variant, tess::newConfigurationLayout(variant).output).first;
  return it->second;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess;
  if (size == 0) return 0;
  const auto variants = allVariants();
  const Variant variant = variants[data[0] % variants.size()].variant;
  const CompileOutput& fresh = layout(variant);
  if (fresh.banks.empty()) return 0;
  std::vector<Bytes> banks;
  for (const BankImage& b : fresh.banks)
    banks.push_back(b.bytes);
  for (std::size_t i = 1; i + 4 <= size; i += 4) {
    Bytes& bank = banks[data[i + 1] % banks.size()];
    const std::size_t pos = data[i + 2] | (std::size_t{data[i + 3]} << 8);
    switch (data[i] % 3) {
    case 0:
      if (!bank.empty()) bank[pos % bank.size()] = data[i];
      break;
    case 1: bank.resize(std::min(bank.size(), pos)); break;
    default: bank.insert(bank.end(), pos % 97, data[i]);
    }
  }
  const std::filesystem::path dir = folder();
  for (std::size_t i = 0; i < banks.size(); ++i) {
    std::ofstream out(dir / fresh.banks[i].file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(banks[i].data()),
              static_cast<std::streamsize>(banks[i].size()));
  }
  const BankFolderRead read = readBankFolder(dir, fresh);
  if (!read.error.empty()) return 0;
  const BankSide compiled{fresh.banks, true};
  for (const auto& changes :
       {diffBanks(read.side, compiled, &fresh), diffBanks(compiled, read.side, &fresh),
        diffBanks(read.side, read.side, nullptr)}) {
    diffText(changes);
    diffJson(changes);
  }
  return 0;
}
