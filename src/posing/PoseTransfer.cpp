#include "posing/PoseTransfer.h"

#include <cstddef>

#include "math/Vector3.h"
#include "posing/Directions.h"
#include "posing/UnitQuaternion.h"

namespace {

constexpr Vector3 boneAxis{0.0, 0.0, 1.0};

// Bones whose direction in the world is what a pose shows: the spine, the neck and the limbs.
bool pointsAsTheSource(BoneRole role) {
  switch (role) {
    case BoneRole::Torso:
    case BoneRole::Head:
    case BoneRole::UpperArm:
    case BoneRole::LowerArm:
    case BoneRole::UpperLeg:
    case BoneRole::LowerLeg: return true;
    default: return false;
  }
}

// Each bone's turn from its frame to the model's, from local turns taken at unit norm.
HumanTurns worldTurns(std::span<const Quaternion, humanBoneCount> local) {
  HumanTurns world;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const int parent = boneRoles[b].parent;
    const Quaternion own = unitOrIdentity(local[b]);
    world[b] = parent < 0 ? own : unitOrIdentity(world[static_cast<size_t>(parent)] * own);
  }
  return world;
}

}  // namespace

HumanTurns transferPose(std::span<const Quaternion, humanBoneCount> sourceRest,
                        std::span<const Quaternion, humanBoneCount> sourcePose,
                        std::span<const Quaternion, humanBoneCount> targetRest) {
  const HumanTurns sourceRestWorld = worldTurns(sourceRest);
  const HumanTurns sourceWorld = worldTurns(sourcePose);
  const HumanTurns targetRestWorld = worldTurns(targetRest);
  // Per bone, the turn that lays the target's rest bone onto the source's rest bone: a
  // pointing bone swings from its parent's by as little as puts it along the source's, any
  // other bone keeps its parent's, so it keeps its own rest shape against its parent.
  HumanTurns alignment;
  HumanTurns targetWorld;
  HumanTurns pose;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const int parent = boneRoles[b].parent;
    const auto p = static_cast<size_t>(parent < 0 ? 0 : parent);
    alignment[b] = parent < 0 ? identity : alignment[p];
    if (pointsAsTheSource(boneRoles[b].role)) {
      const Vector3 now = unitOr((alignment[b] * targetRestWorld[b]).rotate(boneAxis), boneAxis);
      const Vector3 wanted = unitOr(sourceRestWorld[b].rotate(boneAxis), now);
      alignment[b] = unitOrIdentity(turnBetween(now, wanted) * alignment[b]);
    }
    // Then the bone turns in the world as the source's turned from its rest.
    const Quaternion fromRest = unitOrIdentity(sourceWorld[b] * sourceRestWorld[b].conjugate());
    targetWorld[b] = unitOrIdentity(fromRest * alignment[b] * targetRestWorld[b]);
    pose[b] = parent < 0 ? targetWorld[b] : unitOrIdentity(targetWorld[p].conjugate() * targetWorld[b]);
  }
  return pose;
}
