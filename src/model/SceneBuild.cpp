#include "model/SceneBuild.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/ArchiveCheck.h"
#include "model/BoneNames.h"
#include "model/Model.h"
#include "model/ModelArchive.h"

bool readArchiveFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool readFailed = std::ferror(file) != 0;
  const int readErrno = errno;
  std::fclose(file);
  if (readFailed) {
    bytes.clear();
    error = "cannot read " + path + ": " + std::strerror(readErrno);
    return false;
  }
  if (bytes.empty()) {
    error = path + " is empty";
    return false;
  }
  return true;
}

bool buildSceneModel(std::vector<Model>& models, const std::vector<uint8_t>& bytes, TextureUpload upload,
                     std::string& error) {
  models.clear();
  if (!checkArchive(bytes.data(), bytes.size(), error)) return false;
  // A freshly constructed model: the build links bones by address and never moves them.
  Model& model = models.emplace_back();
  model.name = sceneModelName;
  const ModelArchive archive{bytes.data()};
  model.load(archive, textureSectionIndex, upload);
  const size_t named = std::min(boneNames.size(), model.bones.size());
  for (size_t i = 0; i < named; ++i) model.bones[i].name = boneNames[i];
  model.applyBindPose(archive, bindPoseSectionIndex);
  return true;
}
