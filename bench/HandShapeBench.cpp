// A hand shape put on the sample with hands and its skin posed anew, against a frame of the
// same character measured in the same run. The character carries a skinned mesh of 50,000
// triangles on its 62 bones (fingers included) in place of its parts, so a shape's cost is
// what a user waits for on a big imported character: the shape's turns of the fifteen finger
// bones, then the linear blend skinning of every vertex. The frame is solid with the hard
// shadow at 640 × 480, a finger turning every frame so that each poses the skin anew. Reported
// as microseconds per shape and the shape's share of a frame (meant to stay under 1 %).

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/Frame.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "posing/HandShapes.h"
#include "render/DrawLists.h"
#include "render/SkinTextureUpload.h"
#include "render/SkinnedDrawing.h"
#include "state/InteractionState.h"
#include "support/SampleScene.h"
#include "support/SkinnedCharacter.h"
#include "support/TestSession.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr int skinnedTriangles = 50000;
constexpr int frames = 40;

// The sample with hands as the scene's one model, its skin the tubes of skinnedTriangles,
// seen from 20 degrees above; made once.
Model& handsScene() {
  static Model* model = [] {
    startSampleScene("HandShapeBench");
    restartScene(sampleCharacterWithHands(), "HandShapeBench");
    Model& scene = session().models.front();
    attachSkin(scene, tubeSkin(scene, skinnedTriangles));
    buildDrawLists(scene, session().sceneGl.front());
    uploadSkinTextures(scene, session().sceneGl.front());
    session().interaction.cameraPitch = 20.0;
    return &scene;
  }();
  return *model;
}

// Milliseconds per frame over frames frames, a finger bone turning a step each frame.
double millisecondsPerFrame(Model& model) {
  Bone& finger = model.bone(fingerBone(model, BodySide::Right, Finger::Index, 1));
  const auto frame = [&] {
    finger.rotateLocalZ(1.0);
    renderFrame(session());
    glFinish();
  };
  frame();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

// Puts the shape on the right hand, as a full-strength apply does, and poses the skin for it.
void applyShape(Model& model, HandShape shape) {
  HandPose pose;
  handShapePose(model, BodySide::Right, shape, pose);
  for (const FingerBonePose& finger : pose) model.bone(finger.bone).orientation = finger.orientation;
  poseSkinnedMesh(model);
}

void BM_HandShapeAndSkin(benchmark::State& state) {
  Model& model = handsScene();
  const double frameMs = millisecondsPerFrame(model);
  // Fist and open in turn, so every apply changes the pose and the skin is posed anew.
  bool fist = false;
  applyShape(model, HandShape::Open);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    fist = !fist;
    applyShape(model, fist ? HandShape::Fist : HandShape::Open);
    benchmark::DoNotOptimize(model.skin->posed.positions.data());
  }
  const double shapeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.counters["shapeUs"] = shapeMs * 1000.0;
  state.counters["frameMs"] = frameMs;
  state.counters["shareOfFrame"] = shapeMs / frameMs;
  state.counters["vertices"] = static_cast<double>(model.skin->vertexCount());
  state.SetLabel("62 bones, 50,000 skinned triangles");
}

BENCHMARK(BM_HandShapeAndSkin)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
