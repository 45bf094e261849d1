#pragma once

#include <cassert>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/Vector3.h"
#include "model/Bone.h"

struct ModelArchive;
struct SkinnedMesh;

// The rest orientation a pose file gives each bone of a model, by the bone's index; none where
// the file gives that bone none.
using PoseFileRest = std::vector<std::optional<Quaternion>>;

// One loaded character: its bones, its place in the scene, its texture layout and its name.
// Bones refer to each other by address, so a loaded model is never copied or moved.
struct Model {
  std::vector<Bone> bones;  // sized once before any bone is linked; bone 0 is the root
  Vector3 position;
  int paletteCount = 0;  // the texture section's palettes: one texture each
  double uScale = 0.0;
  double vScale = 0.0;
  std::string name;
  // The character's own triangles drawn skinned from the bones (see SkinnedMesh.h); null for a
  // model drawn from its bones' mesh parts.
  std::shared_ptr<SkinnedMesh> skin;

  // The bone with that index; index must lie in 0 .. number of bones - 1.
  Bone& bone(int index) {
    assert(index >= 0 && index < boneCount());
    return bones[static_cast<size_t>(index)];
  }
  const Bone& bone(int index) const {
    assert(index >= 0 && index < boneCount());
    return bones[static_cast<size_t>(index)];
  }
  int boneCount() const { return static_cast<int>(bones.size()); }

  // Builds the bones, their links, lengths and mesh parts from section 0 of a checked archive,
  // then the palette count and texture size from section textureSection (the textures themselves
  // are uploaded by the renderer). Called once, on a freshly constructed model.
  void load(const ModelArchive& archive, int textureSection);
  // Sets every bone's orientation, and its rest orientation, from the packed angles of section
  // poseSection.
  void applyBindPose(const ModelArchive& archive, int poseSection);

  // Writes one pose line per bone, in index order, then, when the model is away from its start
  // position (the origin), its placement as one more line that a reader of bone lines skips:
  // "0.000000 0.000000 0.000000 1.000000 @position X Y Z". Returns false when a write failed.
  bool writePose(std::FILE* file) const;
  // Writes each bone's rest orientation, in index order, as a line that a reader of bone lines
  // skips: "X Y Z W @rest BONENAME ROLE" (no role for a bone without one), so a pose saved on
  // one character can be carried onto another that rests differently, even with other bone
  // names. Returns false when a write failed.
  bool writeRestLines(std::FILE* file) const;
  // Applies every usable line of a pose file's text to the bone it names (a zero quaternion
  // makes a line unusable; others are scaled to unit norm unless six-decimal rounding explains
  // their norm). Lines are taken in pieces of at most 1023 characters, as a line reader with
  // a 1024-byte buffer would. A placement line with three finite numbers sets the position;
  // returns whether one did (without one the position stays as it is). When rest is not null
  // it is sized to the bones and given the orientation of every usable rest line, on the bone
  // of its name, else of its role (see writeRestLines); and a pose line that names no bone
  // poses the bone whose role its rest line gives, unless a line names that bone itself.
  bool readPose(std::string_view text, PoseFileRest* rest = nullptr);
};
