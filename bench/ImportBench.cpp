// Importing a character of about a million triangles (the test humanoid, its boxes finely
// split, one skinned mesh) with `ilvan-archive import`, run as its own process so that its
// peak memory is its own: the time per import and the process's peak resident memory.
// And opening a glTF model as the program shows it (the archive of its skeleton and its own
// triangles skinned), against opening it through the whole archive import (simplification,
// texture packing, palette quantisation) and its skin, and against reading the file alone,
// in turn in the same run: the suite's humanoid and the sample character as exported, whose
// cut-outs give the import its textures to pack.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfExport.h"
#include "gltf/GltfImport.h"
#include "gltf/GltfRead.h"
#include "gltf/SkinnedImport.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/SkinnedMesh.h"
#include "support/GltfTestModels.h"
#include "tools/SampleCharacter.h"

extern char** environ;

namespace {

// Each box face split 59 by 59: 24 boxes of 12 * 59 * 59 triangles.
constexpr int boxSegments = 59;

// The model's file once written, removed at the end.
std::string writtenModel;
// The sample character's export once written, removed at the end.
std::string writtenSample;

// The model's file in the current directory, written once; its triangle count.
const std::string& modelPath(size_t& triangles) {
  static size_t count = 0;
  static const std::string path = [] {
    gltftest::ModelOptions options;
    options.boxSegments = boxSegments;
    const tinygltf::Model model = gltftest::humanoidModel(gltftest::humanoid(gltftest::mixamoNames), options);
    for (const tinygltf::Primitive& primitive : model.meshes[0].primitives) {
      count += model.accessors[static_cast<size_t>(primitive.indices)].count / 3;
    }
    const std::vector<uint8_t> glb = gltftest::glbBytes(model);
    const std::string file = "import-bench-" + std::to_string(::getpid()) + ".glb";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    writtenModel = file;
    return file;
  }();
  triangles = count;
  return path;
}

void ImportMillionTriangles(benchmark::State& state) {
  size_t triangles = 0;
  const std::string& model = modelPath(triangles);
  const std::string tool =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "ilvan-archive").string();
  const std::string archive = model + ".bin";
  long peakKilobytes = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{tool, "import", model, archive};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = 0;
    rusage usage{};
    const bool ran = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
                     ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    posix_spawn_file_actions_destroy(&actions);
    if (!ran) {
      state.SkipWithError("ilvan-archive import failed");
      break;
    }
    peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["peakMB"] = static_cast<double>(peakKilobytes) / 1024.0;
  std::filesystem::remove(archive);
}
BENCHMARK(ImportMillionTriangles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The sample character exported as a .glb in the current directory, written once.
const std::string& sampleExport() {
  static const std::string path = [] {
    const std::string file = "import-bench-sample-" + std::to_string(::getpid()) + ".glb";
    std::vector<Model> models;
    std::string error;
    const std::vector<uint8_t> archive = writeArchive(sampleCharacter());
    if (!buildSceneModel(models, archive, error) ||
        !exportGltfFile(models[0], archive, file, defaultExportScale, error)) {
      std::fprintf(stderr, "ImportBench: the sample cannot be exported: %s\n", error.c_str());
      std::exit(1);
    }
    writtenSample = file;
    return file;
  }();
  return path;
}

enum class Opening { ReadOnly, Direct, ThroughArchive };

// Opens the model at path one way; false when it cannot be opened.
bool openOnce(const std::string& path, Opening how) {
  std::string error;
  ImportReport report;
  std::vector<uint8_t> archive;
  if (how == Opening::ReadOnly) {
    ImportScene scene;
    return readGltfFile(path, scene, error);
  }
  if (how == Opening::Direct) {
    SkinnedMesh skin;
    return openGltfCharacter(path, {}, archive, skin, report, error);
  }
  ImportPlacement placement;
  if (!importGltf(path, {}, archive, report, error, &placement)) return false;
  const SkinnedMesh skin = skinnedMeshOf(std::move(placement));
  benchmark::DoNotOptimize(skin.indices.data());
  return true;
}

// Seconds one opening takes, over a few.
double openingSeconds(const std::string& path, Opening how) {
  constexpr int openings = 5;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < openings; ++i) {
    if (!openOnce(path, how)) {
      std::fprintf(stderr, "ImportBench: %s cannot be opened\n", path.c_str());
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / openings;
}

// Argument 0: the suite's humanoid; 1: the sample's export. Each iteration times the three
// ways in turn; the counters are medians over the iterations.
void OpenGltfModel(benchmark::State& state) {
  const std::string path = state.range(0) == 0 ? std::string(GLILVAN_SOURCE_DIR) + "/tests/gltf/data/suite_humanoid.glb"
                                               : sampleExport();
  std::vector<double> read;
  std::vector<double> direct;
  std::vector<double> through;
  for (auto _ : state) {
    read.push_back(openingSeconds(path, Opening::ReadOnly));
    direct.push_back(openingSeconds(path, Opening::Direct));
    through.push_back(openingSeconds(path, Opening::ThroughArchive));
    state.SetIterationTime(direct.back());
  }
  const auto median = [](std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  state.counters["readMs"] = median(read) * 1e3;
  state.counters["directMs"] = median(direct) * 1e3;
  state.counters["throughArchiveMs"] = median(through) * 1e3;
  state.counters["directVsRead"] = median(direct) / median(read);
  state.counters["throughArchiveVsRead"] = median(through) / median(read);
}
BENCHMARK(OpenGltfModel)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!writtenModel.empty()) std::filesystem::remove(writtenModel);
  if (!writtenSample.empty()) std::filesystem::remove(writtenSample);
  return 0;
}
