// Replays a fuzz target without libFuzzer: every file of the corpus folders, then inputs made
// from them by seeded mutation (bytes changed, inserted, removed, cut, spliced), so a test run
// covers the target in seconds. Usage: replay [--generated N] [--seed S] FOLDER...
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string mutate(const std::vector<std::string>& corpus, std::mt19937& rng) {
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
  std::string s = corpus[pick(corpus.size())];
  const int edits = 1 + static_cast<int>(rng() % 8);
  static const char kTokens[][12] = {"<",  ">",  "\"", "=",     "/>", "<!--", "-->", "&amp;",
                                     "\0", "\r", "-1", "99999", "0x", "$",    "STR", "68"};
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = pick(s.size() + 1);
    switch (rng() % 6) {
    case 0:
      if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng());
      break;
    case 1: s.insert(at, 1, static_cast<char>(rng())); break;
    case 2:
      if (at < s.size()) s.erase(at, 1 + pick(16));
      break;
    case 3: s.resize(pick(s.size() + 1)); break;
    case 4: {
      const std::string& other = corpus[pick(corpus.size())];
      const std::size_t from = pick(other.size() + 1);
      s.insert(at, other.substr(from, pick(64)));
      break;
    }
    default: {
      const char* token = kTokens[pick(std::size(kTokens))];
      s.insert(at, token[0] == '\0' ? std::string(1, '\0') : std::string(token));
    }
    }
  }
  return s;
}

} // namespace

int main(int argc, char** argv) {
  long generated = 2000;
  unsigned seed = 1;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--generated" && i + 1 < argc) {
      generated = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::error_code ec;
      for (const auto& e : std::filesystem::recursive_directory_iterator(arg, ec))
        if (e.is_regular_file()) {
          std::ifstream in(e.path(), std::ios::binary);
          corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
  }
  if (corpus.empty()) {
    std::cerr << "no corpus files\n";
    return 2;
  }
  for (const std::string& input : corpus)
    run(input);
  std::mt19937 rng(seed);
  for (long n = 0; n < generated; ++n)
    run(mutate(corpus, rng));
  std::cout << corpus.size() << " corpus inputs and " << generated << " generated inputs passed\n";
  return 0;
}
