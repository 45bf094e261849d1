/*
 * Remembers where both ankle joints are and how the ankle bones are turned in the world, so that
 * after the pose changes each leg can be bent back to its remembered joint; pins must be taken
 * before the change.
 */
#include "posing/PinnedFeet.h"

#include <cstddef>

#include "model/BoneRoles.h"
#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "model/HumanSkeleton.h"
#include "posing/JointLimits.h"
#include "posing/Reach.h"
#include "posing/TwoBoneChain.h"

namespace {

// A side's place here is its index in the pins' ankles and feet, for taking and restoring alike.
constexpr std::array<BodySide, 2> sides{BodySide::Left, BodySide::Right};

}  // namespace

FootPins pinFeet(const Model& model) {
  FootPins pins;
  if (!hasHumanSkeleton(model)) return pins;
  pins.held = true;
  for (size_t s = 0; s < sides.size(); ++s) {
    const BonePlacement ankle = placeBone(model, model.bone(boneWithRole(BoneRole::Ankle, sides[s])));
    pins.ankles[s] = ankle.joint;
    pins.feet[s] = ankle.world;
  }
  return pins;
}

void keepFeetPinned(Model& model, const FootPins& pins, bool limits) {
  if (!pins.held || !hasHumanSkeleton(model)) return;
  for (size_t s = 0; s < sides.size(); ++s) {
    const int upper = boneWithRole(BoneRole::UpperLeg, sides[s]);
    const int lower = boneWithRole(BoneRole::LowerLeg, sides[s]);
    const int ankle = boneWithRole(BoneRole::Ankle, sides[s]);
    bendChainTo(model, model.bone(upper), model.bone(lower), pins.ankles[s],
                straightBendAxis(model.bone(lower), jointLimit(model, lower)), limits);
    // Follows the bending, since turning the leg bones also turns the ankle bone hanging from
    // them.
    setWorldTurn(model.bone(ankle), pins.feet[s]);
    if (limits) {
      // Ranges win over pins: a bone clamped here can leave the foot off its pin, as the leg is
      // not solved again.
      for (const int bone : {upper, lower, ankle}) keepBoneInRange(model, bone);
    }
  }
}
