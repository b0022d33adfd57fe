// The cost of durable saves: writeFileAtomic / writeFilesAtomic (temporary flushed to the disk,
// renamed, folder flushed) against the same temporary-and-rename without any flush. Files go to
// TESS_BENCH_DIR (default: a folder in the current one); a tmpfs there would hide the flushes.
// Times are wall-clock: the cost is waiting for the disk, not the processor.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/file_util.h"

namespace {

namespace fs = std::filesystem;

fs::path benchDir() {
  static const fs::path dir = [] {
    const char* chosen = std::getenv("TESS_BENCH_DIR");
    fs::path d = chosen ? fs::path(chosen) : fs::current_path() / "bench-file-save";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string content(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>(i * 131 + (i >> 8));
  return s;
}

// The save as it was before the flushes: temporary, rename, nothing forced to the disk.
void writeUnflushed(const fs::path& path, const std::string& bytes) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  fs::rename(tmp, path);
}

void BM_SaveFile(benchmark::State& state, bool durable) {
  const std::string bytes = content(static_cast<std::size_t>(state.range(0)));
  const fs::path path = benchDir() / "ParGen.xml";
  for (auto _ : state) {
    if (durable) {
      if (!tess::writeFileAtomic(path, bytes)) state.SkipWithError("write failed");
    } else {
      writeUnflushed(path, bytes);
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A bank set: range(0) files of range(1) bytes, replaced together.
void BM_SaveBankSet(benchmark::State& state, bool durable) {
  const std::string bytes = content(static_cast<std::size_t>(state.range(1)));
  std::vector<std::pair<fs::path, std::string_view>> files;
  for (int i = 0; i < state.range(0); ++i)
    files.push_back({benchDir() / ("bank" + std::to_string(i + 1) + ".bin"), bytes});
  for (auto _ : state) {
    if (durable) {
      if (!tess::writeFilesAtomic(files)) state.SkipWithError("write failed");
    } else {
      for (const auto& [path, b] : files)
        writeUnflushed(path, bytes);
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

} // namespace

BENCHMARK_CAPTURE(BM_SaveFile, durable, true)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveFile, unflushed, false)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveBankSet, durable, true)
    ->Args({4, 64 << 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveBankSet, unflushed, false)
    ->Args({4, 64 << 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(benchDir(), ec);
  return 0;
}
