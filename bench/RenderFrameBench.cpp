// One normal frame of the sample character at 640 × 480 on the offscreen context: solid with
// the hard shadow, with the soft shadow, as fogged wireframe and split by the clip plane. Each
// is reported in milliseconds per frame and against floors measured in the same run: a frame
// that only clears and swaps, and the one-draw floor: the sample's triangles as posed, with
// their colours, in one vertex array drawn with one glDrawArrays under the frame's camera (for
// the soft shadow scene: that frame plus 128 soft-shadow passes of the array, each depth only,
// darkening quad and depth clear). Every frame ends with glFinish, so the time is the GL work.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "app/Frame.h"
#include "state/InteractionState.h"
#include "state/ShellState.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "render/SceneView.h"
#include "render/ScenePasses.h"
#include "support/OneDrawFloor.h"
#include "support/SampleScene.h"

namespace {

constexpr int floorFrames = 500;
constexpr int oneDrawFrames = 100;
constexpr int softFloorFrames = 4;

std::vector<FloorVertex> floorTriangles;

// One soft-shadow pass of the array: its depth along light direction k, the darkening quad
// over the whole window where that depth lies, and a depth clear.
void oneDrawShadowPass(int k) {
  glColor4f(0.25f, 0.25f, 0.25f, softShadowAlpha(k));
  glPushMatrix();
  applyShadowProjection(shadowPlaneNormal, 0.0, softShadowLightDirection(k));
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_ALWAYS);
  drawFloorTriangles(floorTriangles, false);
  glPopMatrix();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_FALSE);
  drawDarkeningQuad();
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The one-draw frame; with softPasses, the 128 shadow passes of the array before it.
void oneDrawFrame(bool softPasses) {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  applyCameraTransform();
  if (softPasses) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    for (int k = 0; k < softShadowPassCount; ++k) oneDrawShadowPass(k);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
  }
  drawFloorTriangles(floorTriangles, true);
  platform::swapBuffers(*mainWindow);
  glFinish();
}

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

// Milliseconds per frame of draw over frames frames, after one unmeasured frame.
template <typename Draw>
double millisecondsPerFrame(int frames, const Draw& draw) {
  draw();
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) draw();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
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
  floorTriangles = posedTriangles(models.front());
  const double floorMs = millisecondsPerFrame(floorFrames, floorFrame);
  const bool soft = scene == Scene::SoftShadow;
  const double oneDrawMs = millisecondsPerFrame(soft ? softFloorFrames : oneDrawFrames, [&] { oneDrawFrame(soft); });
  const auto draw = scene == Scene::Floor ? floorFrame : renderedFrame;
  draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) draw();
  const double frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.counters["msPerFrame"] = frameMs;
  state.counters["floorMs"] = floorMs;
  state.counters["vsFloor"] = frameMs / floorMs;
  state.counters["oneDrawMs"] = oneDrawMs;
  state.counters["vsOneDraw"] = frameMs / oneDrawMs;
  state.SetLabel(sceneName(scene));
}

BENCHMARK(BM_Frame)
    ->ArgName("scene")
    ->DenseRange(static_cast<int>(Scene::Floor), static_cast<int>(Scene::ClipPlane))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
