// The notes explain shows come from the rows that write the bytes: for every variant, on filled
// configurations, every field a note names holds the bytes its writer wrote, and every non-zero
// byte of every bank is named by a note or by one of the exceptions listed here.

#include <gtest/gtest.h>

#include <random>

#include "compiler/explain.h"
#include "filled_configuration.h"

namespace tess::test {
namespace {

std::filesystem::path writeConfiguration(const std::filesystem::path& dir,
                                         const std::map<ProjectFile, std::string>& files) {
  for (const auto& [file, text] : files)
    writeText(dir / projectFileName(file), text);
  return dir;
}

struct Exception {
  const char* name;
  const char* reason;
};

// Bytes no note names that may be non-zero.
constexpr Exception kChecksum = {"checksum",
                                 "a parameter block's last four bytes, shown on its block line"};
constexpr Exception kResetPattern = {
    "table reset pattern", "a byte of a table that no row writes keeps the value the empty "
                           "configuration has at that place of the block (unused slots)"};
constexpr Exception kNoPosition = {"CAN positions past the frame",
                                   "a counted table has no empty slots to compare with: the byte "
                                   "positions past a frame's Dimension stay 0xFFFF (none)"};

const BlockInfo* blockAt(const BankImage& bank, std::size_t offset) {
  for (const BlockInfo& b : bank.blocks)
    if (offset >= b.offset && offset < b.offset + b.length) return &b;
  return nullptr;
}

// The same block in the empty configuration's banks.
const std::uint8_t* emptyByte(const CompileOutput& empty, const BankImage& bank,
                              const BlockInfo& block, std::size_t offset) {
  for (const BankImage& e : empty.banks) {
    if (e.file != bank.file) continue;
    for (const BlockInfo& b : e.blocks)
      if (b.kind == block.kind && offset - block.offset < b.length)
        return &e.bytes[b.offset + (offset - block.offset)];
  }
  return nullptr;
}

// Returns the exception that allows the unnamed non-zero byte, or nullptr.
const Exception* allowed(const CompileOutput& empty, const BankImage& bank, std::size_t offset) {
  const BlockInfo* block = blockAt(bank, offset);
  if (!block) return nullptr;
  if (isParameterBlock(block->kind) && offset >= block->offset + block->length - 4)
    return &kChecksum;
  if (isParameterBlock(block->kind)) return nullptr; // reset values are noted
  const std::size_t inBlock = offset - block->offset;
  if (block->kind == BlockKind::CanFrames && inBlock % 32 >= 16 && bank.bytes[offset] == 0xFF)
    return &kNoPosition;
  const std::uint8_t* reset = emptyByte(empty, bank, *block, offset);
  if (reset && *reset == bank.bytes[offset]) return &kResetPattern;
  return nullptr;
}

void checkNotes(const CompileOutput& out, const CompileOutput& empty, const std::string& what) {
  for (const BankImage& bank : out.banks) {
    std::vector<bool> named(bank.bytes.size(), false);
    for (const BlockInfo& block : bank.blocks)
      for (const FieldNote& n : block.notes) {
        const std::size_t at = block.offset + n.offset;
        ASSERT_LE(at + n.width, bank.bytes.size()) << what << " " << bank.file << " " << n.source;
        ASSERT_EQ(n.bytes.size(), n.width) << what << " " << bank.file << " " << n.source;
        const Bytes inBank(bank.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bank.bytes.begin() + static_cast<std::ptrdiff_t>(at + n.width));
        EXPECT_EQ(inBank, n.bytes)
            << what << " " << bank.file << " offset " << at << " <- " << n.source;
        for (std::size_t i = at; i < at + n.width; ++i)
          named[i] = true;
      }
    int reported = 0;
    for (std::size_t i = 0; i < bank.bytes.size() && reported < 5; ++i)
      if (!named[i] && bank.bytes[i] != 0 && !allowed(empty, bank, i)) {
        const BlockInfo* block = blockAt(bank, i);
        ADD_FAILURE() << what << " " << bank.file << " offset " << i << " (block "
                      << (block ? blockName(block->kind) : "none") << " at "
                      << (block ? block->offset : 0) << ") holds "
                      << static_cast<int>(bank.bytes[i]) << " and no note names it";
        ++reported;
      }
  }
}

TEST(ExplainRows, EveryNamedFieldHoldsItsWrittenBytesAndEveryNonZeroByteIsNamed) {
  std::mt19937 random(20261215);
  for (const VariantInfo& info : allVariants()) {
    const Variant variant = info.variant;
    CompileOptions traced;
    traced.trace = true;
    traced.runChecks = false; // values the checks refuse still have a layout
    TempDir emptyDir;
    const CompileResult empty = compileConfiguration(variant, emptyDir.path(), traced);
    ASSERT_TRUE(empty.ok()) << variant << ": " << empty.error;
    checkNotes(empty.output, empty.output, "variant " + std::to_string(variant) + " empty");
    int compiled = 0;
    for (int n = 0; n < 40 && compiled < 4; ++n) {
      TempDir dir;
      auto files = filledConfiguration(variant, random);
      if (variant == 21 && n % 2)
        files[ProjectFile::ParGen] = parGenXml({{"SNMP_MAP", "VARIABLE"}});
      writeConfiguration(dir.path(), files);
      const CompileResult r = compileConfiguration(variant, dir.path(), traced);
      if (!r.ok()) continue;
      ++compiled;
      const std::string what = "variant " + std::to_string(variant) + " #" + std::to_string(n);
      // Tracing changes no byte.
      CompileOptions plain = traced;
      plain.trace = false;
      const CompileResult p = compileConfiguration(variant, dir.path(), plain);
      ASSERT_TRUE(p.ok()) << what;
      ASSERT_EQ(p.output.banks.size(), r.output.banks.size()) << what;
      for (std::size_t b = 0; b < p.output.banks.size(); ++b)
        EXPECT_EQ(p.output.banks[b].bytes, r.output.banks[b].bytes) << what;
      checkNotes(r.output, empty.output, what);
    }
    EXPECT_GT(compiled, 0) << "variant " << variant << ": no filled configuration compiled";
  }
}

} // namespace
} // namespace tess::test
