// recover: a configuration read back from a folder of bank files.

#include <ostream>

#include "cli/cli_registry.h"
#include "compiler/recover.h"
#include "shell/file_util.h"

namespace tess::cli {
namespace {

std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    // With a signed char, a UTF-8 byte such as 0xC3 would be negative, pass the test for values
    // below 0x20 and index kHex out of range.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string jsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i ? ", " : "") + jsonText(items[i]);
  return out + "]";
}

// Nothing is written until the recovery has succeeded: a failed read returns before the
// configuration is created. Wrong arguments give kUsage, a failed read or write kRefused.
int runRecover(CliContext& c, const CliArgs& input) {
  CliArgs args = input;
  const bool json = takeFlag(args, "--json");
  if (args.size() != 2) {
    c.err << "usage: recover DIR NAME [--json]\n";
    return kUsage;
  }
  const RecoveredConfiguration r = recoverConfiguration(c.variant, utf8Path(args[0]));
  if (!r.ok()) {
    c.err << "error: " << r.error << "\n";
    return kRefused;
  }
  ActiveConfiguration created;
  // An empty message means success; only then are the name and folder in created printed.
  if (const std::string message = writeRecoveredConfiguration(c.home, args[1], r, c.lang, &created);
      !message.empty()) {
    c.err << "error: " << message << "\n";
    return kRefused;
  }
  // Built once for both output forms, so JSON and plain text list the same files in the same
  // order.
  std::vector<std::string> files;
  for (const auto& [file, bytes] : r.files)
    files.push_back(projectFileName(file));
  if (json) {
    c.out << "{\"name\": " << jsonText(created.name)
          << ", \"folder\": " << jsonText(pathText(created.path))
          << ", \"files\": " << jsonList(files) << ", \"not_in_banks\": " << jsonList(r.notInBanks)
          << ", \"not_recovered\": " << jsonList(r.notRecovered) << "}\n";
    return kDone;
  }
  c.out << "Recovered configuration " << created.name << " in " << pathText(created.path) << "\n";
  for (const std::string& f : files)
    c.out << "  " << f << "\n";
  for (const std::string& s : r.notInBanks)
    c.out << "not in the banks: " << s << "\n";
  for (const std::string& s : r.notRecovered)
    c.out << "not recovered: " << s << "\n";
  return kDone;
}

const CliRegistrar kRecover({"recover",
                             "recover DIR NAME [--json]      a configuration read back from banks",
                             runRecover});

} // namespace
} // namespace tess::cli
