#pragma once

#include <string>
#include <vector>

#include "gltf/ImportScene.h"
#include "gltf/JointMapping.h"

// Most bones an imported character may have: a skinned vertex names its bones by one byte.
inline constexpr int maxImportedBones = 255;

// A joint of the skin that stands for none of the 32 bones and becomes a bone of its own
// after them: a finger, a toe's end, an eye, the jaw, a twist or helper joint.
struct ExtraJoint {
  int joint = -1;    // index into the scene's joints
  int parent = 0;    // the bone it hangs from: one of the 32, or an extra bone before it
  std::string role;  // a finger role such as "l_index1", or empty
  MappingSource roleSource = MappingSource::None;
};

// The index of the first extra bone.
inline constexpr int firstExtraBone = importedBoneCount;

// The scene's extra bones, parents first: every joint that maps to none of the 32 bones and is
// no part of one (one between two mapped joints, one named for a part of the body the 32
// stand for, or the spine's continuation above a head found by shape, each goes with the bone
// of its mapped ancestor), hung from the bone of its nearest ancestor that is a bone, else
// from the hip.
std::vector<ExtraJoint> extraJointsOf(const ImportScene& scene, const JointMapping& mapping);
// Per joint: the bone it stands for (one of the 32, or firstExtraBone plus its index in
// extras), else its nearest ancestor's, else the hip (the root never holds a mesh).
std::vector<int> bonesOfJoints(const ImportScene& scene, const JointMapping& mapping,
                               const std::vector<ExtraJoint>& extras);

// The extra bones' names: their joints', every byte that is not printable ASCII or is a space
// made '_', cut to what the archive holds, and told apart, letter case aside, from the 32
// bones' names and from each other by a number ("_2", "_3", ...).
std::vector<std::string> extraBoneNames(const ImportScene& scene, const std::vector<ExtraJoint>& extras);
