// Feeds arbitrary bytes to the render job check as a job file's text, in a folder holding a
// model, a pose, a motion and an output folder: it never reads outside the text or ends the
// program, a refused job says why and keeps no render, and every render of an accepted job
// has a size from 1 to 4096, an output, a prefix of its own and a finite camera and time.

#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "imagegen/RenderJob.h"

namespace {

// Stops the run as a crash, so libFuzzer keeps the input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::string folder;

bool finite(const ImageCamera& c) {
  return std::isfinite(c.yaw) && std::isfinite(c.pitch) && std::isfinite(c.distance) && c.fieldOfView >= 1.0 &&
         c.fieldOfView <= 179.0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "glilvan-job-fuzz-XXXXXX").string();
  require(mkdtemp(pattern.data()) != nullptr);
  folder = pattern;
  std::ofstream(fs::path(folder) / "ilvan2.bin") << "model";
  std::ofstream(fs::path(folder) / "pose.txt") << "0 0 0 1 root\n";
  std::ofstream(fs::path(folder) / "walk.bvh")
      << "HIERARCHY\nROOT hip\n{\nOFFSET 0 0 0\n"
         "CHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\n"
         "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0\n";
  fs::create_directory(fs::path(folder) / "out");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RenderJob job;
  std::string error;
  if (!parseRenderJob(text, folder, job, error)) {
    require(!error.empty() && job.renders.empty());
    return 0;
  }
  std::set<std::string> prefixes;
  for (const RenderRequest& render : job.renders) {
    require(render.width >= 1 && render.width <= 4096 && render.height >= 1 && render.height <= 4096);
    bool writes = false;
    for (const bool output : render.outputs) writes = writes || output;
    require(writes);
    require(!render.prefix.empty() && prefixes.insert(render.prefix).second);
    require(finite(render.camera) && std::isfinite(render.motionTime) && render.motionTime >= 0.0);
    require(render.posePath.empty() || render.motionPath.empty());
  }
  return 0;
}
