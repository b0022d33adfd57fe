// Bank files compared with a configuration: the first byte picks the variant; the banks of a new
// configuration of it are edited by the rest of the input in 4-byte commands (operation and value,
// bank, position), laid out as a folder's files are, and compared both ways.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "compiler/bank_diff.h"
#include "compiler/bank_folder.h"

namespace {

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
  BankSide read;
  for (std::size_t i = 0; i < banks.size(); ++i) {
    BankImage bank{fresh.banks[i].file, std::move(banks[i]), {}};
    // A size the layout refuses is still compared, as one area without blocks.
    if (!placeBlocks(fresh.banks[i], bank).empty()) bank.blocks.clear();
    read.banks.push_back(std::move(bank));
  }
  const BankSide compiled{fresh.banks, true};
  for (const auto& changes : {diffBanks(read, compiled, &fresh), diffBanks(compiled, read, &fresh),
                              diffBanks(read, read, nullptr)}) {
    diffText(changes);
    diffJson(changes);
  }
  return 0;
}
