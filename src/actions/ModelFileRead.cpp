/*
 * Turns a model file into archive bytes and a start model, choosing the reader by the path's
 * ending alone. Both branches read into locals and fill the caller's outputs only after the last
 * step that can fail, so an early return leaves those outputs as they were.
 */
#include "actions/ModelFileRead.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <utility>

#include "gltf/GltfImport.h"
#include "gltf/SkinnedImport.h"
#include "model/SceneBuild.h"
#include "state/ProgramFiles.h"
#include "state/StartModel.h"

namespace {

// Only text is lowered, so suffix must be given in lower case: "A.GLB" ends with ".glb", but
// nothing ends with ".GLB".
bool endsWith(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char wanted, char c) { return std::tolower(static_cast<unsigned char>(c)) == wanted; });
}

}  // namespace

bool isGltfPath(const std::string& path) { return endsWith(path, ".glb") || endsWith(path, ".gltf"); }

bool readModelFile(const std::string& path, const std::string& mapPath, bool printReport, std::vector<uint8_t>& bytes,
                   StartModel& start, std::string& error) {
  if (!isGltfPath(path)) {
    std::vector<uint8_t> read;
    if (!readArchiveFile(path, read, error)) return false;
    bytes = std::move(read);
    start = StartModel{};
    return true;
  }
  ImportOptions options;
  if (!mapPath.empty() && !readJointMap(mapPath, options.map, error)) return false;
  ImportReport report;
  std::vector<uint8_t> imported;
  auto skin = std::make_shared<SkinnedMesh>();
  if (!openGltfCharacter(path, options, imported, *skin, report, error)) return false;
  if (printReport) std::fputs(reportText(report).c_str(), stderr);
  bytes = std::move(imported);
  const std::string file = baseName(path);
  // Cuts at the last dot only, so "a.b.glb" is named "a.b".
  start.name = file.substr(0, file.find_last_of('.'));
  start.orientations.assign(report.startPose.begin(), report.startPose.end());
  start.skin = std::move(skin);
  return true;
}
