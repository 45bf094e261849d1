#include "model/SceneBuild.h"

#include <algorithm>

#include "model/ArchiveCheck.h"
#include "model/BoneNames.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SafeFileRead.h"

bool readArchiveFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  if (readRegularFile(path, archiveFileLimit, bytes, error) != FileReadResult::Read) return false;
  if (bytes.empty()) {
    error = path + " is empty";
    return false;
  }
  return true;
}

bool buildSceneModel(std::vector<Model>& models, const std::vector<uint8_t>& bytes, std::string& error) {
  models.clear();
  return appendSceneModel(models, bytes, error);
}

bool appendSceneModel(std::vector<Model>& models, const std::vector<uint8_t>& bytes, std::string& error) {
  if (!checkArchive(bytes.data(), bytes.size(), error)) return false;
  // A freshly constructed model: the build links bones by address and never moves them.
  Model& model = models.emplace_back();
  model.name = sceneModelName;
  const ModelArchive archive{bytes.data()};
  model.load(archive, textureSectionIndex);
  const size_t named = std::min(boneNames.size(), model.bones.size());
  for (size_t i = 0; i < named; ++i) model.bones[i].name = boneNames[i];
  model.applyBindPose(archive, bindPoseSectionIndex);
  return true;
}
