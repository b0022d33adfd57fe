// info, lang dump, new, list.

#include <ostream>

#include "cli/cli_registry.h"
#include "shell/file_util.h"
#include "shell/settings.h"
#include "shell/text_util.h"

namespace tess::cli {
namespace {

// A negative captionEntry marks a step without a language entry; its caption is then the same in
// each language.
std::string stepCaption(const LanguageTable& lang, Step step) {
  const StepInfo& info = stepInfo(step);
  return info.captionEntry >= 0 ? lang[info.captionEntry] : info.fixedCaption;
}

// Gathers the facts once and prints them as one JSON object or as aligned text. The two forms are
// written separately, so a new fact has to be added to both.
int runInfo(CliContext& c, const CliArgs& argsIn) {
  CliArgs args = argsIn;
  const bool json = takeFlag(args, "--json");
  if (!args.empty()) {
    c.err << "usage: info [--json]\n";
    return kUsage;
  }
  const VariantInfo& v = variantInfo(c.variant);
  const auto rows = stepRows(c.variant);
  const auto files = projectFiles(c.variant);
  // Empty for a variant without a document code: JSON then shows null, the text form (none).
  const auto doc = documentCode(c.variant);
  if (json) {
    auto& o = c.out;
    o << "{\"variant\": " << v.variant << ", \"model\": " << jsonQuote(v.model)
      << ", \"software_code\": " << jsonQuote(softwareCode(c.variant))
      << ", \"hardware_code\": " << jsonQuote(hardwareCode(c.variant))
      << ", \"document_code\": " << (doc ? jsonQuote(*doc) : "null")
      << ", \"title\": " << jsonQuote(windowTitle(c.variant))
      << ", \"title_pair\": " << jsonQuote(v.titlePair)
      << ", \"description\": " << jsonQuote(v.description)
      << ", \"version\": " << jsonQuote(v.version) << ", \"steps\": [";
    // The steps form an array of arrays, one inner array per row. Two rows of two and one captions
    // come out as [["a", "b"], ["c"]].
    for (size_t r = 0; r < rows.size(); ++r) {
      o << (r ? ", [" : "[");
      for (size_t i = 0; i < rows[r].size(); ++i)
        o << (i ? ", " : "") << jsonQuote(stepCaption(c.lang, rows[r][i]));
      o << "]";
    }
    o << "], \"step_labels\": " << v.stepLabels << ", \"files\": [";
    for (size_t i = 0; i < files.size(); ++i)
      o << (i ? ", " : "") << jsonQuote(projectFileName(files[i]));
    // secondGroup is a pointer that may be null; it is tested before use because streaming a null
    // char pointer is undefined.
    o << "], \"second_group\": " << (v.secondGroup ? jsonQuote(v.secondGroup) : "null")
      << ", \"scan_decode\": " << (hasScanDecode(c.variant) ? "true" : "false")
      << ", \"vendor_link\": " << (hasVendorLink(c.variant) ? "true" : "false") << "}\n";
    return kDone;
  }
  auto& o = c.out;
  o << "Title:        " << windowTitle(c.variant) << "\n"
    << "Variant:      " << v.variant << "\n"
    << "Model:        " << v.model << "\n"
    << "Software:     " << softwareCode(c.variant) << "  version " << v.version << "\n"
    << "Hardware:     " << hardwareCode(c.variant) << "\n"
    << "Document:     " << (doc ? *doc : "(none)") << "\n"
    << "Description:  " << v.description << "\n"
    << "Steps (" << v.stepLabels << " labels):\n";
  // Rows are numbered from 1 here. Each row must hold at least one step, since the first is read
  // without a test, and at most two captions are shown; the JSON form prints the whole row.
  for (size_t r = 0; r < rows.size(); ++r) {
    o << "  Row " << r + 1 << ": " << stepCaption(c.lang, rows[r][0]);
    if (rows[r].size() > 1) o << " | " << stepCaption(c.lang, rows[r][1]);
    o << "\n";
  }
  // This step is printed on a line of its own after the rows, and only for variants that have it.
  if (hasScanDecode(c.variant)) o << "  Also: " << stepCaption(c.lang, Step::ScanDecode) << "\n";
  o << "Files:       ";
  for (ProjectFile f : files)
    o << " " << projectFileName(f);
  o << "\nParameter group below GB_PROFINET: " << (v.secondGroup ? v.secondGroup : "(none)")
    << "\n";
  return kDone;
}

// Line breaks and tabs inside an entry are replaced by two-character escapes, because runLang uses
// a tab between number and text and a newline after each entry. An entry with a real line break
// would otherwise spread over two output lines.
std::string escapeLine(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n')
      out += "\\n";
    else if (ch == '\t')
      out += "\\t";
    else if (ch == '\r')
      out += "\\r";
    else
      out += ch;
  }
  return out;
}

// Prints each index from 0 to kSize - 1, a tab and the escaped text, so entry i stands on output
// line i + 1.
int runLang(CliContext& c, const CliArgs& args) {
  if (args.size() != 1 || args[0] != "dump") {
    c.err << "usage: lang dump\n";
    return kUsage;
  }
  for (int i = 0; i < LanguageTable::kSize; ++i)
    c.out << i << "\t" << escapeLine(c.lang[i]) << "\n";
  return kDone;
}

// createConfiguration returns an empty message on success. On failure the rule it filled in
// follows the message in parentheses, and created is not used.
int runNew(CliContext& c, const CliArgs& args) {
  if (args.size() != 1) {
    c.err << "usage: new NAME\n";
    return kUsage;
  }
  ActiveConfiguration created;
  std::string rule;
  const std::string message = createConfiguration(c.home, args[0], c.lang, &created, &rule);
  if (!message.empty()) {
    c.err << message << " (" << rule << ")\n";
    return kRefused;
  }
  c.out << "Created configuration " << created.name << " in " << pathText(created.path) << "\n";
  return kDone;
}

// With no configurations it prints nothing and still returns kDone, so a script sees an empty list
// and not an error.
int runList(CliContext& c, const CliArgs& args) {
  if (!args.empty()) {
    c.err << "usage: list\n";
    return kUsage;
  }
  for (const std::string& name : listConfigurations(c.home))
    c.out << name << "\n";
  return kDone;
}

// runInfo is local to this file and is referred to only here; without this object the command
// could not be reached.
const CliRegistrar kInfo({"info",
                          "info [--json]                 identity, version, steps, files, groups",
                          runInfo});
// The count in this text is written by hand, while runLang loops to LanguageTable::kSize; a change
// of the table size has to be made here too.
const CliRegistrar kLang({"lang", "lang dump                     the 2100 language entries",
                          runLang});
const CliRegistrar kNew({"new", "new NAME                      create a configuration", runNew});
const CliRegistrar kList({"list", "list                          list the configurations",
                          runList});

} // namespace
} // namespace tess::cli
