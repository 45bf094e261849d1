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
#include "render/BoneFrames.h"
#include "render/ScenePasses.h"
#include "support/SampleScene.h"

namespace {

constexpr int floorFrames = 500;
constexpr int oneDrawFrames = 100;
constexpr int softFloorFrames = 4;

// One corner of the one-draw floor's triangles, in scene coordinates.
struct FloorVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint8_t rgba[4] = {255, 255, 255, 255};
};

// Every primitive of the model as posed now, as triangles: a quad's strip as its two triangles,
// colour-only corners with their colours (translucent ones at half alpha), cut-outs white.
std::vector<FloorVertex> posedTriangles(const Model& model) {
  std::vector<FloorVertex> vertices;
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& meshFrame) {
    for (const Primitive& primitive : bone.primitives) {
      static constexpr int triangleCorners[] = {0, 1, 2};
      static constexpr int quadCorners[] = {0, 1, 2, 2, 1, 3};
      const bool quad = primitive.code == opaqueQuadCode;
      const bool known = quad || primitive.code == opaqueTriangleCode || primitive.code == translucentTriangleCode ||
                         primitive.code == texturedTriangleCode;
      if (!known) continue;
      for (int i = 0; i < (quad ? 6 : 3); ++i) {
        const int corner = quad ? quadCorners[i] : triangleCorners[i];
        const MeshVertex& v = bone.vertices[static_cast<size_t>(primitive.vertexOffsets[corner] >> 3)];
        const Vector4 p = transformPoint(meshFrame, v.x, v.y, v.z);
        FloorVertex& out = vertices.emplace_back();
        out.x = static_cast<float>(p.x);
        out.y = static_cast<float>(p.y);
        out.z = static_cast<float>(p.z);
        if (primitive.code == texturedTriangleCode) continue;
        for (int c = 0; c < 3; ++c) out.rgba[c] = primitive.colors[corner][c];
        out.rgba[3] = primitive.code == translucentTriangleCode ? 128 : 255;
      }
    }
  });
  return vertices;
}

std::vector<FloorVertex> floorTriangles;

void drawFloorTriangles(bool withColours) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(FloorVertex), &floorTriangles[0].x);
  if (withColours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FloorVertex), floorTriangles[0].rgba);
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(floorTriangles.size()));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// One soft-shadow pass of the array: its depth along light direction k, the darkening quad
// over the whole window where that depth lies, and a depth clear.
void oneDrawShadowPass(int k) {
  glColor4f(0.25f, 0.25f, 0.25f, softShadowAlpha(k));
  glPushMatrix();
  applyShadowProjection(shadowPlaneNormal, 0.0, softShadowLightDirection(k));
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_ALWAYS);
  drawFloorTriangles(false);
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
  drawFloorTriangles(true);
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
