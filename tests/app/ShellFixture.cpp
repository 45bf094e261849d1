/*
 * Puts the shared session into a known state before a test and clears it again afterwards. Setup
 * resets the session, installs a message box responder and then builds linked 32-bone models, with
 * the first model and its root bone as the selection. The responder and the fixture's methods meet
 * in two file-level variables, one holding the boxes shown so far and one the answer for later
 * boxes.
 */
#include "ShellFixture.h"

#include "actions/Motion.h"

#include "panel/Panel.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "platform/Window.h"
#include "posing/PoseHistory.h"
#include "posing/TwoBoneIk.h"

namespace {

std::vector<AnsweredBox> shownBoxes;
platform::BoxAnswer nextAnswer = platform::BoxAnswer::Ok;

platform::BoxAnswer recordBox(const std::string& caption, const std::string& text, platform::BoxButtons buttons) {
  // A box with just an Ok button has one possible answer, so a pending Cancel applies only to
  // boxes that offer a choice.
  const platform::BoxAnswer answer = buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok : nextAnswer;
  shownBoxes.push_back({caption, text, answer == platform::BoxAnswer::Ok ? "ok" : "cancel"});
  return answer;
}

// root -> hip -> torso -> head, and bones 4 .. 31 hanging off the torso in pairs, so that
// every bone from the torso on has a grandparent.
void buildFixtureModel(Model& model, int index) {
  model.name = index == 0 ? "Ilvan" : "Model" + std::to_string(index);
  model.bones.resize(fixtureBoneCount);
  const char* firstNames[] = {"root", "hip", "torso", "head"};
  for (int i = 0; i < fixtureBoneCount; ++i) {
    Bone& bone = model.bone(i);
    bone.name = i < 4 ? firstNames[i] : "bone" + std::to_string(i);
    if (i == 0) continue;
    // From bone 4 on, even bones hang off the torso and odd ones off the bone before: 6 gets
    // parent 2, and 7 gets parent 6.
    const int parent = i < 4 ? i - 1 : (i % 2 == 0 ? 2 : i - 1);
    bone.setParent(model.bone(parent), 20.0 + i);
    bone.orientation = Quaternion(0.1 * i, 0.0, 0.0, 1.0);
    bone.orientation.normalize();
  }
}

}  // namespace

void ShellTest::SetUp() {
  releasePanel(session());
  resetSession();
  session().window = nullptr;
  // The list and the answer outlive a test, so what the test before left in them is dropped here.
  shownBoxes.clear();
  nextAnswer = platform::BoxAnswer::Ok;
  platform::setBoxResponder(recordBox);
  makeModels(1);
}

void ShellTest::TearDown() {
  platform::setBoxResponder(nullptr);
  releasePanel(session());
  resetSession();
}

// The count must be at least 1, since the first model is selected at the end. Clearing destroys
// the old models, so Model and Bone pointers that a test kept are no longer valid.
void ShellTest::makeModels(int count) {
  session().models.clear();
  // Models are never moved once their bones are linked: size the list before building.
  session().models.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) buildFixtureModel(session().models[static_cast<size_t>(i)], i);
  resetPoseHistories(session().poseHistories, session().models);
  resetMotion(session());
  session().interaction.currentModel = &session().models.front();
  session().interaction.currentModelIndex = 0;
  session().interaction.selectedBone = &session().models.front().bone(0);
  session().interaction.selectedBoneIndex = 0;
}

void ShellTest::answerBoxes(bool ok) { nextAnswer = ok ? platform::BoxAnswer::Ok : platform::BoxAnswer::Cancel; }

void ShellTest::clearBoxes() { shownBoxes.clear(); }

const std::vector<AnsweredBox>& ShellTest::boxes() const { return shownBoxes; }

std::string ShellTest::snapshot() const { return replayStateJson(session(), {}); }
