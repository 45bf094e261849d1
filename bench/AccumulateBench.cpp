// The accumulation of batches of read-back samples and the final averaging of a 640 × 480
// image, against memcpy of the same image measured in the same run. The accumulation counts
// every image of a batch: its bytes per second are image bytes added into the sums.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/Accumulate.h"

namespace {

constexpr size_t imageBytes = 4 * 640 * 480;  // 1228800
// The largest batch measured: that many distinct images, as the render reads back.
constexpr int maxBatch = 8;

struct Buffers {
  std::vector<std::vector<uint8_t>> images;
  std::vector<const uint8_t*> imagePointers;
  std::vector<uint8_t> copy = std::vector<uint8_t>(imageBytes);
  std::vector<uint16_t> sums = std::vector<uint16_t>(imageBytes);

  Buffers() {
    for (int k = 0; k < maxBatch; ++k) {
      std::vector<uint8_t>& image = images.emplace_back(imageBytes);
      for (size_t i = 0; i < imageBytes; ++i) image[i] = static_cast<uint8_t>(i * 131 + k);
      imagePointers.push_back(image.data());
    }
    for (size_t i = 0; i < imageBytes; ++i) sums[i] = static_cast<uint16_t>(i * 7 % 16000);
  }

  const std::vector<uint8_t>& image() const { return images.front(); }
};

Buffers& buffers() {
  static Buffers instance;
  return instance;
}

void copyImage(Buffers& b, int) { std::memcpy(b.copy.data(), b.image().data(), imageBytes); }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Image bytes per second of memcpy, the floor: the best of short batches of copies over a
// few tens of milliseconds, so that a passing disturbance does not lower it.
double memcpyBytesPerSecond() {
  Buffers& b = buffers();
  constexpr int batches = 30;
  constexpr int copiesPerBatch = 20;
  double best = 0.0;
  for (int batch = 0; batch < batches; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int copy = 0; copy < copiesPerBatch; ++copy) {
      copyImage(b, 1);
      benchmark::ClobberMemory();
    }
    best = std::max(best, copiesPerBatch * static_cast<double>(imageBytes) / secondsSince(start));
  }
  return best;
}

// Calls run once per benchmark iteration, on batch images each time, and reports the image
// bytes per second and, as "vsMemcpy", their ratio to the memcpy floor measured just before
// and just after (the better of the two).
void runAgainstMemcpy(benchmark::State& state, void (*run)(Buffers&, int), int batch = 1) {
  Buffers& b = buffers();
  const double floorBefore = memcpyBytesPerSecond();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    run(b, batch);
    benchmark::ClobberMemory();
  }
  const double seconds = secondsSince(start);
  const double floor = std::max(floorBefore, memcpyBytesPerSecond());
  const double bytes = static_cast<double>(state.iterations()) * batch * static_cast<double>(imageBytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["vsMemcpy"] = bytes / seconds / floor;
}

void BM_Memcpy(benchmark::State& state) { runAgainstMemcpy(state, copyImage); }

// One pass adding a batch of state.range(0) distinct images into the sums.
template <void (*kernel)(uint16_t*, const uint8_t* const*, int, size_t)>
void BM_Accumulate(benchmark::State& state) {
  runAgainstMemcpy(
      state, [](Buffers& b, int batch) { kernel(b.sums.data(), b.imagePointers.data(), batch, imageBytes); },
      static_cast<int>(state.range(0)));
}

template <void (*kernel)(uint8_t*, const uint16_t*, size_t)>
void BM_Average(benchmark::State& state) {
  runAgainstMemcpy(state, [](Buffers& b, int) { kernel(b.copy.data(), b.sums.data(), imageBytes); });
}

BENCHMARK(BM_Memcpy)->UseRealTime();
BENCHMARK(BM_Accumulate<accumulateSamples>)
    ->Name("BM_AccumulateSamples")
    ->ArgName("batch")
    ->RangeMultiplier(2)
    ->Range(1, maxBatch)
    ->UseRealTime();
BENCHMARK(BM_Accumulate<accumulateSamplesScalar>)
    ->Name("BM_AccumulateSamplesScalar")
    ->ArgName("batch")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime();
BENCHMARK(BM_Average<averageSamples>)->Name("BM_AverageSamples")->UseRealTime();
BENCHMARK(BM_Average<averageSamplesScalar>)->Name("BM_AverageSamplesScalar")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
