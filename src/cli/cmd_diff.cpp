// diff: what changes between two configurations, a configuration and a folder of banks, two
// folders, or a configuration and the banks of its last update.

#include <optional>
#include <ostream>

#include "cli/cli_registry.h"
#include "compiler/bank_diff.h"
#include "compiler/bank_folder.h"
#include "shell/file_util.h"
#include "update/sent_banks.h"

namespace tess::cli {
namespace {

// Like diff(1): 0 the same, 1 different, 2 trouble.
constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

const char* const kDiffUsage =
    "usage: diff A B [--json] | diff NAME --sent [--json]\n"
    "  A, B: a configuration's name, or --banks DIR for a folder of bank files\n";

struct SideSpec {
  bool folder = false;
  std::string text; // the name or the folder
};

struct Side {
  BankSide banks;
  std::optional<CompileOutput> compiled; // with notes, for configurations
};

bool compileSide(CliContext& c, const std::string& name, Side& side) {
  ActiveConfiguration active;
  if (!openConfiguration(c, name, active)) return false;
  CompileOptions options;
  options.trace = true;
  options.lang = &c.lang;
  const Configuration config = loadConfiguration(c.variant, active.path);
  CompileResult r = compileConfiguration(config, options);
  if (!r.ok()) {
    c.err << "error: " << name << ": " << r.error << "\n";
    return false;
  }
  side.compiled = std::move(r.output);
  side.banks.banks = side.compiled->banks;
  side.banks.compiled = true;
  return true;
}

bool readSide(CliContext& c, const fs::path& dir, const CompileOutput& layout,
              const std::vector<std::string>& files, Side& side) {
  // A bin folder a killed compile left half replaced is settled before it is read.
  std::error_code ec;
  if (fs::exists(dir / kBankJournal, ec)) {
    const BankSetRecovery r = recoverBankSet(dir);
    if (!r.note.empty()) c.err << "note: " << r.note << "\n";
    if (!r.error.empty()) {
      c.err << "error: " << r.error << "\n";
      return false;
    }
  }
  BankFolderRead read = readBankFolder(dir, layout, files);
  if (!read.error.empty()) {
    c.err << "error: " << read.error << "\n";
    return false;
  }
  side.banks = std::move(read.side);
  return true;
}

int runDiff(CliContext& c, const CliArgs& input) {
  CliArgs args = input;
  const bool json = takeFlag(args, "--json");
  const bool sent = takeFlag(args, "--sent");
  std::vector<SideSpec> specs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--banks") {
      if (i + 1 == args.size()) {
        c.err << kDiffUsage;
        return kTrouble;
      }
      specs.push_back({true, args[++i]});
    } else if (args[i].rfind("--", 0) == 0) {
      c.err << "error: unknown option " << args[i] << "\n" << kDiffUsage;
      return kTrouble;
    } else {
      specs.push_back({false, args[i]});
    }
  }
  if (sent ? specs.size() != 1 || specs[0].folder : specs.size() != 2) {
    c.err << kDiffUsage;
    return kTrouble;
  }

  std::vector<Side> sides(2);
  std::vector<std::string> files;
  if (sent) {
    ActiveConfiguration active;
    if (!openConfiguration(c, specs[0].text, active)) return kTrouble;
    const SentBanks kept = readSentBanks(active.path);
    if (!kept.known) {
      c.err << kNoEarlierUpdate << "\n";
      return kTrouble;
    }
    if (!kept.error.empty()) {
      c.err << "error: " << kept.error << "\n";
      return kTrouble;
    }
    specs = {{true, pathText(kept.folder)}, specs[0]};
    files = kept.manifest.files;
  }
  // Configurations first: their banks give the layout the folders are read with.
  for (std::size_t i = 0; i < 2; ++i)
    if (!specs[i].folder && !compileSide(c, specs[i].text, sides[i])) return kTrouble;
  const CompileResult fresh = newConfigurationLayout(c.variant);
  if (!fresh.ok()) {
    c.err << "error: " << fresh.error << "\n";
    return kTrouble;
  }
  const CompileOutput& layout = sides[1].compiled   ? *sides[1].compiled
                                : sides[0].compiled ? *sides[0].compiled
                                                    : fresh.output;
  // A product without a compile family has no banks: nothing could be compared, so nothing is
  // said to be equal.
  if (layout.banks.empty()) {
    c.err << "error: this product writes no bank files to compare";
    for (const std::string& remark : layout.remarks)
      c.err << " (" << remark << ")";
    c.err << "\n";
    return kTrouble;
  }
  for (std::size_t i = 0; i < 2; ++i)
    if (specs[i].folder && !readSide(c, utf8Path(specs[i].text), layout, files, sides[i]))
      return kTrouble;

  const std::vector<BankChange> changes = diffBanks(sides[0].banks, sides[1].banks, &fresh.output);
  c.out << (json ? diffJson(changes) : diffText(changes));
  return changes.empty() ? kSame : kDiffer;
}

const CliRegistrar kDiff({"diff",
                          "diff A B [--json] | diff NAME --sent   changed fields with their "
                          "sources (A, B: NAME or --banks DIR; 0 same, 1 differ, 2 trouble)",
                          runDiff});

} // namespace
} // namespace tess::cli
