#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "actions/KeyEdits.h"
#include "actions/Motion.h"
#include "actions/MotionTime.h"
#include "actions/PoseFileApply.h"
#include "actions/PoseEdits.h"
#include "app/InputControls.h"
#include "app/Shortcuts.h"
#include "motion/Slerp.h"
#include "platform/Window.h"
#include "posing/PoseHistory.h"
#include "support/TestSession.h"

namespace {

class MotionKeys : public ShellTest {
 protected:
  void press(int key, bool ctrl = false) {
    platform::KeyStates keys;
    keys.ctrl = ctrl;
    if (!handleShortcut(session(), key, keys)) handleKeyDown(session(), key);
  }
  void turnBone(int bone, double radians) {
    editCurrentPose(session(), "test turn", [&] {
      model().bone(bone).orientation = Quaternion::axisAngle({0, 0, 1}, radians);
    });
  }
  double zTurn(int bone) {
    return 2.0 * std::atan2(model().bone(bone).orientation.z, model().bone(bone).orientation.w);
  }
};

// Keys at 0 and 1 s, a pose edit between them and undo taking back first the edit, then the
// keys, one at a time and in the order they were made; redo puts them back in that order.
TEST_F(MotionKeys, KeyChangesAreUndoStepsInOrderWithPoseEdits) {
  turnBone(5, 0.2);
  handleChar(session(), 'k');  // key at 0 s
  for (int i = 0; i < 30; ++i) press(platform::keyRight);
  EXPECT_NEAR(session().motion.time, 1.0, 1e-12);
  turnBone(5, 0.8);
  handleChar(session(), 'k');  // key at 1 s
  press(platform::keyLeft, true);
  EXPECT_EQ(session().motion.time, 0.0);
  setMotionTime(session(), 0.5);
  EXPECT_NEAR(zTurn(5), 0.5, 1e-6);  // the slerp half way
  turnBone(6, 0.3);                  // an edit of the pose at 0.5 s
  EXPECT_EQ(currentKeys(session()).times, (std::vector<double>{0.0, 1.0}));

  undoPoseEdit(session());  // the edit of bone 6
  EXPECT_EQ(model().bone(6).orientation.z, 0.0);
  EXPECT_EQ(currentKeys(session()).times.size(), 2u);
  undoPoseEdit(session());  // the key at 1 s
  EXPECT_EQ(currentKeys(session()).times, std::vector<double>{0.0});
  EXPECT_NEAR(zTurn(5), 0.2, 1e-6);  // the one key holds
  undoPoseEdit(session());           // the turn to 0.8
  undoPoseEdit(session());           // the key at 0 s
  EXPECT_TRUE(currentKeys(session()).times.empty());
  redoPoseEdit(session());
  EXPECT_EQ(currentKeys(session()).times, std::vector<double>{0.0});
  redoPoseEdit(session());
  redoPoseEdit(session());
  EXPECT_EQ(currentKeys(session()).times, (std::vector<double>{0.0, 1.0}));
  EXPECT_NEAR(zTurn(5), 0.5, 1e-6);

  // A new edit drops the key change left to redo.
  undoPoseEdit(session());
  turnBone(7, 0.1);
  redoPoseEdit(session());
  EXPECT_EQ(currentKeys(session()).times, std::vector<double>{0.0});
}

TEST_F(MotionKeys, DeleteRemovesTheKeyAtTheTimeAndPlayingLoops) {
  turnBone(5, 0.0);
  handleChar(session(), 'k');
  setMotionTime(session(), 2.0);
  turnBone(5, 1.0);
  handleChar(session(), 'k');
  press(platform::keyDelete);
  EXPECT_EQ(currentKeys(session()).times, std::vector<double>{0.0});
  press(platform::keyDelete);  // none left at 2 s
  EXPECT_EQ(currentKeys(session()).times, std::vector<double>{0.0});
  undoPoseEdit(session());
  EXPECT_EQ(currentKeys(session()).times, (std::vector<double>{0.0, 2.0}));
  press(platform::keySpace, true);
  EXPECT_TRUE(session().motion.playing);
  setMotionTime(session(), 1.5);
  advancePlayback(session(), 1.0);  // past the last key: round to the first again
  EXPECT_NEAR(session().motion.time, 0.5, 1e-12);
  EXPECT_NEAR(zTurn(5), 0.25, 1e-6);
  press(platform::keySpace, true);
  EXPECT_FALSE(session().motion.playing);
}

// Without the loop playing stops on the last key; the frame rate sets the step of Left and Right.
TEST_F(MotionKeys, PlayingWithoutTheLoopStopsOnTheLastKeyAndTheFrameRateSetsTheStep) {
  turnBone(5, 0.0);
  handleChar(session(), 'k');
  setMotionTime(session(), 2.0);
  turnBone(5, 1.0);
  handleChar(session(), 'k');
  session().motion.loop = false;
  setMotionTime(session(), 1.5);
  press(platform::keySpace, true);
  advancePlayback(session(), 1.0);
  EXPECT_FALSE(session().motion.playing);
  EXPECT_EQ(session().motion.time, 2.0);
  EXPECT_NEAR(zTurn(5), 1.0, 1e-6);

  setFramesPerSecond(session(), 24.0);
  setMotionTime(session(), 0.0);
  press(platform::keyRight);
  EXPECT_NEAR(session().motion.time, 1.0 / 24.0, 1e-12);
  setFramesPerSecond(session(), 1e9);
  EXPECT_EQ(session().motion.framesPerSecond, fastestFrameRate);
  setFramesPerSecond(session(), std::nan(""));
  EXPECT_EQ(session().motion.framesPerSecond, fastestFrameRate);
}

size_t heldBytes(const PoseKeys& keys) {
  return keys.times.capacity() * sizeof(double) + keys.positions.capacity() * sizeof(Vector3) +
         keys.orientations.capacity() * sizeof(KeyOrientation);
}

// The bytes the key changes of the current model's undo and redo hold beyond their own size.
size_t keyHistoryBytes(const ModelMotion& motion) {
  size_t bytes = 0;
  for (const std::vector<KeyStep>* steps : {&motion.undo, &motion.redo})
    for (const KeyStep& step : *steps) bytes += heldBytes(step.change.held);
  return bytes;
}

// On a long capture each key press, removal, undo and redo holds one key, not the motion; the
// load holds the motion it replaced, and undo of everything gives back the capture bit for bit.
TEST_F(MotionKeys, KeyChangesOnALongCaptureHoldOneKeyEach) {
  constexpr int frames = 20000;
  PoseKeys capture;
  for (int frame = 0; frame < frames; ++frame) {
    std::vector<Quaternion> pose(model().bones.size(), Quaternion::axisAngle({0, 1, 0}, frame * 1e-4));
    setKey(capture, frame / 30.0, pose, {0, 0, frame * 1e-3});
  }
  const PoseKeys loaded = capture;
  ModelMotion& motion = *currentMotion(session());
  changeKeys(session(), motion, keysReplaceChange(std::move(capture)), "motion load");
  const size_t afterLoad = keyHistoryBytes(motion);
  const size_t oneKey = sizeof(double) + sizeof(Vector3) + model().bones.size() * sizeof(KeyOrientation);

  constexpr int presses = 60;  // a third each: a key replaced, a key put between two, a key removed
  for (int i = 0; i < presses; ++i) {
    const double keyTime = (i * 397 % frames) / 30.0;
    setMotionTime(session(), i % 3 == 1 ? keyTime + 1.0 / 60.0 : keyTime);
    turnBone(5, 0.01 * i);
    if (i % 3 == 2) {
      press(platform::keyDelete);
    } else {
      handleChar(session(), 'k');
    }
  }
  const size_t perChange = (keyHistoryBytes(motion) - afterLoad) / presses;
  RecordProperty("bytesPerKeyChange", static_cast<int>(perChange));
  EXPECT_LE(perChange, oneKey);
  EXPECT_EQ(currentKeys(session()).times.size(), static_cast<size_t>(frames));

  while (undoStepCount(session().poseHistories, model()) > 0 || !motion.undo.empty()) undoPoseEdit(session());
  EXPECT_TRUE(currentKeys(session()).times.empty());
  redoPoseEdit(session());  // the load
  EXPECT_EQ(currentKeys(session()).times, loaded.times);
  EXPECT_EQ(std::memcmp(currentKeys(session()).orientations.data(), loaded.orientations.data(),
                        loaded.orientations.size() * sizeof(KeyOrientation)),
            0);
  EXPECT_LE(keyHistoryBytes(motion), afterLoad + presses * oneKey);
}

// apply: the whole pose, only the selected bone's subtree, mirrored, blended by slerp.
TEST_F(MotionKeys, ApplyBlendsMirrorsAndKeepsToTheSubtree) {
  const std::string path = testing::TempDir() + "/apply.txt";
  const Quaternion fileTurn = Quaternion::axisAngle({0, 1, 0}, 1.2);
  std::ofstream(path) << fileTurn.x << " " << fileTurn.y << " " << fileTurn.z << " " << fileTurn.w << " hip\n"
                      << fileTurn.x << " " << fileTurn.y << " " << fileTurn.z << " " << fileTurn.w << " head\n";
  const Quaternion hipBefore = model().bone(1).orientation;
  const Quaternion headBefore = model().bone(3).orientation;
  session().interaction.selectedBone = &model().bone(3);  // the head
  applyPoseFileEdit(session(), path, true, false, 0.25);
  const Quaternion head = model().bone(3).orientation;
  Quaternion from = headBefore;
  from.normalize();
  const Quaternion want = slerpShortest(from, fileTurn, 0.25);
  EXPECT_NEAR(head.y, want.y, 1e-5);
  EXPECT_NEAR(head.w, want.w, 1e-5);
  EXPECT_EQ(model().bone(1).orientation.y, hipBefore.y);  // outside the subtree
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 1);
  undoPoseEdit(session());
  applyPoseFileEdit(session(), path, false, true, 1.0);
  // Mirrored: (x, -y, -z, w); the hip and head are middle bones, their own partners.
  EXPECT_NEAR(model().bone(1).orientation.y, -fileTurn.y, 1e-5);
  EXPECT_NEAR(model().bone(3).orientation.y, -fileTurn.y, 1e-5);
}

}  // namespace
