#pragma once

#include <memory>
#include <string>
#include <vector>

#include "math/Quaternion.h"

struct SkinnedMesh;

// What start-up knows of an imported glTF model beyond its archive, applied by the scene
// build; empty for an archive.
struct StartModel {
  std::string name;                      // the model's name, its file's base name; empty: the archive's
  std::vector<Quaternion> orientations;  // each bone's at start-up; empty: the bind pose
  // The model's own triangles, drawn skinned in place of the archive's parts; null: the parts.
  std::shared_ptr<SkinnedMesh> skin;
};
