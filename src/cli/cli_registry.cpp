#include "cli/cli_registry.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tess::cli {

std::vector<CliCommand>& cliCommands() {
  static std::vector<CliCommand> commands;
  return commands;
}

bool takeFlag(CliArgs& args, const std::string& flag) {
  const auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

bool takeOption(CliArgs& args, const std::string& name, std::string& value, bool& ok) {
  const auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return false;
  if (it + 1 == args.end()) {
    ok = false;
    return false;
  }
  value = *(it + 1);
  args.erase(it, it + 2);
  return true;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        out += buf;
      } else {
        out += c;
      }
    }
  }
  return out + "\"";
}

bool openConfiguration(CliContext& context, const std::string& name, ActiveConfiguration& active) {
  active = restoreConfiguration(context.home, name);
  if (!active.isActive()) {
    context.err << "error: no configuration named '" << name << "' in "
                << context.home.projects().string() << "\n";
    return false;
  }
  return true;
}

} // namespace tess::cli
