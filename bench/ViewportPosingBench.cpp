// The posing steps of the viewport against one normal frame of the sample character at 640 ×
// 480 on the offscreen context, measured in the same run: a reach step of the right hand and a
// pinned-feet step after a model move (both with the joint limits on, their dearest case)
// should each cost under 1 % of the frame, and framing the model for the orbit under one frame.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

#include "app/Frame.h"
#include "model/BoneRoles.h"
#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/PinnedFeet.h"
#include "posing/Reach.h"
#include "posing/RestPose.h"
#include "render/ModelBounds.h"
#include "render/OrbitFraming.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "support/SampleScene.h"

namespace {

constexpr int frames = 100;

// Milliseconds per normal frame of the start state, each ended with glFinish.
double frameMilliseconds() {
  session().interaction = InteractionState{};
  session().interaction.currentModel = &session().models.front();
  session().interaction.selectedBone = &session().models.front().bone(0);
  restoreRestPose(session().models.front());
  renderFrame(session());
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    renderFrame(session());
    glFinish();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

enum class Step { Reach, PinnedFeet, Framing };

const char* stepName(Step step) {
  switch (step) {
    case Step::Reach: return "reach step, limits on";
    case Step::PinnedFeet: return "pinned-feet step, limits on";
    case Step::Framing: return "orbit framing";
  }
  return "";
}

void BM_ViewportStep(benchmark::State& state) {
  startSampleScene("ViewportPosingBench");
  const Step step = static_cast<Step>(state.range(0));
  const double frameMs = frameMilliseconds();
  Model& model = session().models.front();
  restoreRestPose(model);
  const int hand = boneWithRole(BoneRole::Hand, BodySide::Right);
  const Vector3 handTip = placeBone(model, model.bone(hand)).tip;
  const FootPins pins = pinFeet(model);
  int turn = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Each step goes somewhere else, as the pointer and the hips do during a drag.
    const double wobble = static_cast<double>(turn++ % 40);
    switch (step) {
      case Step::Reach: reachTip(model, hand, handTip + Vector3(-wobble, -3.0 * wobble, -wobble), true); break;
      case Step::PinnedFeet:
        model.position = {0.0, wobble, 0.0};
        keepFeetPinned(model, pins, true);
        break;
      case Step::Framing:
        benchmark::DoNotOptimize(framingDistance(drawnBounds(model), wobble, 0.0, 4.0 / 3.0, 45.0));
        break;
    }
    benchmark::ClobberMemory();
  }
  const double stepMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
  restoreRestPose(model);
  state.counters["msPerStep"] = stepMs;
  state.counters["frameMs"] = frameMs;
  state.counters["vsFrame"] = stepMs / frameMs;
  state.SetLabel(stepName(step));
}

BENCHMARK(BM_ViewportStep)
    ->ArgName("step")
    ->DenseRange(static_cast<int>(Step::Reach), static_cast<int>(Step::Framing))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
