/*
 * Rebuilds one side of a comparison from bank files on disk. The reader walks the banks of a
 * compiled layout, loads the file of the same name for each, and has the placement step derive
 * block offsets from the layout's block order and the file's size. The first bank that is missing,
 * unreadable or mis-sized ends the read with an error. The layout may come from a compile of a new
 * configuration, which is run here with notes and without checks.
 */
#include "compiler/bank_folder.h"

#include <algorithm>

#include "compiler/messages.h"
#include "params/par_gen_model.h"
#include "shell/configuration.h"
#include "shell/file_util.h"
#include "shell/messages.h"

namespace tess {

bool isVariableBlock(BlockKind kind) {
  return kind == BlockKind::CanFrames || kind == BlockKind::Modbus ||
         kind == BlockKind::MBusTraps || kind == BlockKind::MBusNetwork;
}

namespace {

// What the product writes into a bank, for the message about a file that does not fit.
std::string expectedSize(const BankImage& bank, std::size_t fixed, const BlockInfo* variable) {
  const std::string bytes = std::to_string(fixed) + (fixed == 1 ? " byte" : " bytes");
  if (!variable) return "exactly " + bytes;
  if (variable->slotSize)
    return bytes + " and whole " + std::to_string(variable->slotSize) + "-byte records of the " +
           blockName(variable->kind);
  (void)bank;
  return "at least " + bytes;
}

} // namespace

std::string placeBlocks(const BankImage& reference, BankImage& bank) {
  // The fixed blocks keep their lengths; the one variable block takes the rest.
  std::size_t fixed = 0;
  const BlockInfo* variable = nullptr;
  int variables = 0;
  for (const BlockInfo& b : reference.blocks) {
    if (isVariableBlock(b.kind)) {
      variable = &b;
      ++variables;
    } else {
      fixed += b.length;
    }
  }
  const std::size_t size = bank.bytes.size();
  // With one variable block, 2048 fixed bytes and 32-byte slots, a file of 2112 bytes fits (64 %
  // 32 == 0) and one of 2100 does not. A slot size of 0 drops the record test, and so do several
  // variable blocks, where only the minimum counts.
  const bool fits = variables == 0 ? size == fixed
                                   : size >= fixed && (variables > 1 || !variable->slotSize ||
                                                       (size - fixed) % variable->slotSize == 0);
  if (!fits)
    return msg::bankFileMisfit(size,
                               expectedSize(reference, fixed, variables == 1 ? variable : nullptr));
  bank.blocks.clear();
  if (variables > 1) return {}; // compared as one area
  std::size_t at = 0;
  for (const BlockInfo& b : reference.blocks) {
    BlockInfo info;
    info.kind = b.kind;
    info.offset = at;
    // Cannot wrap below zero: a file shorter than the fixed blocks was turned away above.
    info.length = isVariableBlock(b.kind) ? size - fixed : b.length;
    info.slotSize = b.slotSize;
    // Counts the slots the length has room for, filled or not, since the file itself does not tell
    // them apart here.
    info.usedSlots = b.slotSize ? info.length / b.slotSize : 0;
    bank.blocks.push_back(std::move(info));
    at += bank.blocks.back().length;
  }
  return {};
}

BankFolderRead readBankFolder(const std::filesystem::path& dir, const CompileOutput& layout,
                              const std::vector<std::string>& files) {
  BankFolderRead out;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    out.error = msg::bankFolderMissing(pathText(dir));
    return out;
  }
  for (const BankImage& ref : layout.banks) {
    if (!files.empty() && std::find(files.begin(), files.end(), ref.file) == files.end()) continue;
    const std::filesystem::path path = dir / ref.file;
    BankImage bank;
    bank.file = ref.file;
    std::string bytes, why;
    if (!std::filesystem::exists(path, ec)) {
      out.error = msg::bankFileMissing(pathText(path));
      return out;
    }
    if (!readFileBytes(path, bytes, &why)) {
      out.error = msg::bankFileCannotBeRead(pathText(path), why);
      return out;
    }
    bank.bytes.assign(bytes.begin(), bytes.end());
    if (const std::string misfit = placeBlocks(ref, bank); !misfit.empty()) {
      out.error = msg::kTheBankFile + pathText(path) + misfit;
      return out;
    }
    out.side.banks.push_back(std::move(bank));
  }
  return out;
}

CompileResult newConfigurationLayout(Variant variant) {
  const Configuration config = configurationFromFiles(
      variant, "", {{ProjectFile::ParGen, parGenXml(variant, newConfigurationValues(variant))}});
  // The notes are needed to name fields later, so trace is on.
  CompileOptions options;
  options.trace = true;
  options.runChecks = false;
  return compileConfiguration(config, options);
}

} // namespace tess
