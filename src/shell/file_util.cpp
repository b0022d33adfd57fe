/*
 * Replaces files whole, singly or as a set, and finishes a set that was cut short. The new bytes
 * go first to flushed temporaries beside their targets, through the file_detail functions of the
 * platform, and are renamed over the targets only once the whole set is written. replaceFileSet
 * also records the set in a journal between those two stages. recoverFileSet reads that journal
 * back with parseJournal, checks each file with matches, and then renames, skips or removes. Both
 * must be given the same folder and journal name, and the names written must be among the
 * knownNames of the recovery.
 */
#include "shell/file_util.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "shell/messages.h"
#include "shell/text_util.h"

namespace tess {

// Compares only the last part of the path; the folders before it must already be spelled right.
// The first match in the folder's own listing order wins.
std::filesystem::path pathIgnoringCase(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(path, ec) || !path.has_filename()) return path;
  const std::string wanted = path.filename().string();
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (equalsIgnoreCase(it->path().filename().string(), wanted)) return it->path();
  return path;
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
  return writeFilesAtomic({{path, bytes}}, error);
}

bool writeFilesAtomic(const std::vector<std::pair<std::filesystem::path, std::string_view>>& files,
                      std::string* error) {
  std::vector<std::filesystem::path> temps;
  // Clears away the temporaries still listed in temps, so a refused set leaves nothing beside the
  // targets.
  auto fail = [&](const std::string& what) {
    for (const auto& t : temps)
      file_detail::removeFile(t);
    if (error) *error = what;
    return false;
  };
  // A folder (or anything else) where a file goes would fail the rename half way through the set.
  for (const auto& [path, bytes] : files) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link at the target is refused too. A
    // missing target passes: the file is then created by the rename.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      return fail(msg::cannotReplace(msg::kNotRegularFile, pathText(path)));
  }
  for (const auto& [path, bytes] : files) {
    std::filesystem::path tmp;
    const std::string why = file_detail::writeFlushedTemp(path, bytes, tmp);
    if (!why.empty()) return fail(why);
    temps.push_back(tmp);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string why = file_detail::replaceFile(temps[i], files[i].first);
    if (!why.empty()) {
      // The first i temporaries now carry their targets' names, so only the rest are left for fail
      // to remove. With three files and a failure at i = 1, temps[1] and temps[2] go.
      temps.erase(temps.begin(), temps.begin() + static_cast<std::ptrdiff_t>(i));
      return fail(why);
    }
  }
  // The renames themselves are entries of the folders: flushed once per folder.
  std::vector<std::filesystem::path> folders;
  for (const auto& [path, bytes] : files) {
    // A bare name such as "a.txt" has an empty parent path, which could not be opened as a folder;
    // "." stands for it.
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
  }
  for (const auto& dir : folders) {
    // No call to fail from here: each temporary has been renamed away and the targets already hold
    // the new bytes.
    const std::string why = file_detail::flushFolder(dir);
    if (!why.empty()) {
      if (error) *error = why;
      return false;
    }
  }
  return true;
}

// The value is written to the journal and compared by a later run, so a change to this calculation
// makes journals already on a disk fail their checks.
std::uint64_t contentHash(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    // Without the cast, bytes above 0x7F would be sign-extended where char is signed, and the hash
    // would differ between platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

namespace file_detail {
void (*fileSetFaultPoint)(int step) = nullptr;
} // namespace file_detail

namespace {

constexpr std::string_view kJournalHeader = "tesselator file set 1";

void faultPoint(int step) {
  if (file_detail::fileSetFaultPoint) file_detail::fileSetFaultPoint(step);
}

// size and hash describe the new contents, so one entry can check the temporary before its rename
// and the target after it.
struct JournalEntry {
  std::string name;
  std::string temp;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
};

// A temporary of name: name, ".tmp" and digits, as writeFlushedTemp makes them.
bool isTemporaryOf(std::string_view file, std::string_view name) {
  // At least one digit is required. For "a.cfg", the name "a.cfg.tmp42" has 11 characters, more
  // than 5 + 4, and its rest "42" passes; "a.cfg.tmp" has just 9 and is refused.
  if (file.size() <= name.size() + 4 || file.substr(0, name.size()) != name ||
      file.substr(name.size(), 4) != ".tmp")
    return false;
  const std::string_view digits = file.substr(name.size() + 4);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t parseNumber(std::string_view text, int base, bool& ok) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  // ok is only ever lowered, so one flag can gather the result of several fields. Overflow, an
  // empty field and characters left after the number all clear it.
  ok = ok && ec == std::errc() && end == text.data() + text.size() && !text.empty();
  return v;
}

// The journal's lines: name TAB temporary TAB size TAB hash (hex). Only names the set may hold
// and their own temporaries are accepted, so a damaged journal never points outside the folder.
bool parseJournal(std::string_view text, const std::vector<std::string>& knownNames,
                  std::vector<JournalEntry>& out) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false; // every line ends with its newline
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // A header with no lines after it is valid and gives an empty set.
  if (lines.empty() || lines[0] != kJournalHeader) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view fields[4];
    std::string_view line = lines[i];
    for (int f = 0; f < 4; ++f) {
      const std::size_t tab = line.find('\t');
      // A tab must follow fields 0 to 2 and must not follow field 3, so a line with fewer or more
      // than four fields is refused.
      if ((tab == std::string_view::npos) != (f == 3)) return false;
      fields[f] = line.substr(0, tab);
      if (tab != std::string_view::npos) line.remove_prefix(tab + 1);
    }
    JournalEntry e{std::string(fields[0]), std::string(fields[1])};
    bool ok = true;
    e.size = parseNumber(fields[2], 10, ok);
    e.hash = parseNumber(fields[3], 16, ok);
    if (!ok || std::find(knownNames.begin(), knownNames.end(), e.name) == knownNames.end() ||
        !isTemporaryOf(e.temp, e.name))
      return false;
    out.push_back(std::move(e));
  }
  return true;
}

// True when path holds exactly the bytes the journal describes.
bool matches(const std::filesystem::path& path, const JournalEntry& e) {
  std::string bytes;
  return readFileBytes(path, bytes) && bytes.size() == e.size && contentHash(bytes) == e.hash;
}

} // namespace

bool replaceFileSet(const std::filesystem::path& dir, const std::string& journalName,
                    const std::vector<FileSetEntry>& files, std::string* error) {
  std::vector<std::filesystem::path> temps;
  // For use only while no journal stands: once it does, the temporaries are what recovery needs.
  auto fail = [&](const std::string& what) {
    for (const auto& t : temps)
      file_detail::removeFile(t);
    if (error) *error = what;
    return false;
  };
  for (const FileSetEntry& f : files) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(dir / f.name, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      return fail(msg::cannotReplace(msg::kNotRegularFile, pathText(dir / f.name)));
  }
  std::string journal(kJournalHeader);
  journal += '\n';
  // Numbers the fault points. Two files give 0 and 1 after the temporaries, 2 after the journal, 3
  // and 4 after the renames and 5 before the journal is removed.
  int step = 0;
  for (const FileSetEntry& f : files) {
    std::filesystem::path tmp;
    const std::string why = file_detail::writeFlushedTemp(dir / f.name, f.bytes, tmp);
    if (!why.empty()) return fail(why);
    temps.push_back(tmp);
    // A 64-bit value takes at most 16 hex digits; to_chars writes no terminator, so end marks
    // where the text stops.
    char hash[17];
    const auto end = std::to_chars(hash, hash + 16, contentHash(f.bytes), 16).ptr;
    // The layout must stay in step with parseJournal. A name must hold no tab or newline, as those
    // separate the fields and lines.
    journal += f.name + '\t' + pathText(tmp.filename()) + '\t' + std::to_string(f.bytes.size()) +
               '\t' + std::string(hash, end) + '\n';
    faultPoint(step++);
  }
  // From here on the new set is complete on the disk: a kill leaves the journal to finish it.
  const std::filesystem::path journalPath = dir / journalName;
  std::string why;
  if (!writeFileAtomic(journalPath, journal, &why)) return fail(why);
  faultPoint(step++);
  for (std::size_t i = 0; i < files.size(); ++i) {
    why = file_detail::replaceFile(temps[i], dir / files[i].name);
    if (!why.empty()) {
      // The journal and the temporaries left stay for recovery: removing them here would leave
      // the files renamed so far beside old ones.
      if (error) *error = why;
      return false;
    }
    faultPoint(step++);
  }
  // The renames must be on the disk before the journal goes, or a power cut could undo some of
  // them with nothing left to finish the set.
  why = file_detail::flushFolder(dir);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  faultPoint(step++);
  file_detail::removeFile(journalPath);
  return true;
}

FileSetRecovery recoverFileSet(const std::filesystem::path& dir, const std::string& journalName,
                               const std::vector<std::string>& knownNames) {
  FileSetRecovery r;
  const std::filesystem::path journalPath = dir / journalName;
  std::string text;
  std::string readWhy;
  const bool hasJournal = readFileBytes(journalPath, text, &readWhy);
  // ENOENT simply means there is nothing to finish. A journal that exists but cannot be read ends
  // the recovery here, before the sweep below could delete temporaries it names.
  if (!hasJournal && errno != ENOENT) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(journalPath, ec))) {
      r.error = msg::journalCannotBeRead(pathText(journalPath), readWhy);
      return r;
    }
  }
  std::vector<JournalEntry> entries;
  if (hasJournal) {
    std::string failure;
    if (!parseJournal(text, knownNames, entries)) {
      failure = msg::kJournalDamaged;
      entries.clear();
      // A damaged journal cannot tell which files it covered, so all known names are listed for
      // removal; only the name of these entries is used.
      for (const std::string& name : knownNames)
        entries.push_back({name, {}, 0, 0});
    } else {
      for (const JournalEntry& e : entries) {
        const std::filesystem::path target = dir / e.name;
        const std::filesystem::path temp = dir / e.temp;
        // An intact temporary means its rename has not happened yet. Repeating this after another
        // interruption does no harm, since finished files take the branch below.
        if (matches(temp, e)) {
          const std::string why = file_detail::replaceFile(temp, target);
          if (!why.empty()) {
            r.error = why;
            return r; // journal kept: the next run tries again
          }
          r.completed.push_back(e.name);
        } else if (!matches(target, e)) {
          failure = msg::newFileLost(e.name);
          break;
        }
      }
    }
    if (!failure.empty()) {
      // Old and new files may stand side by side: none of them may reach a device.
      for (const JournalEntry& e : entries)
        file_detail::removeFile(dir / e.name);
      r.completed.clear();
      r.error = msg::fileSetNotFinished(pathText(dir), failure);
    }
    // Same order as in replaceFileSet: flush first, then drop the journal. If the flush fails
    // after a finished set, the journal stays for the next run.
    const std::string why = file_detail::flushFolder(dir);
    if (!why.empty() && r.error.empty()) {
      r.error = why;
      return r;
    }
    file_detail::removeFile(journalPath);
  }
  // Temporaries that no journal names: writes cut short before the set was complete.
  std::vector<std::filesystem::path> leftovers;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = pathText(it->path().filename());
    bool leftover = isTemporaryOf(file, journalName);
    for (const std::string& name : knownNames)
      leftover = leftover || isTemporaryOf(file, name);
    // A folder that happens to bear such a name is left alone.
    std::error_code typeError;
    if (leftover && it->is_regular_file(typeError)) leftovers.push_back(it->path());
  }
  for (const auto& path : leftovers)
    file_detail::removeFile(path);
  r.temporariesRemoved = static_cast<int>(leftovers.size());
  return r;
}

} // namespace tess
