/*
 * Turns archive bytes into a named, posed model appended to the caller's list. The archive check
 * runs before any section is looked up, because the lookup and the load do no range checks that
 * report an error. Loading comes next, since names, roles, extra bones and bind pose are all
 * written into the bones it creates.
 */
#include "model/SceneBuild.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/ArchiveCheck.h"
#include "model/BoneNames.h"
#include "model/BoneRoles.h"
#include "model/ExtraBones.h"
#include "model/HumanSkeleton.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SafeFileRead.h"

bool readArchiveFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  if (readRegularFile(path, archiveFileLimit, bytes, error) != FileReadResult::Read) return false;
  // A zero-length regular file still counts as Read, so it needs its own refusal and message.
  if (bytes.empty()) {
    error = path + " is empty";
    return false;
  }
  return true;
}

namespace {

// Names, roles and joint places of the bones from 32 on, from the checked extra-bone section.
void applyExtraBones(Model& model, const ArchiveSection& section) {
  std::vector<ExtraBone> extra;
  // Relies on load having set the bone and palette counts.
  readExtraBones(section.data, static_cast<size_t>(section.size), model.bones.size(), model.paletteCount, &extra);
  for (size_t i = 0; i < extra.size(); ++i) {
    Bone& bone = model.bones[size_t{humanBoneCount} + i];
    bone.name = std::move(extra[i].name);
    bone.role = std::move(extra[i].role);
    const std::array<int16_t, 3>& at = extra[i].jointOffset;
    bone.jointOffset = Vector3{static_cast<double>(at[0]), static_cast<double>(at[1]), static_cast<double>(at[2])};
    if (extra[i].mesh != nullptr) bone.loadMesh(extra[i].mesh, extra[i].meshSize);
  }
}

}  // namespace

bool buildSceneModel(std::vector<Model>& models, const std::vector<uint8_t>& bytes, std::string& error) {
  // Cleared before the check, so a refused archive leaves the list empty, whereas appendSceneModel
  // leaves it as it was.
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
  applyExtraBones(model, archive.section(extraBoneSectionIndex));
  if (hasHumanSkeleton(model)) {
    // Roles copy the names, so naming must come first; later bones keep their section's roles.
    for (size_t i = 0; i < size_t{humanBoneCount}; ++i) model.bones[i].role = model.bones[i].name;
  }
  model.applyBindPose(archive, bindPoseSectionIndex);
  return true;
}
