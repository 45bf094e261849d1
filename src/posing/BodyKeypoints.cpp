// Where a posed human character's body points stand in the scene.

#include "posing/BodyKeypoints.h"

#include <cmath>
#include <cstddef>

#include "model/Model.h"
#include "posing/BonePlacement.h"

// The table openPoseJoints fills 13 slots and face the other five, so every one of the 18 points
// is written exactly once.
std::array<Vector3, openPosePointCount> bodyScenePoints(const Model& model, const FacePoints& face) {
  std::array<Vector3, openPosePointCount> points{};
  for (const JointPoint& joint : openPoseJoints) {
    points[static_cast<size_t>(joint.point)] = placeBone(model, model.bone(boneWithRole(joint.role, joint.side))).joint;
  }
  const Bone& head = model.bone(boneWithRole(BoneRole::Head));
  const BonePlacement placed = placeBone(model, head);
  // Scale comes first, in the head's own axes, then the turn, then the shift to the joint. With an
  // identity turn, joint (0, 0, 10) and scale 2, p = (1, 0, 3) lands at (2, 0, 16).
  const auto onHead = [&](const Vector3& p) { return placed.joint + placed.world.rotate(p * head.scale); };
  points[static_cast<size_t>(OpenPosePoint::Nose)] = onHead(face.nose);
  points[static_cast<size_t>(OpenPosePoint::RightEye)] = onHead(face.rightEye);
  points[static_cast<size_t>(OpenPosePoint::LeftEye)] = onHead(face.leftEye);
  points[static_cast<size_t>(OpenPosePoint::RightEar)] = onHead(face.rightEar);
  points[static_cast<size_t>(OpenPosePoint::LeftEar)] = onHead(face.leftEar);
  return points;
}

bool foundKeypoint(const Keypoint& k) {
  // NaN confidence already fails the first comparison; an infinite one needs the last check.
  return k.confidence > 0.0 && std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.confidence);
}
