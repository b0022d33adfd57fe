// Telegram decoding speed over the real meter telegrams of the test data, and the whole
// `mbus decode FILE --json` command over a large log of them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "mbus/telegram_report.h"

namespace {

std::vector<tess::mbus::Bytes> loadFrames() {
  namespace fs = std::filesystem;
#ifdef TESS_TEST_DATA
  const fs::path dir = fs::path(TESS_TEST_DATA) / "mbus-frames";
#else
  const fs::path dir =
      fs::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "mbus-frames";
#endif
  std::vector<tess::mbus::Bytes> frames;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".hex") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    auto hex = tess::mbus::parseHexBytes(text.str());
    if (hex.error.empty()) frames.push_back(std::move(hex.bytes));
  }
  return frames;
}

void DecodeRealTelegrams(benchmark::State& state) {
  const auto frames = loadFrames();
  std::size_t bytes = 0;
  for (const auto& f : frames)
    bytes += f.size();
  if (frames.empty()) {
    state.SkipWithError("no telegrams found");
    return;
  }
  for (auto _ : state) {
    for (const auto& f : frames) {
      auto t = tess::mbus::decodeTelegram(f);
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["telegrams"] = static_cast<double>(frames.size());
}
BENCHMARK(DecodeRealTelegrams);

// The full decode as a replay of a log runs it: one result reused from telegram to telegram.
void ReplayRealTelegrams(benchmark::State& state) {
  const auto frames = loadFrames();
  std::size_t bytes = 0;
  for (const auto& f : frames)
    bytes += f.size();
  if (frames.empty()) {
    state.SkipWithError("no telegrams found");
    return;
  }
  tess::mbus::DecodedTelegram t;
  for (auto _ : state) {
    for (const auto& f : frames) {
      tess::mbus::decodeTelegramInto(f, t);
      benchmark::DoNotOptimize(t.records.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(ReplayRealTelegrams);

// A building's log: the real telegrams many times over in a shuffled (fixed) order, replayed into
// one result; record counts change from telegram to telegram as they do in a real log.
void ReplayShuffledLog(benchmark::State& state) {
  const auto frames = loadFrames();
  if (frames.empty()) {
    state.SkipWithError("no telegrams found");
    return;
  }
  std::vector<const tess::mbus::Bytes*> log;
  for (int copy = 0; copy < 50; ++copy)
    for (const auto& f : frames)
      log.push_back(&f);
  std::mt19937 random(7);
  std::shuffle(log.begin(), log.end(), random);
  std::size_t bytes = 0;
  for (const auto* f : log)
    bytes += f->size();
  tess::mbus::DecodedTelegram t;
  for (auto _ : state) {
    for (const auto* f : log) {
      tess::mbus::decodeTelegramInto(*f, t);
      benchmark::DoNotOptimize(t.records.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["telegrams"] = static_cast<double>(log.size());
}
BENCHMARK(ReplayShuffledLog);

// The structural decode alone (codes, positions, scaled numbers, indexes; no texts).
void ParseRealTelegrams(benchmark::State& state) {
  const auto frames = loadFrames();
  std::size_t bytes = 0;
  for (const auto& f : frames)
    bytes += f.size();
  if (frames.empty()) {
    state.SkipWithError("no telegrams found");
    return;
  }
  tess::mbus::TelegramInfo info;
  std::vector<tess::mbus::RecordInfo> records;
  for (auto _ : state) {
    for (const auto& f : frames) {
      tess::mbus::parseTelegram(f, info, records);
      benchmark::DoNotOptimize(records.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(ParseRealTelegrams);

// A building's log as the command reads it: the real telegrams in a shuffled (fixed) order, one
// per line as hexadecimal text, until `bytes` telegram bytes. Returns the telegram bytes.
std::size_t writeLog(const std::filesystem::path& file, std::size_t bytes) {
  const auto frames = loadFrames();
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, frames.size() - 1);
  std::string text;
  std::size_t total = 0;
  while (total < bytes) {
    const auto& f = frames[pick(random)];
    text += tess::mbus::toHex(f);
    text += '\n';
    total += f.size();
  }
  std::ofstream(file, std::ios::binary) << text;
  return total;
}

// The command's own path in this process: hexadecimal text to bytes, frames, decode, one JSON
// line per telegram into one buffer.
void DecodeLogToJson(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "tess-bench-mbus";
  std::filesystem::create_directories(dir);
  const auto file = dir / "log.txt";
  const std::size_t bytes = writeLog(file, 1 << 20);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string hexText = text.str();
  tess::mbus::DecodedTelegram t;
  tess::mbus::ReportBuffer out;
  for (auto _ : state) {
    const auto hex = tess::mbus::parseHexBytes(hexText);
    for (const auto& piece : tess::mbus::splitFrames(hex.bytes)) {
      tess::mbus::decodeTelegramInto(piece.bytes, t);
      tess::mbus::appendTelegramJson(out, t);
      out.append("\n");
      if (out.size() >= (1 << 16)) {
        benchmark::DoNotOptimize(out.view().data());
        out.clear();
      }
    }
    out.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(DecodeLogToJson)->Unit(benchmark::kMillisecond);

#ifdef TESS_CLI_PATH
// The whole command as a user runs it, `tesselator-cli mbus decode FILE --json` with its output
// to /dev/null, over an 8 MB log. Timed by the command's CPU time, which a busy machine disturbs
// far less than the wall clock.
void DecodeCommandJson(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "tess-bench-mbus";
  std::filesystem::create_directories(dir / "home");
  const auto file = dir / "log.txt";
  const std::size_t bytes = writeLog(file, 8 << 20);
  const std::string home = (dir / "home").string();
  const std::string path = file.string();
  std::vector<std::string> args = {TESS_CLI_PATH, "--home", home, "mbus", "decode", path, "--json"};
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  auto childCpu = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  for (auto _ : state) {
    const double before = childCpu();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start tesselator-cli");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) { // 1: an invalid telegram in the log
      state.SkipWithError("tesselator-cli failed");
      break;
    }
    state.SetIterationTime(childCpu() - before);
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(DecodeCommandJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

} // namespace

BENCHMARK_MAIN();
