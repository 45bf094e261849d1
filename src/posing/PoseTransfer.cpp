#include "posing/PoseTransfer.h"

#include <algorithm>
#include <cstddef>

#include "math/Vector3.h"
#include "posing/Directions.h"
#include "posing/UnitQuaternion.h"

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


namespace {

constexpr Vector3 boneAxis{0.0, 0.0, 1.0};

int parentOf(std::span<const TransferBone> bones, size_t b) {
  const int parent = bones[b].parent;
  return parent >= 0 && static_cast<size_t>(parent) < b ? parent : -1;
}

// Each bone's turn from its frame to the model's, from local turns taken at unit norm.
std::vector<Quaternion> worldTurns(std::span<const TransferBone> bones, std::span<const Quaternion> local) {
  std::vector<Quaternion> world(bones.size());
  for (size_t b = 0; b < bones.size(); ++b) {
    const int parent = parentOf(bones, b);
    const Quaternion own = unitOrIdentity(local[b]);
    world[b] = parent < 0 ? own : unitOrIdentity(world[static_cast<size_t>(parent)] * own);
  }
  return world;
}

}  // namespace

std::vector<Quaternion> transferTurns(std::span<const TransferBone> bones, std::span<const Quaternion> sourceRest,
                                      std::span<const Quaternion> sourcePose, std::span<const Quaternion> targetRest) {
  const size_t count = bones.size();
  if (sourceRest.size() != count || sourcePose.size() != count || targetRest.size() != count) return {};
  const std::vector<Quaternion> sourceRestWorld = worldTurns(bones, sourceRest);
  const std::vector<Quaternion> sourceWorld = worldTurns(bones, sourcePose);
  const std::vector<Quaternion> targetRestWorld = worldTurns(bones, targetRest);
  // Per bone, the turn that lays the target's rest bone onto the source's rest bone: a
  // pointing bone swings from its parent's by as little as puts it along the source's, any
  // other bone keeps its parent's, so it keeps its own rest shape against its parent.
  std::vector<Quaternion> alignment(bones.size());
  std::vector<Quaternion> targetWorld(bones.size());
  std::vector<Quaternion> pose(bones.size());
  for (size_t b = 0; b < bones.size(); ++b) {
    const int parent = parentOf(bones, b);
    const auto p = static_cast<size_t>(parent < 0 ? 0 : parent);
    alignment[b] = parent < 0 ? identity : alignment[p];
    if (bones[b].pointsAsTheSource) {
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

HumanTurns transferPose(std::span<const Quaternion, humanBoneCount> sourceRest,
                        std::span<const Quaternion, humanBoneCount> sourcePose,
                        std::span<const Quaternion, humanBoneCount> targetRest) {
  std::array<TransferBone, humanBoneCount> bones;
  for (size_t b = 0; b < humanBoneCount; ++b) bones[b] = {boneRoles[b].parent, pointsAsTheSource(boneRoles[b].role)};
  const std::vector<Quaternion> turns = transferTurns(bones, sourceRest, sourcePose, targetRest);
  HumanTurns pose;
  std::copy(turns.begin(), turns.end(), pose.begin());
  return pose;
}
