// Motion: loading a ten-minute capture at 120 frames a second (72,000 frames, 31 joints and
// 96 channels as motion-capture databases write them) as keys on the sample, against reading
// the same file's bytes measured in the same run, with the heap's peak over the load; and
// evaluating the pose of those keys at a time onto the sample's bones, against one normal
// frame of the sample measured in the same run (it must stay under 1 % of a frame); and the
// library's thumbnails of 24 poses (the starter poses twice over), against that frame.

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "state/ModelGl.h"
#include "render/PoseThumbnail.h"
#include "model/SceneBuild.h"
#include "archive/ArchiveWriter.h"
#include "motion/MotionImport.h"
#include "support/TestSession.h"
#include "support/SampleScene.h"
#include "tools/SampleCharacter.h"

// The heap in use and its peak, counted by every allocation of the program.
namespace {
// Both counters are atomic because operator new and delete may run on several threads at once.
// Their initial values are constants, so they are ready before any static object allocates.
std::atomic<size_t> heapInUse{0};
std::atomic<size_t> heapPeak{0};

// Adds the block's usable size, which may exceed the size asked for. uncounted() can query the
// same figure from the pointer alone, so no size has to be stored with the block.
void* counted(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  const size_t now = heapInUse += malloc_usable_size(block);
  size_t peak = heapPeak.load();
  // A failed exchange reloads peak with the value another thread stored. The loop ends once this
  // thread's figure is in place or the stored peak is already at least as high.
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

__attribute__((noinline)) void uncounted(void* block) {
  if (block == nullptr) return;
  // The size has to be read before the free, since the block may not be touched afterwards.
  heapInUse -= malloc_usable_size(block);
  std::free(block);
}
}  // namespace

// These replacements hold for the whole program and belong together: a block added by new must be
// subtracted by delete, or heapInUse drifts. Memory taken with malloc directly is not counted.
void* operator new(size_t size) { return counted(std::malloc(size)); }
void* operator new[](size_t size) { return counted(std::malloc(size)); }
void operator delete(void* block) noexcept { uncounted(block); }
void operator delete[](void* block) noexcept { uncounted(block); }
// The size passed in is ignored, because it can be smaller than the usable size that was added.
void operator delete(void* block, size_t) noexcept { uncounted(block); }
void operator delete[](void* block, size_t) noexcept { uncounted(block); }

namespace {

// 72000 frames at 120 a second last 600 seconds, the length at which BM_EvaluatePose wraps its
// time.
constexpr int captureFrames = 72000;
constexpr double captureFrameTime = 1.0 / 120.0;

// parent is an index into captureJoints, or -1 for the root, and x, y, z is the offset from that
// parent. The root must stay at index 0, where writeJoint() starts and which it writes as ROOT.
struct CaptureJoint {
  const char* name;
  int parent;
  double x, y, z;
};

// A motion-capture database's skeleton: 31 joints, the hips with six channels.
constexpr CaptureJoint captureJoints[] = {
    {"Hips", -1, 0, 0, 0},
    {"LHipJoint", 0, 0, 0, 0},
    {"LeftUpLeg", 1, 1.6, -1.7, 0.8},
    {"LeftLeg", 2, 2.4, -6.6, 0},
    {"LeftFoot", 3, 2.5, -6.9, 0},
    {"LeftToeBase", 4, 0.1, -0.3, 2.1},
    {"RHipJoint", 0, 0, 0, 0},
    {"RightUpLeg", 6, -1.6, -1.7, 0.8},
    {"RightLeg", 7, -2.4, -6.6, 0},
    {"RightFoot", 8, -2.5, -6.9, 0},
    {"RightToeBase", 9, -0.1, -0.3, 2.1},
    {"LowerBack", 0, 0, 0, 0},
    {"Spine", 11, 0, 2.1, -0.1},
    {"Spine1", 12, 0, 2.1, 0},
    {"Neck", 13, 0, 2.3, 0},
    {"Neck1", 14, 0, 1.5, 0},
    {"Head", 15, 0, 1.5, 0},
    {"LeftShoulder", 13, 0, 0, 0},
    {"LeftArm", 17, 3.6, 0.9, 0},
    {"LeftForeArm", 18, 5.2, 0, 0},
    {"LeftHand", 19, 3.4, 0, 0},
    {"LeftFingerBase", 20, 0, 0, 0},
    {"LeftHandIndex1", 21, 0.7, 0, 0},
    {"LThumb", 20, 0, 0, 0},
    {"RightShoulder", 13, 0, 0, 0},
    {"RightArm", 24, -3.6, 0.9, 0},
    {"RightForeArm", 25, -5.2, 0, 0},
    {"RightHand", 26, -3.4, 0, 0},
    {"RightFingerBase", 27, 0, 0, 0},
    {"RightHandIndex1", 28, -0.7, 0, 0},
    {"RThumb", 27, 0, 0, 0},
};
constexpr int captureJointCount = sizeof captureJoints / sizeof captureJoints[0];

// Writes the joint and, by recursion, everything below it. Children are found by scanning the
// table for their parent index, so they come out in table order, nested inside this joint's
// braces.
void writeJoint(std::FILE* file, int joint) {
  const CaptureJoint& j = captureJoints[joint];
  std::fprintf(file, "%s %s\n{\nOFFSET %.5f %.5f %.5f\n", joint == 0 ? "ROOT" : "JOINT", j.name, j.x, j.y, j.z);
  // The root has its three positions before its rotations, and the frame lines in capturePath()
  // must give their values in that same order.
  std::fprintf(file, joint == 0 ? "CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n"
                                : "CHANNELS 3 Zrotation Yrotation Xrotation\n");
  bool leaf = true;
  for (int child = 0; child < captureJointCount; ++child) {
    if (captureJoints[child].parent == joint) {
      writeJoint(file, child);
      leaf = false;
    }
  }
  // A joint without children is closed by an End Site, which the BVH format expects at the end of
  // a chain.
  if (leaf) std::fprintf(file, "End Site\n{\nOFFSET 0 0.5 0\n}\n");
  std::fprintf(file, "}\n");
}

// The capture file, written once: a walk of swinging limbs with four decimals a value.
const std::string& capturePath() {
  // The file is written during the first call only. The process id in its name keeps simultaneous
  // runs apart.
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("glilvan-motion-bench-" + std::to_string(getpid()) + ".bvh"))
            .string();
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) {
      std::fprintf(stderr, "MotionBench: cannot write %s\n", file.c_str());
      std::exit(1);
    }
    std::fprintf(out, "HIERARCHY\n");
    writeJoint(out, 0);
    std::fprintf(out, "MOTION\nFrames: %d\nFrame Time: %.7f\n", captureFrames, captureFrameTime);
    for (int frame = 0; frame < captureFrames; ++frame) {
      const double t = frame * captureFrameTime;
      // The root's position: at t = 10 s it has drifted 3 sideways and moved 120 forward, while
      // its height swings between 16.8 and 17.2.
      std::fprintf(out, "%.4f %.4f %.4f", 0.3 * t, 17.0 + 0.2 * std::sin(6.0 * t), 12.0 * t);
      // Channels 3 to 95 are the 93 rotations of 31 joints, which with the three positions make 96
      // values a line. The phase step of 0.7 keeps neighbouring channels from moving alike.
      for (int channel = 3; channel < 3 + 3 * captureJointCount; ++channel) {
        std::fprintf(out, " %.4f", 35.0 * std::sin(3.0 * t + 0.7 * channel));
      }
      std::fprintf(out, "\n");
    }
    std::fclose(out);
    std::atexit([] { std::remove(capturePath().c_str()); });
    return file;
  }();
  return path;
}

const Model& restModel() {
  static const std::vector<Model> built = [] {
    std::vector<Model> result;
    std::string error;
    if (!buildSceneModel(result, writeArchive(sampleCharacter()), error)) std::exit(1);
    return result;
  }();
  return built[0];
}

// Copies the orientations the bones have now, in bone order. They are the rest pose only while the
// model is unposed; BM_PoseThumbnails also uses this to capture a pose just read.
std::vector<Quaternion> restOf(const Model& model) {
  std::vector<Quaternion> rest;
  for (const Bone& bone : model.bones) rest.push_back(bone.orientation);
  return rest;
}

PoseKeys loaded() {
  PoseKeys keys;
  std::string error;
  // Any result other than Read ends the program, so no benchmark goes on with missing keys.
  if (readMotionFile(capturePath(), restModel(), restOf(restModel()), {}, keys, error) != FileReadResult::Read) {
    std::fprintf(stderr, "MotionBench: the capture is refused: %s\n", error.c_str());
    std::exit(1);
  }
  return keys;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One normal frame of the sample scene, in seconds.
double normalFrameSeconds() {
  constexpr int frames = 50;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    renderFrame(session());
    // Waits until GL has finished drawing, so the time covers the frame itself and not just the
    // issuing of its commands.
    glFinish();
  }
  return secondsSince(start) / frames;
}

void BM_LoadTenMinuteCapture(benchmark::State& state) {
  const std::string& path = capturePath();
  // The file and the rest model are made before the clock starts, so neither counts in the floor
  // or the load.
  const std::vector<Quaternion> rest = restOf(restModel());
  auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> bytes;
  std::string error;
  readRegularFile(path, size_t{1} << 30, bytes, error);
  const double floor = secondsSince(start);
  const size_t fileBytes = bytes.size();
  bytes = {};
  double peak = 0.0;
  start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const size_t before = heapInUse;
    // The peak restarts from the present use, so earlier allocations do not show in it.
    heapPeak = before;
    PoseKeys keys;
    readMotionFile(path, restModel(), rest, {}, keys, error);
    benchmark::DoNotOptimize(keys.orientations.data());
    // Taken while keys is still alive, so it covers the keys and the reader's temporary memory.
    // Each iteration overwrites it, and the last one is reported.
    peak = static_cast<double>(heapPeak - before);
  }
  const double seconds = secondsSince(start) / static_cast<double>(state.iterations());
  state.counters["fileMB"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["loadSeconds"] = seconds;
  state.counters["peakHeapMB"] = peak / 1e6;
  state.counters["vsFileRead"] = seconds / floor;
}

void BM_EvaluatePose(benchmark::State& state) {
  startSampleScene("MotionBench");
  const PoseKeys keys = loaded();
  Model& model = session().models[0];
  std::vector<Quaternion> pose(model.bones.size());
  const double frameSeconds = normalFrameSeconds();
  double time = 0.0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    time += 7.31;  // a different stretch of the ten minutes each time
    // After 82 steps the time is 599.42; the next gives 606.73 and wraps to 6.73, so the second
    // lap samples other times than the first.
    if (time > 600.0) time -= 600.0;
    evaluatePose(keys, time, pose, model.position);
    // Orientations are matched by index, so this model needs the same bone order as restModel(),
    // for which the keys were read.
    for (size_t b = 0; b < pose.size(); ++b) model.bones[b].orientation = pose[b];
    benchmark::DoNotOptimize(model.bones.data());
  }
  const double seconds = secondsSince(start) / static_cast<double>(state.iterations());
  state.counters["frameMs"] = frameSeconds * 1e3;
  state.counters["vsFrame"] = seconds / frameSeconds;
}

void BM_PoseThumbnails(benchmark::State& state) {
  startSampleScene("MotionBench");
  Model& model = session().models[0];
  std::vector<std::vector<Quaternion>> poses;
  const std::vector<Quaternion> rest = restOf(model);
  for (const auto& entry : std::filesystem::directory_iterator(std::string(GLILVAN_SOURCE_DIR) + "/poses")) {
    std::string error;
    readPoseFile(model, entry.path().string(), error);
    poses.push_back(restOf(model));
    // Back to rest, so that each file is read onto the same starting pose and the frame below is
    // measured at rest.
    for (size_t b = 0; b < rest.size(); ++b) model.bones[b].orientation = rest[b];
  }
  // The count is fixed first because the loop grows poses: 12 starters become 24.
  const size_t starters = poses.size();
  for (size_t i = 0; i < starters; ++i) poses.push_back(poses[i]);
  const double frameSeconds = normalFrameSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const std::vector<Quaternion>& pose : poses) {
      // Each thumbnail is deleted as soon as it is rendered, so they do not pile up over the
      // iterations.
      deletePoseThumbnail(renderPoseThumbnail(model, session().sceneGl.front(), pose));
    }
    glFinish();
  }
  const double seconds = secondsSince(start) / static_cast<double>(state.iterations());
  state.counters["thumbnails"] = static_cast<double>(poses.size());
  state.counters["allSeconds"] = seconds;
  // The time of the whole set against one frame, not the time of a single thumbnail.
  state.counters["vsFrame"] = seconds / frameSeconds;
}

BENCHMARK(BM_LoadTenMinuteCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EvaluatePose)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PoseThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
