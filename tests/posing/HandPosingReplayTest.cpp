// Posing the hands of the sample with hands in glilvan-replay: the hand and curl commands,
// the h key on the selected side, the mirror, and a character without fingers that they leave
// as it is.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "posing/ReplayDirectory.h"
#include "posing/ScenePixels.h"
#include "tools/SampleCharacter.h"

namespace {

using Json = nlohmann::json;

// The index of a finger bone of the sample with hands: side 0 left, 1 right; finger 0 (thumb)
// .. 4; joint 0 (knuckle) .. 2.
constexpr int handsCharacterFinger(int side, int finger, int joint) { return 32 + 15 * side + 3 * finger + joint; }

constexpr int firstFinger = handsCharacterFinger(0, 0, 0);
constexpr int lastFinger = handsCharacterFinger(1, 4, 2);

double distance(const Json& a, const Json& b) {
  return std::hypot(a[0].get<double>() - b[0].get<double>(), a[1].get<double>() - b[1].get<double>(),
                    a[2].get<double>() - b[2].get<double>());
}

// The bones whose orientation differs between two states.
std::vector<int> turnedBones(const Json& before, const Json& after) {
  std::vector<int> turned;
  for (size_t i = 0; i < before["bones"].size(); ++i) {
    if (before["bones"][i]["orientation"] != after["bones"][i]["orientation"]) turned.push_back(static_cast<int>(i));
  }
  return turned;
}

std::vector<int> boneRange(int first, int last) {
  std::vector<int> bones;
  for (int i = first; i <= last; ++i) bones.push_back(i);
  return bones;
}

// How far the finger's tip lies from its knuckle.
double fingerReach(const Json& state, int side, int finger) {
  const Json& bones = state["bones"];
  return distance(bones[handsCharacterFinger(side, finger, 0)]["joint"],
                  bones[handsCharacterFinger(side, finger, 2)]["tip"]);
}

class HandPosingReplay : public ReplayDirectoryTest {
 protected:
  void SetUp() override {
    ReplayDirectoryTest::SetUp();
    if (IsSkipped()) return;
    const std::vector<uint8_t> bytes = writeArchive(sampleCharacterWithHands());
    std::ofstream(directory / "ilvan2.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

}  // namespace

TEST_F(HandPosingReplay, AShapeTurnsOnlyItsHandsFingersAsOneUndoStep) {
  const std::vector<Json> states =
      run("state\nhand left fist\nstate\nhand right fist\nstate\nhand right open blend 0.5\n"
          "state\nctrl down\nkey Z\nctrl up\nstate\n");
  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(states[1]["title"], "Left hand: fist.");
  EXPECT_EQ(states[1]["undoSteps"], 1);
  EXPECT_EQ(turnedBones(states[0], states[1]), boneRange(firstFinger, handsCharacterFinger(0, 4, 2)));
  // A fist brings every fingertip in toward its knuckle.
  for (int finger = 0; finger < 5; ++finger)
    EXPECT_LT(fingerReach(states[1], 0, finger), 0.9 * fingerReach(states[0], 0, finger)) << finger;
  EXPECT_EQ(states[3]["title"], "Right hand: open, at 50 %.");
  EXPECT_EQ(turnedBones(states[2], states[3]), boneRange(handsCharacterFinger(1, 0, 0), lastFinger));
  // Half way to open straightens the fist's fingers some of the way.
  for (int finger = 1; finger < 5; ++finger) {
    EXPECT_GT(fingerReach(states[3], 1, finger), fingerReach(states[2], 1, finger) + 1.0) << finger;
    EXPECT_LT(fingerReach(states[3], 1, finger), fingerReach(states[0], 1, finger) - 1.0) << finger;
  }
  EXPECT_EQ(states[4]["title"], "Undo: hand shape");
  EXPECT_EQ(states[4]["bones"], states[2]["bones"]);
}

TEST_F(HandPosingReplay, ACurlBendsOnlyItsFinger) {
  const std::vector<Json> states = run("state\ncurl right index 1\nstate\ncurl right index 0\nstate\n");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[1]["title"], "Right index curled to 100 %.");
  EXPECT_EQ(turnedBones(states[0], states[1]), boneRange(handsCharacterFinger(1, 1, 0), handsCharacterFinger(1, 1, 2)));
  EXPECT_LT(fingerReach(states[1], 1, 1), 0.6 * fingerReach(states[0], 1, 1));
  // Uncurled, the finger is straight: its tip as far from its knuckle as its bones are long.
  const Json& bones = states[2]["bones"];
  double length = 0.0;
  for (int joint = 0; joint < 3; ++joint) {
    const Json& bone = bones[handsCharacterFinger(1, 1, joint)];
    length += distance(bone["joint"], bone["tip"]);
  }
  EXPECT_NEAR(fingerReach(states[2], 1, 1), length, 1e-6);
  EXPECT_EQ(states[2]["undoSteps"], 2);
}

TEST_F(HandPosingReplay, HCyclesTheHandOfTheSelectedSide) {
  struct Case {
    const char* selection;
    const char* side;
  };
  // The root (at start), a left finger, the left forearm, the last bone (a right finger).
  const std::string toLeftMiddle(static_cast<size_t>(handsCharacterFinger(0, 2, 1)), ']');
  const Case cases[] = {{"", "Right"}, {toLeftMiddle.c_str(), "Left"}, {"]]]]]]]]]]]]", "Left"}, {"[", "Right"}};
  for (const Case& c : cases) {
    const std::string select = *c.selection != '\0' ? "type " + std::string(c.selection) + "\n" : "";
    const std::vector<Json> states = run(select + "char h\nstate\nchar h\nstate\n");
    ASSERT_EQ(states.size(), 2u) << c.selection;
    EXPECT_EQ(states[0]["title"], std::string(c.side) + " hand: relaxed.") << c.selection;
    EXPECT_EQ(states[1]["title"], std::string(c.side) + " hand: fist.") << c.selection;
  }
  // Round the eight shapes and back to the first.
  std::string script;
  for (int i = 0; i < 9; ++i) script += "char h\n";
  const std::vector<Json> states = run(script + "state\n");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["title"], "Right hand: relaxed.");
  EXPECT_EQ(states[0]["undoSteps"], 9);
}

TEST_F(HandPosingReplay, MirrorSwapsTheHandsShapes) {
  const std::vector<Json> mirrored = run("hand left fist\nhand right v\nctrl down\nkey M\nctrl up\nstate\n");
  const std::vector<Json> swapped = run("hand left v\nhand right fist\nstate\n");
  ASSERT_EQ(mirrored.size(), 1u);
  ASSERT_EQ(swapped.size(), 1u);
  for (int i = firstFinger; i <= lastFinger; ++i) {
    const Json& a = mirrored[0]["bones"][i]["orientation"];
    const Json& b = swapped[0]["bones"][i]["orientation"];
    // The same turn, whichever sign the quaternion takes.
    double dot = 0.0;
    for (size_t k = 0; k < 4; ++k) dot += a[k].get<double>() * b[k].get<double>();
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-12) << mirrored[0]["bones"][i]["name"];
  }
}

TEST_F(HandPosingReplay, ThePanelsHandsSectionPosesByButtonAndSlider) {
  // At 640 by 480, with the Bones and Selected bone sections closed, the Hands section opens
  // under them: the left hand's "fist" button, then further down the right hand's index curl.
  const std::vector<Json> states =
      run("key F1\nframe 2\ndown left 440 49\nup left 440 49\nframe 2\ndown left 440 69\nup left 440 69\nframe 2\n"
          "down left 440 89\nup left 440 89\nframe 2\nstate\ndown left 478 146\nup left 478 146\nframe 2\nstate\n"
          "down left 524 381\nup left 524 381\nframe 2\nstate\n");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[1]["title"], "Left hand: fist.");
  EXPECT_EQ(turnedBones(states[0], states[1]), boneRange(firstFinger, handsCharacterFinger(0, 4, 2)));
  EXPECT_EQ(states[2]["undoSteps"], 2);
  EXPECT_EQ(turnedBones(states[1], states[2]), boneRange(handsCharacterFinger(1, 1, 0), handsCharacterFinger(1, 1, 2)));
  EXPECT_LT(fingerReach(states[2], 1, 1), 0.8 * fingerReach(states[1], 1, 1));
}

TEST_F(HandPosingReplay, ACtrlDragOnAFingerBendsThatFingerTowardThePointer) {
  // The model moved so that its left hand is in the middle of the window, the camera near it.
  const std::string start =
      "char t\ndown left 400 100\nmove 302 350\nup left 302 350\nchar t\nwheel 22\nhand left point\nframe\n";
  const std::vector<Json> before = run(start + "state\n");
  ASSERT_EQ(before.size(), 1u);
  const int index = handsCharacterFinger(0, 1, 1);
  const Json& bone = before[0]["bones"][index];
  const Pixel grab = project(before[0], (vec(bone["joint"]) + vec(bone["tip"])) * 0.5);
  const Pixel pointer{std::round(grab.x) - 25.0, std::round(grab.y) - 20.0};
  const std::vector<Json> states = run(start + "ctrl down\ndown left " + at(grab) + "\nctrl up\nmove " + at(pointer) +
                                       "\nup left " + at(pointer) + "\nstate\n");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["selectedBone"], "l_index3");
  EXPECT_EQ(turnedBones(before[0], states[0]), boneRange(handsCharacterFinger(0, 1, 0), handsCharacterFinger(0, 1, 2)));
  EXPECT_EQ(states[0]["undoSteps"], before[0]["undoSteps"].get<int>() + 1);
  const auto offPointer = [&](const Json& state) {
    const Pixel tip = project(state, vec(state["bones"][handsCharacterFinger(0, 1, 2)]["tip"]));
    return std::hypot(tip.x - pointer.x, tip.y - pointer.y);
  };
  EXPECT_LT(offPointer(states[0]), 0.5 * offPointer(before[0]));
}

TEST_F(ReplayDirectoryTest, HandCommandsOnACharacterWithoutFingersSaySoAndChangeNothing) {
  const std::vector<Json> states =
      run("state\nhand left fist\nstate\ncurl right index 1\nstate\nchar h\nstate\nctrl down\nkey Z\nctrl up\nstate\n");
  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(states[1]["title"], "The left hand has no fingers.");
  EXPECT_EQ(states[2]["title"], "The right hand has no fingers.");
  EXPECT_EQ(states[3]["title"], "The right hand has no fingers.");
  EXPECT_EQ(states[4]["title"], "Nothing to undo");
  for (size_t i = 1; i < states.size(); ++i) EXPECT_EQ(states[i]["bones"], states[0]["bones"]) << i;
}
