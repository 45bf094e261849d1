// One supersampled frame of the sample character at 640 × 480 on the offscreen context,
// with hard and with soft shadows, against 64 normal frames of the same scene measured in
// the same run: the ratio shows what the read-backs, the accumulation and the tiled redraw
// add to the 64 scene renders.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/Frame.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "platform/Window.h"
#include "render/Supersampled.h"
#include "support/SampleScene.h"

namespace {

constexpr int samplesPerFrame = 64;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: 64 normal frames, one per sample of a supersampled frame.
double normalFramesSeconds() {
  session().interaction.supersampling = false;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < samplesPerFrame; ++frame) renderFrame(session());
  return secondsSince(start);
}

// Reads the two figures of the timing title back, in the program's reported milliseconds.
void reportTitleTimes(benchmark::State& state) {
  long long readMs = 0;
  long long writeMs = 0;
  if (std::sscanf(platform::title(*session().window).c_str(), "read %lld ms, write %lld ms", &readMs, &writeMs) == 2) {
    state.counters["titleReadMs"] = static_cast<double>(readMs);
    state.counters["titleWriteMs"] = static_cast<double>(writeMs);
  }
}

void BM_SupersampledFrame(benchmark::State& state) {
  startSampleScene("SupersampledBench");
  session().interaction.softShadows = state.range(0) != 0;
  const double floorSeconds = normalFramesSeconds();
  session().interaction.supersampling = true;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) renderFrame(session());
  const double frameSeconds = secondsSince(start) / static_cast<double>(state.iterations());
  session().interaction.supersampling = false;
  reportTitleTimes(state);
  state.counters["normal64Ms"] = floorSeconds * 1000.0;
  state.counters["vs64Frames"] = frameSeconds / floorSeconds;
  state.SetLabel(session().interaction.softShadows ? "soft shadows" : "hard shadows");
}

// Soft shadows make a supersampled frame 64 × 128 shadow passes: a single iteration each.
BENCHMARK(BM_SupersampledFrame)->ArgName("soft")->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SupersampledFrame)->ArgName("soft")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
