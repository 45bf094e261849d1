// A character with five-fingered hands (62 bones) in glilvan-replay: its finger bones are
// selected, dragged, reset, mirrored, undone, saved and loaded by name, and written in BVH
// and glTF like the 32 bones of any character.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "posing/ReplayDirectory.h"
#include "support/GltfValidator.h"
#include "support/HandsCharacter.h"

namespace {

using Json = nlohmann::json;

double distance(const Json& a, const Json& b) {
  return std::hypot(a[0].get<double>() - b[0].get<double>(), a[1].get<double>() - b[1].get<double>(),
                    a[2].get<double>() - b[2].get<double>());
}

class HandsReplay : public ReplayDirectoryTest {
 protected:
  void SetUp() override {
    ReplayDirectoryTest::SetUp();
    if (IsSkipped()) return;
    const std::vector<uint8_t> bytes = writeArchive(handsCharacter());
    std::ofstream(directory / "ilvan2.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string read(const std::string& name) const {
    std::ifstream file(directory / name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

constexpr int leftMiddle2 = handsCharacterFinger(0, 2, 1);
constexpr int rightMiddle2 = handsCharacterFinger(1, 2, 1);
// Selects l_middle2 from the root with ']'.
const std::string selectLeftMiddle2 = "type " + std::string(static_cast<size_t>(leftMiddle2), ']') + "\n";
// A drag that turns the selected bone.
const std::string drag = "down left 300 200\nmove 340 230\nup left 340 230\n";

TEST_F(HandsReplay, TheStateListsEveryBoneWithItsRoleAndItsJointAtItsOffset) {
  const std::vector<Json> states = run("state\ntype [\nstate\n");
  ASSERT_EQ(states.size(), 2u);
  const Json& bones = states[0]["bones"];
  ASSERT_EQ(bones.size(), 62u);
  EXPECT_EQ(bones[13]["role"], "l_hand");
  EXPECT_EQ(bones[leftMiddle2]["name"], "l_middle2");
  EXPECT_EQ(bones[leftMiddle2]["role"], "l_middle2");
  // The pinky's knuckle sits beside the hand's end, not on it; the next joint on the knuckle
  // bone's tip.
  const int knuckle = handsCharacterFinger(0, 4, 0);
  const double handLength = distance(bones[13]["joint"], bones[13]["tip"]);
  EXPECT_NEAR(distance(bones[knuckle]["joint"], bones[13]["tip"]), 10.0, 1e-9);
  EXPECT_NEAR(distance(bones[knuckle]["joint"], bones[13]["joint"]), std::hypot(10.0, handLength), 1e-9);
  EXPECT_NEAR(distance(bones[knuckle + 1]["joint"], bones[knuckle]["tip"]), 0.0, 1e-9);
  // '[' from the root walks round to the last bone.
  EXPECT_EQ(states[1]["selectedBone"], "r_pinky3");
  EXPECT_EQ(states[1]["selectedBoneIndex"], 61);
}

TEST_F(HandsReplay, AFingerBoneIsDraggedMirroredAndUndone) {
  const std::vector<Json> states =
      run(selectLeftMiddle2 + "state\n" + drag + "state\nctrl down\nkey M\nctrl up\nstate\nctrl down\nkey Z\nkey Z\n" +
          "ctrl up\nstate\n");
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0]["selectedBone"], "l_middle2");
  const Json& rest = states[0]["bones"][leftMiddle2]["orientation"];
  const Json& dragged = states[1]["bones"][leftMiddle2]["orientation"];
  EXPECT_NE(dragged, rest);
  // Ctrl+M gives the right finger the mirror image of the left one's turn.
  const Json& mirrored = states[2]["bones"][rightMiddle2]["orientation"];
  EXPECT_EQ(mirrored, Json::array({dragged[0], -dragged[1].get<double>(), -dragged[2].get<double>(), dragged[3]}));
  // Two undo steps take back the mirror and the drag.
  EXPECT_EQ(states[3]["bones"][leftMiddle2]["orientation"], rest);
  EXPECT_EQ(states[3]["bones"][rightMiddle2]["orientation"], states[0]["bones"][rightMiddle2]["orientation"]);
}

// Backspace gives the selected finger bone no turn, Ctrl+Backspace its rest turn (the thumb's
// is not the identity); Ctrl+Shift+M copies the left hand onto the right.
TEST_F(HandsReplay, AFingerBoneIsResetToNoTurnOrToItsRestAndCopiedToTheOtherSide) {
  constexpr int leftThumb1 = handsCharacterFinger(0, 0, 0);
  constexpr int rightThumb1 = handsCharacterFinger(1, 0, 0);
  const std::string selectThumb = "type " + std::string(static_cast<size_t>(leftThumb1), ']') + "\n";
  const std::vector<Json> states =
      run(selectThumb + drag + "ctrl down\nshift down\nkey M\nshift up\nctrl up\n" + "state\nkey BACKSPACE\nstate\n" +
          drag + "ctrl down\nkey BACKSPACE\nctrl up\nstate\n");
  ASSERT_EQ(states.size(), 3u);
  const Json& bone = states[0]["bones"][leftThumb1];
  EXPECT_NE(bone["restOrientation"], Json::array({0.0, 0.0, 0.0, 1.0}));
  const Json& dragged = bone["orientation"];
  EXPECT_EQ(states[0]["bones"][rightThumb1]["orientation"],
            Json::array({dragged[0], -dragged[1].get<double>(), -dragged[2].get<double>(), dragged[3]}));
  EXPECT_EQ(states[1]["bones"][leftThumb1]["orientation"], Json::array({0.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(states[2]["bones"][leftThumb1]["orientation"], bone["restOrientation"]);
}

// The panel's tree lists the fingers under their hand and scrolls to the selected one; a click
// on the row below the next finger's first bone selects that bone. At 640 by 480 the tree
// shows l_middle2's row in its middle, l_ring1's two rows below it.
TEST_F(HandsReplay, ThePanelsTreeListsTheFingersUnderTheirHand) {
  const std::vector<Json> states =
      run("key F1\nframe\n" + selectLeftMiddle2 + "frame\nframe\ndown left 540 163\nup left 540 163\nframe\nstate\n");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["selectedBone"], "l_ring1");
  EXPECT_EQ(states[0]["selectedBoneIndex"], handsCharacterFinger(0, 3, 0));
}

TEST_F(HandsReplay, APoseSavedAndLoadedKeepsTheFingersByName) {
  const std::vector<Json> saved = run(selectLeftMiddle2 + drag + "key F2\nstate\n");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NE(read("Ilvan.txt").find(" l_middle2\n"), std::string::npos);
  const std::vector<Json> loaded = run("answer ok\nkey F3\nstate\n");
  ASSERT_EQ(loaded.size(), 1u);
  // The pose file keeps six decimals.
  const Json& before = saved[0]["bones"][leftMiddle2]["orientation"];
  const Json& after = loaded[0]["bones"][leftMiddle2]["orientation"];
  EXPECT_NE(before, saved[0]["bones"][leftMiddle2]["restOrientation"]);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(after[k].get<double>(), before[k].get<double>(), 1e-6) << k;
}

TEST_F(HandsReplay, BvhAndGltfWriteEveryFingerBoneAndTheBvhReadsBack) {
  const std::vector<Json> saved = run(selectLeftMiddle2 + drag + "char k\nctrl down\nkey S\nkey E\nctrl up\nstate\n");
  ASSERT_EQ(saved.size(), 1u);
  // Ctrl+O puts the motion back on the fingers by name.
  const std::vector<Json> loaded = run("answer ok\nctrl down\nkey O\nctrl up\nframe\nstate\n");
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]["title"], "Loaded Ilvan.bvh");
  EXPECT_EQ(loaded[0]["keys"], Json::array({0.0}));
  const Json& before = saved[0]["bones"][leftMiddle2]["orientation"];
  const Json& after = loaded[0]["bones"][leftMiddle2]["orientation"];
  EXPECT_NE(before, saved[0]["bones"][leftMiddle2]["restOrientation"]);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(after[k].get<double>(), before[k].get<double>(), 1e-6) << k;
  const std::string bvh = read("Ilvan.bvh");
  EXPECT_NE(bvh.find("JOINT l_pinky1\n"), std::string::npos);
  // The knuckle's offset is its place on the hand, not the hand's tip.
  const size_t pinky = bvh.find("JOINT l_pinky1\n");
  ASSERT_NE(pinky, std::string::npos);
  EXPECT_NE(bvh.find("OFFSET 10.000000 0.000000 46.000000", pinky), std::string::npos);
  size_t joints = 0;
  for (size_t at = bvh.find("JOINT "); at != std::string::npos; at = bvh.find("JOINT ", at + 1)) ++joints;
  EXPECT_EQ(joints, 61u);
  std::string report;
  EXPECT_TRUE(validateGltfFiles({(directory / "Ilvan.glb").string()}, report)) << report;
}

}  // namespace
