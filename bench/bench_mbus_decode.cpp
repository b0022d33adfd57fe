// Telegram decoding speed over the real meter telegrams of the test data, and the whole
// `mbus decode FILE --json` command over large logs of them. The comparison with another decoder
// library is not made here: none is packaged for the machines this project builds on.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"
#include "mbus/telegram_log.h"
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
// per line as hexadecimal text, until the file holds `textBytes`. Written in pieces, so that a log
// of hundreds of megabytes costs no more memory than a small one.
struct Log {
  std::size_t telegrams = 0;
  std::size_t telegramBytes = 0;
  std::vector<std::uint32_t> order; // index into the frames, telegram by telegram
};
Log writeLog(const std::vector<tess::mbus::Bytes>& frames, const std::filesystem::path& file,
             std::size_t textBytes) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, frames.size() - 1);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  Log log;
  std::string text;
  std::size_t written = 0;
  while (written < textBytes) {
    const std::size_t i = pick(random);
    text += tess::mbus::toHex(frames[i]);
    text += '\n';
    log.order.push_back(static_cast<std::uint32_t>(i));
    log.telegramBytes += frames[i].size();
    if (text.size() >= (1 << 20)) {
      written += text.size();
      out << text;
      text.clear();
    }
  }
  out << text;
  log.telegrams = log.order.size();
  return log;
}

// The command's own path in this process: hexadecimal text to bytes, frames, decode, one JSON
// line per telegram into one buffer.
void DecodeLogToJson(benchmark::State& state) {
  const auto frames = loadFrames();
  if (frames.empty()) {
    state.SkipWithError("no telegrams found");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "tess-bench-mbus";
  std::filesystem::create_directories(dir);
  const auto file = dir / "log.txt";
  const std::size_t bytes = writeLog(frames, file, 2 << 20).telegramBytes;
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

// Where the command's time goes, stage by stage, in this process over the same 2 MB log: the log
// read line by line into frames (0), with the structural decode (1), with the decoded texts (2),
// with the JSON lines (3). Each stage includes those before it; MB/s of telegram bytes.
void DecodeLogStages(benchmark::State& state) {
  const auto frames = loadFrames();
  if (frames.empty()) {
    state.SkipWithError("no telegrams found");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "tess-bench-mbus";
  std::filesystem::create_directories(dir);
  const auto file = dir / "stages-log.txt";
  const std::size_t bytes = writeLog(frames, file, 2 << 20).telegramBytes;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string hexText = text.str();
  std::filesystem::remove(file);
  const auto stage = state.range(0);
  tess::mbus::TelegramInfo info;
  std::vector<tess::mbus::RecordInfo> records;
  tess::mbus::DecodedTelegram t;
  tess::mbus::ReportBuffer out;
  std::size_t pieces = 0;
  for (auto _ : state) {
    tess::mbus::TelegramLogReader reader([&](const tess::mbus::LogPiece& piece) {
      ++pieces;
      if (stage == 1) tess::mbus::parseTelegram(piece.bytes, info, records);
      if (stage >= 2) tess::mbus::decodeTelegramInto(piece.bytes, t);
      if (stage >= 3) {
        tess::mbus::appendTelegramJson(out, t);
        out.append("\n");
        if (out.size() >= (1 << 16)) out.clear();
      }
      benchmark::DoNotOptimize(records.data());
      benchmark::DoNotOptimize(t.records.data());
      benchmark::DoNotOptimize(out.view().data());
    });
    // In the command's pieces of 256 KiB.
    for (std::size_t at = 0; at < hexText.size(); at += 1 << 18)
      reader.feed(std::string_view(hexText).substr(at, 1 << 18));
    reader.finish();
  }
  benchmark::DoNotOptimize(pieces);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(DecodeLogStages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

#ifdef TESS_CLI_PATH
double childCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One run of a command: its exit, the lines it wrote to its output, what it wrote to its error
// output and its CPU time. `error` is set when it could not be run at all.
struct CommandRun {
  std::string error;
  int exitCode = -1;
  std::size_t lines = 0;
  std::size_t bytes = 0; // written to its output
  std::string err;
  double cpuSeconds = 0;
};

CommandRun runCommand(std::vector<std::string> args, const std::filesystem::path& errFile) {
  CommandRun run;
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) {
    run.error = "cannot make a pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const double before = childCpuSeconds();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    run.error = std::string("cannot start ") + argv[0];
    return run;
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = read(out[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
    run.bytes += static_cast<std::size_t>(n);
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.cpuSeconds = childCpuSeconds() - before;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream errIn(errFile, std::ios::binary);
  std::stringstream errText;
  errText << errIn.rdbuf();
  run.err = errText.str();
  return run;
}

// The decoder core's own speed over the telegrams of the log, in the log's order: the
// structural decode of ParseRealTelegrams, by this thread's CPU time. MB/s of telegram bytes.
double coreMegabytesPerSecond(const std::vector<tess::mbus::Bytes>& frames, const Log& log) {
  tess::mbus::TelegramInfo info;
  std::vector<tess::mbus::RecordInfo> records;
  const double start = threadCpuSeconds();
  for (const std::uint32_t i : log.order) {
    tess::mbus::parseTelegram(frames[i], info, records);
    benchmark::DoNotOptimize(records.data());
  }
  const double seconds = threadCpuSeconds() - start;
  return static_cast<double>(log.telegramBytes) / 1e6 / seconds;
}

// The whole command as a user runs it, `tesselator-cli mbus decode FILE --json`, over a log of
// range(0) MB, timed by the command's CPU time, which a busy machine disturbs far less than the
// wall clock. Each run must list every telegram of the log (one line each) and refuse nothing;
// otherwise the benchmark fails rather than time a refusal. Beside it, in the same run, the
// decoder core over the same telegrams: `core_over_command` is how many times faster the core is
// than the command end to end (the target is at most 1.5).
// The listing is far larger than the log (`output_over_telegrams`), and merely pushing that many
// bytes down a pipe has a cost of its own: `dd` writing as many zero bytes, in the command's
// 64 KiB pieces, to the same reader. `core_over_output` is that cost against the core, the
// least `core_over_command` can be whatever the decoder and the formatting do.
void DecodeCommandJson(benchmark::State& state) {
  const auto frames = loadFrames();
  if (frames.empty()) {
    state.SkipWithError("no telegrams found");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "tess-bench-mbus";
  std::filesystem::create_directories(dir / "home");
  const auto file = dir / "command-log.txt";
  const Log log = writeLog(frames, file, static_cast<std::size_t>(state.range(0)) << 20);
  const std::vector<std::string> args = {
      TESS_CLI_PATH, "--home", (dir / "home").string(), "mbus", "decode", file.string(), "--json"};
  double commandSeconds = 0;
  double outputSeconds = 0;
  std::size_t outputBytes = 0;
  for (auto _ : state) {
    const CommandRun run = runCommand(args, dir / "command-err.txt");
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    // 1: an invalid telegram in the log, which the command lists and marks.
    if (run.exitCode != 0 && run.exitCode != 1) {
      state.SkipWithError(("tesselator-cli failed: " + run.err.substr(0, 200)).c_str());
      break;
    }
    if (!run.err.empty()) {
      state.SkipWithError(("tesselator-cli refused: " + run.err.substr(0, 200)).c_str());
      break;
    }
    if (run.lines != log.telegrams) {
      state.SkipWithError(("tesselator-cli listed " + std::to_string(run.lines) + " of " +
                           std::to_string(log.telegrams) + " telegrams")
                              .c_str());
      break;
    }
    state.SetIterationTime(run.cpuSeconds);
    commandSeconds += run.cpuSeconds;
    outputBytes = run.bytes;
    const std::size_t pieces = (run.bytes + 65535) / 65536;
    const CommandRun pipe = runCommand({"/usr/bin/dd", "if=/dev/zero", "bs=65536",
                                        "count=" + std::to_string(pieces), "status=none"},
                                       dir / "command-err.txt");
    if (!pipe.error.empty() || pipe.exitCode != 0 || pipe.bytes != pieces * 65536) {
      state.SkipWithError(("dd failed: " + pipe.error + pipe.err.substr(0, 200)).c_str());
      break;
    }
    outputSeconds += pipe.cpuSeconds;
  }
  std::filesystem::remove(file);
  if (state.iterations() == 0 || commandSeconds <= 0) return;
  const double runs = static_cast<double>(state.iterations());
  const double megabytes = static_cast<double>(log.telegramBytes) / 1e6;
  const double command = megabytes / (commandSeconds / runs);
  const double core = coreMegabytesPerSecond(frames, log);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.telegramBytes));
  state.counters["telegrams"] = static_cast<double>(log.telegrams);
  state.counters["command_MBps"] = command;
  state.counters["core_MBps"] = core;
  state.counters["core_over_command"] = core / command;
  state.counters["output_over_telegrams"] =
      static_cast<double>(outputBytes) / static_cast<double>(log.telegramBytes);
  if (outputSeconds > 0)
    state.counters["core_over_output"] = core / (megabytes / (outputSeconds / runs));
}
BENCHMARK(DecodeCommandJson)
    ->Arg(10)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif

} // namespace

BENCHMARK_MAIN();
