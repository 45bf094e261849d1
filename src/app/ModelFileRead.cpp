/*
 * Loads one model file into the session by one of two routes, picked by isGltfPath. Each route
 * works in locals and touches the session only after its last step that can fail, so keep new
 * fallible steps above the first assignment.
 */
#include "app/ModelFileRead.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "gltf/GltfImport.h"
#include "gltf/SkinnedImport.h"
#include "model/SceneBuild.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

bool readModelFile(Session& session, const std::string& path, const std::string& mapPath, bool printReport,
                   std::string& error) {
  if (!isGltfPath(path)) {
    std::vector<uint8_t> bytes;
    if (!readArchiveFile(path, bytes, error)) return false;
    session.archiveBytes = std::move(bytes);
    // Clears the name, pose and skin an earlier glTF read may have left.
    session.startModel = StartModel{};
    return true;
  }
  ImportOptions options;
  if (!mapPath.empty() && !readJointMap(mapPath, options.map, error)) return false;
  ImportReport report;
  std::vector<uint8_t> bytes;
  auto skin = std::make_shared<SkinnedMesh>();
  if (!openGltfCharacter(path, options, bytes, *skin, report, error)) return false;
  if (printReport) std::fputs(reportText(report).c_str(), stderr);
  session.archiveBytes = std::move(bytes);
  const std::string file = baseName(path);
  // Only the last extension goes: "hero.v2.glb" gives "hero.v2".
  session.startModel.name = file.substr(0, file.find_last_of('.'));
  session.startModel.orientations.assign(report.startPose.begin(), report.startPose.end());
  session.startModel.skin = std::move(skin);
  return true;
}
