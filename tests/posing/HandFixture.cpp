#include "posing/HandFixture.h"

#include <cstddef>

#include "model/BoneNames.h"
#include "model/BoneRoles.h"
#include "posing/BonePlacement.h"
#include "posing/PosingFixture.h"

namespace {

// Each finger's knuckle in the left hand's frame (x toward the thumb, +y the palm), and its
// bones' lengths from the knuckle out.
const Vector3 leftKnuckles[fingerCount] = {{1.5, 0.5, 1.0},
                                           {1.5, 0.0, 4.0},
                                           {0.5, 0.0, 4.2},
                                           {-0.5, 0.0, 4.0},
                                           {-1.5, 0.0, 3.6}};
const double fingerLengths[fingerJointCount] = {1.2, 0.8, 0.6};

}  // namespace

void buildHandModel(Model& model, bool fingers, double restFold) {
  std::vector<BoneSpec> specs;
  for (const BoneRoleEntry& entry : boneRoles) specs.push_back({entry.parent, 1.0, identity});
  const int hands[2] = {boneWithRole(BoneRole::Hand, BodySide::Left), boneWithRole(BoneRole::Hand, BodySide::Right)};
  specs[static_cast<size_t>(hands[0])].orientation = turnDegrees(yAxis, 90.0);
  specs[static_cast<size_t>(hands[1])].orientation = turnDegrees(yAxis, -90.0);
  for (int side = 0; side < 2; ++side) {
    for (int finger = 0; finger < fingerCount; ++finger) {
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        const int parent = joint == 0 ? hands[side] : static_cast<int>(specs.size()) - 1;
        const Quaternion thumbOut = turnDegrees(yAxis, side == 0 ? 45.0 : -45.0);
        // A turn about -x takes +z toward the palm's +y, in either hand's frame.
        const Quaternion folded = turnDegrees(xAxis, -restFold);
        specs.push_back({parent, fingerLengths[joint], finger == 0 && joint == 0 ? thumbOut : folded});
      }
    }
  }
  buildModel(model, specs);
  for (int i = 0; i < humanBoneCount; ++i) model.bone(i).name = model.bone(i).role = boneNames[static_cast<size_t>(i)];
  int index = humanBoneCount;
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    for (int finger = 0; finger < fingerCount; ++finger) {
      for (int joint = 0; joint < fingerJointCount; ++joint, ++index) {
        Bone& bone = model.bone(index);
        bone.name = fingerRoleName(side, static_cast<Finger>(finger), joint);
        if (fingers) bone.role = bone.name;
        if (joint > 0) continue;
        // The right hand's frame is the left's mirror image: its x points away from the thumb.
        Vector3 knuckle = leftKnuckles[finger];
        if (side == BodySide::Right) knuckle.x = -knuckle.x;
        bone.jointOffset = knuckle;
      }
    }
  }
  for (Bone& bone : model.bones) bone.restOrientation = bone.orientation;
}

Vector3 fingertip(const Model& model, BodySide side, Finger finger) {
  return placeBone(model, model.bone(fingerBone(model, side, finger, fingerJointCount - 1))).tip;
}

Vector3 knuckleJoint(const Model& model, BodySide side, Finger finger) {
  return placeBone(model, model.bone(fingerBone(model, side, finger, 0))).joint;
}
