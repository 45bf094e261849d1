// Importing a character of about a million triangles (the test humanoid, its boxes finely
// split, one skinned mesh) with `ilvan-archive import`, run as its own process so that its
// peak memory is its own: the time per import and the process's peak resident memory.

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

#include "support/GltfTestModels.h"

extern char** environ;

namespace {

// Each box face split 59 by 59: 24 boxes of 12 * 59 * 59 triangles.
constexpr int boxSegments = 59;

// The model's file once written, removed at the end.
std::string writtenModel;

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
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    writtenModel = file;
    return file;
  }();
  triangles = count;
  return path;
}

void ImportMillionTriangles(benchmark::State& state) {
  size_t triangles = 0;
  const std::string& model = modelPath(triangles);
  const std::string tool = (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "ilvan-archive").string();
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!writtenModel.empty()) std::filesystem::remove(writtenModel);
  return 0;
}
