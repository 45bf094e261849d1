// The cost of one click's pick on the sample character at 640 × 480 on the offscreen context,
// against a normal frame (solid with the hard shadow) measured in the same run. The pick
// reads its pixel back, so it waits for its own drawing; the frame ends with glFinish.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/Frame.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "model/Model.h"
#include "support/SampleScene.h"

namespace {

constexpr int comparedFrames = 200;
// A client pixel on the character's torso in the start-up view.
constexpr int torsoX = 320;
constexpr int torsoY = 130;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds per normal frame, measured now.
double frameMilliseconds() {
  renderFrame(session());
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < comparedFrames; ++frame) {
    renderFrame(session());
    glFinish();
  }
  return millisecondsSince(start) / comparedFrames;
}

void BM_Pick(benchmark::State& state) {
  startSampleScene("PickBench");
  session().interaction = InteractionState{};
  session().interaction.currentModel = &session().models.front();
  session().interaction.selectedBone = &session().models.front().bone(0);
  const double frameMs = frameMilliseconds();
  if (boneUnderPixel(session(), torsoX, torsoY) < 0) {
    state.SkipWithError("the pixel shows no bone of the sample character");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(boneUnderPixel(session(), torsoX, torsoY));
  const double pickMs = millisecondsSince(start) / static_cast<double>(state.iterations());
  state.counters["msPerPick"] = pickMs;
  state.counters["frameMs"] = frameMs;
  state.counters["vsFrame"] = pickMs / frameMs;
}

BENCHMARK(BM_Pick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
