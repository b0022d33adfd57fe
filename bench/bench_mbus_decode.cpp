// Telegram decoding speed over the real meter telegrams of the test data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "mbus/mbus_decoder.h"
#include "mbus/mbus_frames.h"

namespace {

std::vector<tess::mbus::Bytes> loadFrames() {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "mbus-frames";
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

} // namespace

BENCHMARK_MAIN();
