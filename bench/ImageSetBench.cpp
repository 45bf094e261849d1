// glilvan-render's image sets of the sample character at 512 × 512, against a floor measured
// in the same run: as many one-draw frames (the posed triangles in one vertex array, one
// glDrawArrays) each read back whole as the set reads pictures from GL (colour, normal, depth,
// segmentation: four, the depth one read as depth). Reported: the render on the GL thread
// (the three passes, their read-backs, keypoints and legend) against that floor; the encoding
// of all five outputs' files, which the writer thread does apart; and the whole pipeline's
// time per image set with the writer overlapping the next render, files written and synced.

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "app/ImageScene.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "app/RenderJobRun.h"
#include "imagegen/RenderWriter.h"
#include "support/OneDrawFloor.h"

namespace {

constexpr int side = 512;
constexpr int picturesFromGl = 4;
constexpr int floorSets = 40;
constexpr int pipelineSets = 40;

void startScene() {
  static bool started = false;
  if (started) return;
  started = true;
  if (!startImageScene(session(), "ImageSetBench", "ilvan2.bin", side, side)) std::exit(1);
}

RenderRequest sampleRequest(double yaw, const std::string& prefix) {
  RenderRequest request;
  request.modelPath = "ilvan2.bin";
  request.width = side;
  request.height = side;
  request.camera.orbitCharacter = true;
  request.camera.yaw = yaw;
  request.camera.pitch = 10.0;
  request.prefix = prefix;
  return request;
}

// One floor set: the one-draw frame drawn and read back once for each picture the set reads.
void floorSet(const std::vector<FloorVertex>& triangles, std::vector<uint8_t>& pixels, std::vector<float>& depth) {
  for (int picture = 0; picture < picturesFromGl; ++picture) {
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFloorTriangles(triangles, true);
    if (picture == 2) {
      glReadPixels(0, 0, side, side, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    } else {
      glReadPixels(0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
  }
  glFinish();
}

template <typename Work>
double millisecondsEach(int count, const Work& work) {
  work(0);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) work(i);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
}

void BM_ImageSet(benchmark::State& state) {
  startScene();
  FaceCache faces;
  MotionCache motions;
  std::string error;
  RenderResult result;
  if (!renderRequest(session(), sampleRequest(0.0, "unused"), faces, motions, result, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The floor under the image set's own camera, as the render left it.
  std::vector<FloorVertex> triangles = posedTriangles(*session().interaction.currentModel);
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
  std::vector<float> depth(static_cast<size_t>(side) * side);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(result.images.camera.modelview.m);
  const double floorMs = millisecondsEach(floorSets, [&](int) { floorSet(triangles, pixels, depth); });

  const auto start = std::chrono::steady_clock::now();
  int sets = 0;
  for (auto _ : state) {
    renderRequest(session(), sampleRequest(sets * 3.6, "unused"), faces, motions, result, error);
    glFinish();
    ++sets;
  }
  const double renderMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / sets;

  std::vector<OutputFile> files;
  const double encodeMs = millisecondsEach(10, [&](int) { encodeRenderFiles(result, files, error); });

  std::string folderTemplate = (std::filesystem::temp_directory_path() / "image-set-bench-XXXXXX").string();
  if (mkdtemp(folderTemplate.data()) == nullptr) {
    state.SkipWithError("cannot make a folder for the files");
    return;
  }
  const std::string folder = folderTemplate;
  const auto pipelineStart = std::chrono::steady_clock::now();
  RenderWriter writer;
  startRenderWriter(writer);
  for (int i = 0; i < pipelineSets; ++i) {
    RenderResult next;
    renderRequest(session(), sampleRequest(i * 9.0, folder + "/set" + std::to_string(i)), faces, motions, next, error);
    queueRender(writer, std::move(next), error);
  }
  finishRenderWriter(writer, WriterEnd::FlushToDisk, error);
  const double pipelineMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pipelineStart).count() /
      pipelineSets;
  std::filesystem::remove_all(folder);

  state.counters["renderMs"] = renderMs;
  state.counters["floorMs"] = floorMs;
  state.counters["vsFloor"] = renderMs / floorMs;
  state.counters["encodeMs"] = encodeMs;
  state.counters["pipelineMsPerSet"] = pipelineMs;
  state.SetLabel("all five outputs, 512 x 512");
}

BENCHMARK(BM_ImageSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
