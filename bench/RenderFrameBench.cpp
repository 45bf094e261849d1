// One normal frame of the sample character at 640 × 480 on the offscreen context: solid with
// the hard shadow, with the soft shadow, as fogged wireframe, split by the clip plane, and solid
// with the hard shadow and readable overlays (outlined text and marker). Each
// is reported in milliseconds per frame and against floors measured in the same run: a frame
// that only clears and swaps; the one-draw floor: the sample's triangles as posed, with their
// colours, in one vertex array drawn with one glDrawArrays under the frame's camera (for the
// soft shadow scene: that frame plus 128 soft-shadow passes of the array, each depth only,
// darkening quad and depth clear); and the pass floor: every pass the frame makes, each as one
// glDrawArrays of the array in that pass's state (the hard shadow black and flattened, then the
// model filled, as fogged polygon-mode lines, or split by the clip plane into both). The pass
// floor over the one-draw floor is the least the frame could cost against the one-draw floor.
// Every frame ends with glFinish, so the time is the GL work.
// Then the sample with five-fingered hands (62 bones, the fingers curled) beside the sample of
// 32 bones, each frame (solid, hard shadow) against its own one-draw floor.
// Last, the sample's bones carry a skinned mesh of 50,000 triangles in place of their parts
// (coloured, or a textured cut-out), a bone turning every frame so that each frame poses the
// skin anew, against the one-draw floor of the same triangles as posed.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "app/WindowProc.h"
#include "archive/ArchiveWriter.h"
#include "model/BoneRoles.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "platform/Window.h"
#include "render/Camera.h"
#include "render/SceneView.h"
#include "render/DrawLists.h"
#include "state/ModelGl.h"
#include "render/ScenePasses.h"
#include "render/SkinTextureUpload.h"
#include "support/OneDrawFloor.h"
#include "support/SampleScene.h"
#include "support/HandsCharacter.h"
#include "support/SkinnedCharacter.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr int floorFrames = 500;
constexpr int oneDrawFrames = 100;
constexpr int softFloorFrames = 4;
constexpr int skinnedTriangles = 50000;
constexpr int turningBone = 12;  // l_arm_lower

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
  loadViewMatrix(interactionCamera(session().interaction));
  if (softPasses) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    for (int k = 0; k < softShadowPassCount; ++k) oneDrawShadowPass(k);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
  }
  drawFloorTriangles(floorTriangles, true);
  platform::swapBuffers(*session().window);
  glFinish();
}

enum class Scene { Floor, HardShadow, SoftShadow, Wireframe, ClipPlane, ReadableOverlays };

// The array as fogged polygon-mode lines in white, as the wireframe pass draws its outlines.
void drawFloorOutlines() {
  enableWireframeFog();
  glColor3f(1.0f, 1.0f, 1.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  drawFloorTriangles(floorTriangles, false);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_FOG);
}

// The pass floor of a frame with the hard shadow: the shadow as one draw of the array, black
// and flattened onto the plane, then the model pass of the scene, each part one draw. The clip
// plane lies level through the plane position setUpScene gives, wireframe above, solid below.
void passFloorFrame(Scene scene) {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  loadViewMatrix(interactionCamera(session().interaction));
  glPushMatrix();
  glColor3f(0.0f, 0.0f, 0.0f);
  applyShadowProjection(shadowPlaneNormal, 0.0, shadowLightDirection);
  drawFloorTriangles(floorTriangles, false);
  glPopMatrix();
  if (scene == Scene::Wireframe) {
    drawFloorOutlines();
  } else if (scene == Scene::ClipPlane) {
    const double level = session().interaction.clipPlanePosition.y;
    const GLdouble above[4] = {0.0, 1.0, 0.0, -level};
    const GLdouble below[4] = {0.0, -1.0, 0.0, level};
    glEnable(GL_CLIP_PLANE0);
    glClipPlane(GL_CLIP_PLANE0, above);
    drawFloorOutlines();
    glClipPlane(GL_CLIP_PLANE0, below);
    drawFloorTriangles(floorTriangles, true);
    glDisable(GL_CLIP_PLANE0);
  } else {
    drawFloorTriangles(floorTriangles, true);
  }
  platform::swapBuffers(*session().window);
  glFinish();
}

void floorFrame() {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  platform::swapBuffers(*session().window);
  glFinish();
}

void renderedFrame() {
  renderFrame(session());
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

// Milliseconds per frame of draw over the benchmark's iterations, after one unmeasured frame.
template <typename Draw>
double millisecondsPerIteration(benchmark::State& state, const Draw& draw) {
  draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) draw();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

const char* sceneName(Scene scene) {
  switch (scene) {
    case Scene::Floor: return "clear and swap";
    case Scene::HardShadow: return "solid, hard shadow";
    case Scene::SoftShadow: return "solid, soft shadow";
    case Scene::Wireframe: return "wireframe, hard shadow";
    case Scene::ClipPlane: return "clip plane, hard shadow";
    case Scene::ReadableOverlays: return "readable overlays, hard shadow";
  }
  return "";
}

// The start state, seen from 20 degrees above so that the shadow on the plane shows.
void setUpScene(Scene scene) {
  session().interaction = InteractionState{};
  session().interaction.currentModel = &session().models.front();
  session().interaction.selectedBone = &session().models.front().bone(0);
  session().interaction.cameraPitch = 20.0;
  session().interaction.softShadows = scene == Scene::SoftShadow;
  session().interaction.wireframe = scene == Scene::Wireframe;
  session().interaction.clipPlaneMode = scene == Scene::ClipPlane;
  session().interaction.readableOverlays = scene == Scene::ReadableOverlays;
  // The clip plane through the character's middle.
  session().interaction.clipPlanePosition = Vector3(0.0, -180.0, -400.0);
}

void BM_Frame(benchmark::State& state) {
  startSampleScene("RenderFrameBench");
  const Scene scene = static_cast<Scene>(state.range(0));
  setUpScene(scene);
  floorTriangles = posedTriangles(session().models.front());
  const double floorMs = millisecondsPerFrame(floorFrames, floorFrame);
  const bool soft = scene == Scene::SoftShadow;
  const double oneDrawMs = millisecondsPerFrame(soft ? softFloorFrames : oneDrawFrames, [&] { oneDrawFrame(soft); });
  const double frameMs = millisecondsPerIteration(state, scene == Scene::Floor ? floorFrame : renderedFrame);
  state.counters["msPerFrame"] = frameMs;
  state.counters["floorMs"] = floorMs;
  state.counters["vsFloor"] = frameMs / floorMs;
  state.counters["oneDrawMs"] = oneDrawMs;
  state.counters["vsOneDraw"] = frameMs / oneDrawMs;
  if (scene != Scene::Floor) {
    const double passMs = soft ? oneDrawMs : millisecondsPerFrame(oneDrawFrames, [&] { passFloorFrame(scene); });
    state.counters["passFloorMs"] = passMs;
    state.counters["vsPassFloor"] = frameMs / passMs;
    state.counters["passFloorVsOneDraw"] = passMs / oneDrawMs;
  }
  state.SetLabel(sceneName(scene));
}

BENCHMARK(BM_Frame)
    ->ArgName("scene")
    ->DenseRange(static_cast<int>(Scene::Floor), static_cast<int>(Scene::ReadableOverlays))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A frame of the sample with hands, its fingers curled, or of the sample alone, against the
// one-draw floor of the same triangles; the scene is the sample's again afterwards.
void BM_HandsFrame(benchmark::State& state) {
  startSampleScene("RenderFrameBench");
  const bool hands = state.range(0) != 0;
  restartScene(hands ? handsCharacter() : sampleCharacter(), "RenderFrameBench");
  Model& model = session().models.front();
  for (int i = humanBoneCount; i < model.boneCount(); ++i) {
    model.bone(i).orientation = model.bone(i).orientation * Quaternion::axisAngle({1.0, 0.0, 0.0}, 0.5);
  }
  setUpScene(Scene::HardShadow);
  floorTriangles = posedTriangles(model);
  const double oneDrawMs = millisecondsPerFrame(oneDrawFrames, [&] { oneDrawFrame(false); });
  const double frameMs = millisecondsPerIteration(state, renderedFrame);
  state.counters["msPerFrame"] = frameMs;
  state.counters["oneDrawMs"] = oneDrawMs;
  state.counters["vsOneDraw"] = frameMs / oneDrawMs;
  state.counters["bones"] = model.boneCount();
  state.SetLabel(hands ? "62 bones, fingers curled" : "32 bones");
  if (hands) restartScene(sampleCharacter(), "RenderFrameBench");
}

BENCHMARK(BM_HandsFrame)->ArgName("hands")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two skinned meshes of the benchmark, made on first use from the rest pose: coloured,
// and textured with see-through squares.
std::shared_ptr<SkinnedMesh> skinOf(const Model& model, bool textured) {
  static const std::shared_ptr<SkinnedMesh> coloured = tubeSkin(model, skinnedTriangles);
  static const std::shared_ptr<SkinnedMesh> checked = tubeSkin(model, skinnedTriangles, true);
  return textured ? checked : coloured;
}

// Gives the sample scene's model the skinned mesh, coloured or textured (it stays for the rest
// of the run, which is why this benchmark is registered last), and measures its frames, each
// turning one bone by a step so that the skin is posed anew, against the one-draw floor of the
// triangles (coloured: the floor does not sample the texture).
void BM_SkinnedFrame(benchmark::State& state) {
  startSampleScene("RenderFrameBench");
  Model& model = session().models.front();
  const std::shared_ptr<SkinnedMesh> skin = skinOf(model, state.range(1) != 0);
  if (model.skin != skin) {
    attachSkin(model, skin);
    buildDrawLists(model, session().sceneGl.front());
    uploadSkinTextures(model, session().sceneGl.front());
  }
  const Scene scene = static_cast<Scene>(state.range(0));
  setUpScene(scene);
  floorTriangles = posedTriangles(model);
  const bool soft = scene == Scene::SoftShadow;
  const double oneDrawMs = millisecondsPerFrame(soft ? softFloorFrames : oneDrawFrames, [&] { oneDrawFrame(soft); });
  Bone& turning = model.bone(turningBone);
  const double frameMs = millisecondsPerIteration(state, [&] {
    turning.rotateLocalZ(1.0);
    renderedFrame();
  });
  state.counters["msPerFrame"] = frameMs;
  state.counters["oneDrawMs"] = oneDrawMs;
  state.counters["vsOneDraw"] = frameMs / oneDrawMs;
  state.counters["triangles"] = static_cast<double>(model.skin->indices.size() / 3);
  state.SetLabel(std::string(state.range(1) != 0 ? "skinned, textured, " : "skinned, ") + sceneName(scene));
}

BENCHMARK(BM_SkinnedFrame)
    ->ArgNames({"scene", "textured"})
    ->Args({static_cast<int>(Scene::HardShadow), 0})
    ->Args({static_cast<int>(Scene::SoftShadow), 0})
    ->Args({static_cast<int>(Scene::HardShadow), 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
