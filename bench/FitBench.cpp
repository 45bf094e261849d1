// A fit of the sample character's body to its own keypoints (the walk pose from a three-
// quarter view, 512 × 512) should take under 50 ms on one core, and the sample with hands
// fitted to its body and hand points (its fingers curled) hardly more: the time of one fit,
// and its ratio to the floor measured in the same run, placing the 18 body points of the pose
// a thousand times (the step the fit repeats).

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "model/BoneRoles.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "posing/FingerCurl.h"
#include "posing/FitToKeypoints.h"
#include "posing/JointLimits.h"
#include "render/Camera.h"
#include "tools/SampleCharacter.h"

namespace {

std::string walkPose() {
  std::ifstream file(GLILVAN_SOURCE_DIR "/poses/walk.txt");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Every finger joint of the model folded halfway to a fist.
void curlFingers(Model& model) {
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    for (int finger = 0; finger < fingerCount; ++finger) curlFinger(model, side, static_cast<Finger>(finger), 0.5);
  }
}

void fitBench(benchmark::State& state, const ArchiveDescription& character) {
  std::vector<Model> models;
  std::string error;
  if (!buildSceneModel(models, writeArchive(character), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Model& model = models.front();
  const FacePoints face = findFacePoints(model);
  model.readPose(walkPose());
  for (int b = 0; b < model.boneCount(); ++b) keepBoneInRange(model, b);
  curlFingers(model);
  model.position = {-40.0, 30.0, -200.0};
  const ViewImage image{512, 512, 45.0};
  CameraMatrices camera;
  camera.modelview = viewMatrix({35.0, 10.0, 300.0});
  camera.projection = projectionMatrix(image);
  camera.viewport[2] = image.width;
  camera.viewport[3] = image.height;
  const OpenPosePerson person = openPosePerson(model, face, camera);
  const HandPoints hands{person.leftHand, person.rightHand};

  const auto floorStart = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(bodyScenePoints(model, face));
  const double floorMs = millisecondsSince(floorStart);

  KeypointFit fit;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!fitToKeypoints(model, face, person.body, hands, image, fit, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(fit);
  }
  const double fitMs = millisecondsSince(start) / static_cast<double>(state.iterations());
  state.counters["msPerFit"] = fitMs;
  state.counters["worstPixels"] = fit.worstPixels;
  state.counters["floorMs"] = floorMs;
  state.counters["vsFloor"] = fitMs / floorMs;
}

void BM_FitBody(benchmark::State& state) { fitBench(state, sampleCharacter()); }
void BM_FitBodyAndHands(benchmark::State& state) { fitBench(state, sampleCharacterWithHands()); }

BENCHMARK(BM_FitBody)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitBodyAndHands)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
