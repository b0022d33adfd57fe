// Telegram decoding speed over the real meter telegrams of the test data.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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
