#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "state/InteractionState.h"
#include "posing/PosingFixture.h"
#include "actions/BoneDrag.h"
#include "posing/TwoBoneIk.h"
#include "support/TestSession.h"

namespace {

// A small character with the awkward bones a real archive can hold: one of length 0, a
// negative length, lengths under 1, and chains of more than three bones.
class RandomPosing : public PosingTest {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    buildModel(model, {{-1, 0.0},
                       {0, 20.0},
                       {1, 30.0},
                       {2, 15.0},
                       {3, 0.0},
                       {4, 0.5},
                       {1, 25.0},
                       {6, -25.0},
                       {7, 6.0},
                       {8, 0.25}});
    session().interaction.currentModel = &model;
    session().interaction.selectedBone = &model.bone(0);
  }

  // A quaternion a pose file could hold: finite components of any size, zero included.
  Quaternion anyFiniteQuaternion() {
    auto component = [this]() {
      switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: return 0.0;
        case 1: return std::uniform_real_distribution<double>(-1.0, 1.0)(random);
        default:
          return std::uniform_real_distribution<double>(-1.0, 1.0)(random) *
                 std::pow(10.0, std::uniform_int_distribution<int>(-310, 307)(random));
      }
    };
    return {component(), component(), component(), component()};
  }

  int anyCoordinate() {
    if (std::uniform_int_distribution<int>(0, 19)(random) == 0)
      return std::uniform_int_distribution<int>(-32768, 32767)(random);
    return std::uniform_int_distribution<int>(-100, 740)(random);
  }

  void selectBone(int index) {
    session().interaction.selectedBoneIndex = index;
    session().interaction.selectedBone = &model.bone(index);
    session().interaction.dragMode = static_cast<DragMode>(session().interaction.dragMode % 4);
  }

  // One thing a user (or a pose file) can do to the pose.
  void randomStep() {
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
      case 0: selectBone(std::uniform_int_distribution<int>(0, model.boneCount() - 1)(random)); break;
      case 1: session().interaction.dragMode = static_cast<DragMode>((session().interaction.dragMode + 1) % 4); break;
      case 2: startTwoBoneIk(session()); break;
      case 3: resetBoneOrientation(session()); break;
      case 4:
        model.bone(std::uniform_int_distribution<int>(0, model.boneCount() - 1)(random)).orientation =
            anyFiniteQuaternion();
        break;
      case 5:
        session().interaction.cameraYaw += std::uniform_real_distribution<double>(-200.0, 200.0)(random);
        session().interaction.cameraPitch += std::uniform_real_distribution<double>(-60.0, 60.0)(random);
        break;
      default: dragRotateBone(session(), anyCoordinate(), anyCoordinate()); break;
    }
  }

  std::mt19937 random{20240617u};
};

TEST_F(RandomPosing, NoSequenceOfStepsGivesABoneANonFiniteOrientation) {
  for (int step = 0; step < 50000; ++step) {
    randomStep();
    for (int i = 0; i < model.boneCount(); ++i) {
      ASSERT_TRUE(model.bone(i).orientation.isFinite()) << "bone " << i << " after step " << step;
    }
    ASSERT_TRUE(std::isfinite(session().interaction.ikDistance)) << "after step " << step;
  }
}

// Whatever the pose a chain was set up from, a drag step leaves its three bones at unit
// orientations and the chain ready for the next one.
TEST_F(RandomPosing, EveryChainStaysUsableWhateverPoseItStartsFrom) {
  for (int trial = 0; trial < 5000; ++trial) {
    for (Bone& bone : model.bones) bone.orientation = anyFiniteQuaternion();
    selectBone(std::uniform_int_distribution<int>(2, model.boneCount() - 1)(random));
    startTwoBoneIk(session());
    ASSERT_EQ(session().interaction.dragMode, TwoBoneIK);
    for (int drag = 0; drag < 4; ++drag) {
      dragRotateBone(session(), anyCoordinate(), anyCoordinate());
      for (const Bone* bone : {session().ikChain.rootBone, session().ikChain.middleBone, session().ikChain.endBone}) {
        ASSERT_TRUE(finiteUnit(bone->orientation, 1e-9)) << "trial " << trial;
      }
    }
  }
}

}  // namespace
