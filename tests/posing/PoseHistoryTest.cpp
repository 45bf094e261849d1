/*
 * Checks that stepping back and forth through pose edits restores a model bit for bit. Each edit
 * is a change made between beginPoseEdit and endPoseEdit, which also takes the step's label. The
 * tests then walk with undoPoseStep and redoPoseStep and compare the model with copies taken by
 * poseOf. The fixture owns the one model and the histories that these calls share, so their order
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/Model.h"
#include "posing/PoseHistory.h"
#include "posing/PosingFixture.h"

namespace {

// Every orientation and the position, exactly as stored.
struct Pose {
  std::vector<Quaternion> orientations;
  Vector3 position;
};

Pose poseOf(const Model& model) {
  Pose pose;
  for (const Bone& bone : model.bones) pose.orientations.push_back(bone.orientation);
  pose.position = model.position;
  return pose;
}

::testing::AssertionResult samePoseBits(const Pose& a, const Pose& b) {
  if (a.orientations.size() != b.orientations.size()) return ::testing::AssertionFailure() << "bone counts differ";
  for (size_t i = 0; i < a.orientations.size(); ++i) {
    // Comparing bytes tells 0.0 from -0.0, which == would take for equal, so even a lost sign of
    // zero fails.
    if (std::memcmp(&a.orientations[i], &b.orientations[i], sizeof(Quaternion)) != 0) {
      return ::testing::AssertionFailure() << "bone " << i << " differs";
    }
  }
  if (std::memcmp(&a.position, &b.position, sizeof(Vector3)) != 0)
    return ::testing::AssertionFailure() << "position differs";
  return ::testing::AssertionSuccess();
}

class PoseHistoryTest : public PosingTest {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    buildModel(model, {{-1, 0.0}, {0, 10.0}, {1, 20.0}});
  }

  // One edit that turns bone 1 a little further about z.
  void turnEdit(const char* label) {
    beginPoseEdit(histories, model);
    // unit keeps rounding from building up in the length over the more than a thousand turns of
    // the capacity test.
    model.bone(1).orientation = unit(model.bone(1).orientation * turnDegrees(zAxis, 7.0));
    endPoseEdit(histories, model, label);
  }

  PoseHistories histories;
};

// An edit leaves a step only when something differs bit for bit from its start.
struct ChangeCase {
  const char* name;
  void (*change)(Model&);
  bool leavesStep;
};

// Writing equal values again must not count as a change. The true rows would slip past a
// comparison by == or by tolerance: -0.0 equals 0.0, nextafter(1.0, 0.0) is the double just below
// 1, and 1e-300 is far below any usual tolerance.
const ChangeCase changeCases[] = {
    {"Nothing", [](Model&) {}, false},
    {"SameValuesWrittenAgain", [](Model& m) { m.bone(2).orientation = Quaternion(m.bone(2).orientation); }, false},
    {"ZeroBecomesNegativeZero", [](Model& m) { m.bone(2).orientation.y = -0.0; }, true},
    {"LastBitOfOneComponent", [](Model& m) { m.bone(0).orientation.w = std::nextafter(1.0, 0.0); }, true},
    {"PositionOnly", [](Model& m) { m.position.z = 1e-300; }, true},
};

class PoseHistoryChange : public PoseHistoryTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PoseHistoryChange, StepOnlyWhenThePoseChangedBitForBit) {
  beginPoseEdit(histories, model);
  GetParam().change(model);
  EXPECT_EQ(endPoseEdit(histories, model, "edit"), GetParam().leavesStep);
  EXPECT_EQ(undoStepCount(histories, model), GetParam().leavesStep ? 1 : 0);
  EXPECT_EQ(redoStepCount(histories, model), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PoseHistoryChange, ::testing::ValuesIn(changeCases), caseName<ChangeCase>);

TEST_F(PoseHistoryTest, UndoAndRedoWalkThePosesBitForBitAndANewEditDropsTheRedoSteps) {
  model.bone(2).orientation = Quaternion(-0.0, 0.1, 0.0, 0.9);  // not unit, with a negative zero
  // poses[k] is the pose after k steps, so undoing step k must give poses[k]. Undoing step 2 thus
  // has to bring back the quaternion above, which that step replaced by a unit one.
  std::vector<Pose> poses{poseOf(model)};
  for (int step = 0; step < 4; ++step) {
    beginPoseEdit(histories, model);
    model.bone(step % 3).orientation = unit(model.bone(step % 3).orientation * turnDegrees(yAxis, 3.0 + step));
    model.position.x += 0.1 * step;
    // The label string dies with this statement yet is compared after later edits, so the history
    // has to keep its own copy.
    ASSERT_TRUE(endPoseEdit(histories, model, ("step " + std::to_string(step)).c_str()));
    poses.push_back(poseOf(model));
  }
  for (int step = 3; step >= 0; --step) {
    EXPECT_EQ(std::string(undoPoseStep(histories, model)), "step " + std::to_string(step));
    EXPECT_TRUE(samePoseBits(poseOf(model), poses[static_cast<size_t>(step)])) << "after undoing step " << step;
  }
  EXPECT_EQ(undoPoseStep(histories, model), nullptr);
  EXPECT_TRUE(samePoseBits(poseOf(model), poses[0]));
  EXPECT_EQ(std::string(redoPoseStep(histories, model)), "step 0");
  EXPECT_EQ(std::string(redoPoseStep(histories, model)), "step 1");
  EXPECT_TRUE(samePoseBits(poseOf(model), poses[2]));
  // Four steps undone and two redone leave steps 0 and 1 done and steps 2 and 3 to redo. The new
  // edit takes the place of those two, so the counts become 3 and 0.
  EXPECT_EQ(undoStepCount(histories, model), 2);
  EXPECT_EQ(redoStepCount(histories, model), 2);

  turnEdit("new");
  EXPECT_EQ(undoStepCount(histories, model), 3);
  EXPECT_EQ(redoStepCount(histories, model), 0);
  EXPECT_EQ(redoPoseStep(histories, model), nullptr);
  EXPECT_EQ(std::string(undoPoseStep(histories, model)), "new");
  EXPECT_TRUE(samePoseBits(poseOf(model), poses[2]));
}

TEST_F(PoseHistoryTest, AFullHistoryDropsItsOldestStep) {
  // Edits are numbered from 0, so 76 more than fit push out turns 0 to 75. The oldest step left is
  // turn 76, and undoing it leads to poses[76], not to the start.
  const int edits = poseHistoryCapacity + 76;
  std::vector<Pose> poses{poseOf(model)};
  for (int i = 0; i < edits; ++i) {
    turnEdit(("turn " + std::to_string(i)).c_str());
    poses.push_back(poseOf(model));
  }
  ASSERT_GE(poseHistoryCapacity, 1000);
  EXPECT_EQ(undoStepCount(histories, model), poseHistoryCapacity);
  const char* last = nullptr;
  while (const char* label = undoPoseStep(histories, model)) last = label;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(std::string(last), "turn 76");
  EXPECT_TRUE(samePoseBits(poseOf(model), poses[76]));
  while (redoPoseStep(histories, model) != nullptr) {
  }
  EXPECT_TRUE(samePoseBits(poseOf(model), poses.back()));
}

TEST_F(PoseHistoryTest, EndWithoutBeginAndUndoOnAFreshHistoryChangeNothing) {
  // The pose does change here, so only the lack of an open edit makes the stray end return false.
  model.bone(1).orientation = turnDegrees(xAxis, 30.0);
  const Pose before = poseOf(model);
  EXPECT_FALSE(endPoseEdit(histories, model, "stray"));
  EXPECT_EQ(undoPoseStep(histories, model), nullptr);
  EXPECT_EQ(redoPoseStep(histories, model), nullptr);
  EXPECT_TRUE(samePoseBits(poseOf(model), before));
  // The edit is closed by its end: a second end pushes nothing more.
  turnEdit("once");
  EXPECT_FALSE(endPoseEdit(histories, model, "twice"));
  EXPECT_EQ(undoStepCount(histories, model), 1);
}

TEST_F(PoseHistoryTest, ALongLabelIsCutNotOverrun) {
  const std::string longName(500, 'n');
  turnEdit(longName.c_str());
  const std::string label = undoPoseStep(histories, model);
  // One character fewer than the capacity leaves room for the terminating null.
  EXPECT_EQ(label, longName.substr(0, poseLabelCapacity - 1));
}

}  // namespace
