// Checking and building the sample character from its archive bytes (no texture upload),
// against copying the same bytes measured in the same run: the ratios say how many copies of
// the archive one check or one build costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/ArchiveCheck.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"

namespace {

const std::vector<uint8_t>& sampleArchive() {
  static const std::vector<uint8_t> bytes = writeArchive(sampleCharacter());
  return bytes;
}

// The floor: one copy of the archive bytes, averaged over many copies.
double copySeconds(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> target(bytes.size());
  constexpr int copies = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < copies; ++i) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / copies;
}

template <typename Step>
void measureAgainstCopy(benchmark::State& state, Step step) {
  const std::vector<uint8_t>& bytes = sampleArchive();
  const double floor = copySeconds(bytes);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) step(bytes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["archiveBytes"] = static_cast<double>(bytes.size());
  state.counters["vsCopy"] = seconds / floor;
}

void BM_CheckArchive(benchmark::State& state) {
  measureAgainstCopy(state, [](const std::vector<uint8_t>& bytes) {
    std::string error;
    if (!checkArchive(bytes.data(), bytes.size(), error)) {
      std::fprintf(stderr, "ArchiveBench: the sample character is refused: %s\n", error.c_str());
      std::exit(1);
    }
  });
}

void BM_BuildSceneModel(benchmark::State& state) {
  measureAgainstCopy(state, [](const std::vector<uint8_t>& bytes) {
    std::vector<Model> models;
    std::string error;
    benchmark::DoNotOptimize(buildSceneModel(models, bytes, error));
    benchmark::DoNotOptimize(models.data());
  });
}

BENCHMARK(BM_CheckArchive)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BuildSceneModel)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
