#pragma once

#include <string>
#include <vector>

#include "gltf/ExtraJoints.h"
#include "gltf/ImportScene.h"
#include "gltf/JointMapping.h"
#include "math/Vector3.h"

// Whether a --map line's bone is a finger role ("l_thumb1" .. "r_pinky3", any letter case).
bool isFingerRoleName(const std::string& bone);

// Gives the extra bones below each mapped hand their finger roles: the map lines naming a
// finger role first, then the joints' names (each finger's joints named for it from the hand
// out, its metacarpal passed over where three others follow, a fourth or end joint taking no
// role), then, for a hand whose joints neither gave a role, its shape: five chains below the
// hand (past any palm joint they branch from), the thumb the one lying farthest towards front
// (the character's front in the scene), then index to pinky by where they leave the hand,
// front first. Returns false with error saying which map line is wrong when one names a joint
// the model lacks, one that stands for one of the 32 bones, or a joint or role given before.
bool findFingerRoles(const ImportScene& scene, const JointMapping& mapping, const std::vector<MapLine>& lines,
                     const Vector3& front, std::vector<ExtraJoint>& extras, std::string& error);

// The finger roles found, as lines of the mapping table: role, joint and how it was chosen, in
// role order; empty when none was found.
std::string fingerTable(const ImportScene& scene, const std::vector<ExtraJoint>& extras);
