#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/BoneRoles.h"
#include "tools/SampleCharacter.h"
#include "tools/SampleHand.h"
#include "tools/SampleSkeleton.h"

namespace {

// The finger bones of one hand, appended to the description's bones: three a finger, each
// hanging from the one before, the first from the hand.
void addFingers(ArchiveDescription& description, BodySide side) {
  // The right hand mirrors the left: its offsets along x and its turns about y and z change sign.
  const double in = side == BodySide::Left ? 1.0 : -1.0;
  for (int finger = 0; finger < fingerCount; ++finger) {
    const sampleHand::FingerPlan& plan = sampleHand::fingers[static_cast<size_t>(finger)];
    int parent = boneWithRole(BoneRole::Hand, side);
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      BoneDescription bone;
      bone.parent = parent;
      bone.role = fingerRoleName(side, static_cast<Finger>(finger), joint);
      bone.name = bone.role;
      const auto k = static_cast<size_t>(joint);
      if (joint == 0) {
        bone.jointOffset = {static_cast<int16_t>(in * plan.knuckle[0]), static_cast<int16_t>(plan.knuckle[1]),
                            static_cast<int16_t>(plan.knuckle[2])};
      } else {
        bone.jointOffset = {0, 0, static_cast<int16_t>(plan.lengths[k - 1])};
      }
      bone.length = static_cast<int16_t>(plan.lengths[k]);
      const double spread = joint == 0 ? plan.spread : 0.0;
      const double roll = joint == 0 ? plan.roll : 0.0;
      bone.bindAngles = {angleUnits(spread), angleUnits(in * plan.curl[k]), angleUnits(in * roll)};
      parent = static_cast<int>(description.bones.size());
      description.bones.push_back(bone);
    }
  }
}

// The index of a finger joint's bone in the description.
int fingerBone(const ArchiveDescription& description, BodySide side, int finger, int joint) {
  const std::string role = fingerRoleName(side, static_cast<Finger>(finger), joint);
  for (size_t i = 0; i < description.bones.size(); ++i) {
    if (description.bones[i].role == role) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

ArchiveDescription sampleCharacterWithHands() {
  ArchiveDescription description = sampleCharacter();
  addFingers(description, BodySide::Left);
  addFingers(description, BodySide::Right);
  const std::vector<Quaternion> world = modelOrientations(description.bones);
  for (const auto& [bodySide, side] :
       {std::pair{BodySide::Left, Side::Left}, std::pair{BodySide::Right, Side::Right}}) {
    const auto hand = static_cast<size_t>(boneWithRole(BoneRole::Hand, bodySide));
    // The hand bone ends at the middle finger's knuckle, where the palm does.
    description.bones[hand].length = sampleHand::palmLength;
    SampleMesh palm(world[hand]);
    buildPalm(palm, side);
    storeMesh(description.bones[hand], palm);
    for (int finger = 0; finger < fingerCount; ++finger) {
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        const auto bone = static_cast<size_t>(fingerBone(description, bodySide, finger, joint));
        SampleMesh mesh(world[bone]);
        buildFinger(mesh, side, static_cast<Finger>(finger), joint);
        storeMesh(description.bones[bone], mesh);
      }
    }
  }
  return description;
}
