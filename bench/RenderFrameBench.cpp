// One normal frame of the sample character at 640 × 480 on the offscreen context: solid with
// the hard shadow, with the soft shadow, as fogged wireframe and split by the clip plane. Each
// is reported in milliseconds per frame and against a floor frame (clear and swap only)
// measured in the same run. Every frame ends with glFinish, so the time is the GL work done.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/Frame.h"
#include "app/state/InteractionState.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "support/SampleScene.h"

namespace {

constexpr int floorFrames = 500;

void floorFrame() {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  platform::swapBuffers(*mainWindow);
  glFinish();
}

void renderedFrame() {
  renderFrame();
  glFinish();
}

// Milliseconds per floor frame, measured now.
double floorMilliseconds() {
  floorFrame();
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < floorFrames; ++frame) floorFrame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / floorFrames;
}

enum class Scene { Floor, HardShadow, SoftShadow, Wireframe, ClipPlane };

const char* sceneName(Scene scene) {
  switch (scene) {
    case Scene::Floor:
      return "clear and swap";
    case Scene::HardShadow:
      return "solid, hard shadow";
    case Scene::SoftShadow:
      return "solid, soft shadow";
    case Scene::Wireframe:
      return "wireframe, hard shadow";
    case Scene::ClipPlane:
      return "clip plane, hard shadow";
  }
  return "";
}

// The start state, seen from 20 degrees above so that the shadow on the plane shows.
void setUpScene(Scene scene) {
  resetInteractionState();
  interaction.currentModel = &models.front();
  interaction.selectedBone = &models.front().bone(0);
  interaction.cameraPitch = 20.0;
  interaction.softShadows = scene == Scene::SoftShadow;
  interaction.wireframe = scene == Scene::Wireframe;
  interaction.clipPlaneMode = scene == Scene::ClipPlane;
  // The clip plane through the character's middle.
  interaction.clipPlanePosition = Vector3(0.0, -180.0, -400.0);
}

void BM_Frame(benchmark::State& state) {
  startSampleScene("RenderFrameBench");
  const Scene scene = static_cast<Scene>(state.range(0));
  setUpScene(scene);
  const double floorMs = floorMilliseconds();
  const auto draw = scene == Scene::Floor ? floorFrame : renderedFrame;
  draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) draw();
  const double frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.counters["msPerFrame"] = frameMs;
  state.counters["floorMs"] = floorMs;
  state.counters["vsFloor"] = frameMs / floorMs;
  state.SetLabel(sceneName(scene));
}

BENCHMARK(BM_Frame)
    ->ArgName("scene")
    ->DenseRange(static_cast<int>(Scene::Floor), static_cast<int>(Scene::ClipPlane))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
