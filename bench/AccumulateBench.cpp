// The accumulation of one read-back sample and the final averaging of a 640 × 480 image,
// against memcpy of the same image measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/Accumulate.h"

namespace {

constexpr size_t imageBytes = 4 * 640 * 480;  // 1228800

struct Buffers {
  std::vector<uint8_t> image = std::vector<uint8_t>(imageBytes);
  std::vector<uint8_t> copy = std::vector<uint8_t>(imageBytes);
  std::vector<uint16_t> sums = std::vector<uint16_t>(imageBytes);

  Buffers() {
    for (size_t i = 0; i < imageBytes; ++i) {
      image[i] = static_cast<uint8_t>(i * 131);
      sums[i] = static_cast<uint16_t>(i * 7 % 16000);
    }
  }
};

Buffers& buffers() {
  static Buffers instance;
  return instance;
}

// Image bytes per second of memcpy, the floor: best of several timed batches.
double memcpyBytesPerSecond() {
  Buffers& b = buffers();
  constexpr int batches = 7;
  constexpr int copiesPerBatch = 50;
  double best = 0.0;
  for (int batch = 0; batch < batches; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int copy = 0; copy < copiesPerBatch; ++copy) {
      std::memcpy(b.copy.data(), b.image.data(), imageBytes);
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::max(best, copiesPerBatch * static_cast<double>(imageBytes) / elapsed.count());
  }
  return best;
}

// Runs body once per benchmark iteration and reports the image bytes per second and, as
// "vsMemcpy", their ratio to memcpy's measured just before.
template <typename Body>
void runAgainstMemcpy(benchmark::State& state, Body body) {
  const double floor = memcpyBytesPerSecond();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(imageBytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["vsMemcpy"] = bytes / elapsed.count() / floor;
}

void BM_Memcpy(benchmark::State& state) {
  Buffers& b = buffers();
  runAgainstMemcpy(state, [&] { std::memcpy(b.copy.data(), b.image.data(), imageBytes); });
}

template <void (*kernel)(uint16_t*, const uint8_t*, size_t)>
void BM_Accumulate(benchmark::State& state) {
  Buffers& b = buffers();
  runAgainstMemcpy(state, [&] { kernel(b.sums.data(), b.image.data(), imageBytes); });
}

template <void (*kernel)(uint8_t*, const uint16_t*, size_t)>
void BM_Average(benchmark::State& state) {
  Buffers& b = buffers();
  runAgainstMemcpy(state, [&] { kernel(b.copy.data(), b.sums.data(), imageBytes); });
}

BENCHMARK(BM_Memcpy)->UseRealTime();
BENCHMARK(BM_Accumulate<accumulateSample>)->Name("BM_AccumulateSample")->UseRealTime();
BENCHMARK(BM_Accumulate<accumulateSampleScalar>)->Name("BM_AccumulateSampleScalar")->UseRealTime();
BENCHMARK(BM_Average<averageSamples>)->Name("BM_AverageSamples")->UseRealTime();
BENCHMARK(BM_Average<averageSamplesScalar>)->Name("BM_AverageSamplesScalar")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
