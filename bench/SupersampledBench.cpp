// One supersampled frame of the sample character at 640 × 480 on the offscreen context,
// with hard and with soft shadows, against 64 normal frames of the same scene measured in
// the same run: the ratio shows what the read-backs, the accumulation and the tiled redraw
// add to the 64 scene renders.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Frame.h"
#include "app/WindowProc.h"
#include "app/state/InteractionState.h"
#include "platform/Window.h"
#include "render/Supersampled.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr int samplesPerFrame = 64;

// Opens the offscreen window and starts the scene on the sample character once, as the
// program does on its own window.
void startScene() {
  static bool started = false;
  if (started) return;
  started = true;
  platform::WindowOptions options;
  options.kind = platform::WindowKind::Offscreen;
  options.visible = false;
  platform::WindowError windowError = platform::WindowError::None;
  std::string message;
  mainWindow = platform::createWindow(options, windowError, message);
  if (mainWindow == nullptr) {
    std::fprintf(stderr, "SupersampledBench: cannot open an offscreen GL context: %s\n", message.c_str());
    std::exit(1);
  }
  archiveBytes = writeArchive(sampleCharacter());
  std::string error;
  if (!initScene(frameWidth, frameHeight, error)) {
    std::fprintf(stderr, "SupersampledBench: the sample character is refused: %s\n", error.c_str());
    std::exit(1);
  }
  resizeViewport(frameWidth, frameHeight);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: 64 normal frames, one per sample of a supersampled frame.
double normalFramesSeconds() {
  interaction.supersampling = false;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < samplesPerFrame; ++frame) renderFrame();
  return secondsSince(start);
}

// Reads the two figures of the timing title back, in the program's reported milliseconds.
void reportTitleTimes(benchmark::State& state) {
  long long readMs = 0;
  long long writeMs = 0;
  if (std::sscanf(platform::title(*mainWindow).c_str(), "read %lld ms, write %lld ms", &readMs, &writeMs) == 2) {
    state.counters["titleReadMs"] = static_cast<double>(readMs);
    state.counters["titleWriteMs"] = static_cast<double>(writeMs);
  }
}

void BM_SupersampledFrame(benchmark::State& state) {
  startScene();
  interaction.softShadows = state.range(0) != 0;
  const double floorSeconds = normalFramesSeconds();
  interaction.supersampling = true;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) renderFrame();
  const double frameSeconds = secondsSince(start) / static_cast<double>(state.iterations());
  interaction.supersampling = false;
  reportTitleTimes(state);
  state.counters["normal64Ms"] = floorSeconds * 1000.0;
  state.counters["vs64Frames"] = frameSeconds / floorSeconds;
  state.SetLabel(interaction.softShadows ? "soft shadows" : "hard shadows");
}

// Soft shadows make a supersampled frame 64 × 128 shadow passes: a single iteration each.
BENCHMARK(BM_SupersampledFrame)->ArgName("soft")->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SupersampledFrame)->ArgName("soft")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
