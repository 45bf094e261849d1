/*
 * Checks the reader of BVH motion text: what it takes from a well formed file, which message it
 * gives for a broken one, and how many frames it accepts. One small hierarchy and its two frames
 * are the base; the refusal cases are that text with a single piece replaced. The expected
 * messages hold line numbers counted in this base, so adding or removing a line in it shifts them.
 * Parsed captures also go through the frame and world pose functions, and the last test goes
 * through a file on disk.
 */
#include "motion/BvhRead.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// A root with a position and rotation, one joint below it with an end site: 9 channels.
const std::string hierarchy =
    "HIERARCHY\n"
    "ROOT Hips\n"
    "{\n"
    "  OFFSET 0 1.5 -2\n"
    "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    "  JOINT Left Up Leg {\n"
    "    OFFSET 1 -2 0\n"
    "    CHANNELS 3 Xrotation Yrotation Zrotation\n"
    "    End Site\n"
    "    {\n"
    "      OFFSET 0 -3 0\n"
    "    }\n"
    "  }\n"
    "}\n";

const std::string motion =
    "MOTION\n"
    "Frames: 2\n"
    "Frame Time: 0.25\n"
    "1 2 3 10 20 30 40 50 60\n"
    "\r\n"
    "-1 -2 +3e0 0 0 0 0 0 90\r\n";

// Joint 2 is the end site, which is stored as a joint without channels. Values are split by kind
// and kept in the file's channel order: the root's rotations stay Z, X, Y and the leg's X, Y, Z,
// so each frame gives three positions and six rotations.
TEST(BvhRead, AHierarchyAndItsFramesAreReadAsTheyAreWritten) {
  BvhCapture capture;
  std::string error;
  ASSERT_TRUE(parseBvh(hierarchy + motion, capture, error)) << error;
  ASSERT_EQ(capture.joints.size(), 3u);
  EXPECT_EQ(capture.joints[1].name, "Left Up Leg");
  EXPECT_EQ(capture.joints[1].parent, 0);
  EXPECT_EQ(capture.joints[0].children, std::vector<int>{1});
  EXPECT_TRUE(capture.joints[2].endSite);
  EXPECT_EQ(capture.joints[2].offset.y, -3.0);
  EXPECT_EQ(capture.joints[1].line, 6);
  EXPECT_EQ(capture.channels.size(), 9u);
  EXPECT_EQ(capture.positionChannels, 3);
  EXPECT_EQ(capture.rotationChannels, 6);
  EXPECT_EQ(capture.frameCount, 2u);
  EXPECT_EQ(capture.frameTime, 0.25);
  EXPECT_EQ(capture.positions, (std::vector<double>{1, 2, 3, -1, -2, 3}));
  EXPECT_EQ(capture.rotations, (std::vector<float>{10, 20, 30, 40, 50, 60, 0, 0, 0, 0, 0, 90}));

  // Frame 1: the root at offset + position, turned Rz(10) Rx(20) Ry(30) in that order.
  std::vector<Quaternion> turns(3);
  std::vector<Vector3> translations(3);
  // Frames count from 0 here. The root's height is its offset 1.5 plus the channel's 2, which is
  // 3.5.
  bvhFramePose(capture, 0, turns, translations);
  EXPECT_EQ(translations[0].y, 3.5);
  const Quaternion want = Quaternion::axisAngle({0, 0, 1}, 10 * degreesToRadians) *
                          Quaternion::axisAngle({1, 0, 0}, 20 * degreesToRadians) *
                          Quaternion::axisAngle({0, 1, 0}, 30 * degreesToRadians);
  EXPECT_NEAR(turns[0].x, want.x, 1e-12);
  EXPECT_NEAR(turns[0].w, want.w, 1e-12);
  // Frame 2: the leg turned 90 degrees about z takes the end site's (0, -3, 0) to (3, 0, 0).
  bvhFramePose(capture, 1, turns, translations);
  std::vector<Quaternion> world(3);
  std::vector<Vector3> at(3);
  // Local turns and translations are carried down from parent to child. The root is not turned in
  // this frame, so the difference between the end site and the leg is the leg's turn alone.
  bvhWorldPose(capture, turns, translations, world, at);
  EXPECT_NEAR(at[2].x - at[1].x, 3.0, 1e-12);
  EXPECT_NEAR(at[2].y - at[1].y, 0.0, 1e-12);
}

// One broken text and the exact message expected for it; the name becomes part of the test's name,
// so it has to be unique and made of letters, digits or underscores.
struct BadCase {
  const char* name;
  std::string text;
  std::string error;
};

class BvhReadRefuses : public testing::TestWithParam<BadCase> {};

// The frame time of 7 is a marker: if the parser wrote into the capture before it failed, the
// marker or the empty joint list would change.
TEST_P(BvhReadRefuses, WithTheLineAndWhatIsWrongAndTheCaptureUntouched) {
  BvhCapture capture;
  capture.frameTime = 7.0;
  std::string error;
  EXPECT_FALSE(parseBvh(GetParam().text, capture, error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(capture.frameTime, 7.0);
  EXPECT_TRUE(capture.joints.empty());
}

// Only the first match is replaced. If the piece is not in the text, find gives npos and replace
// throws, so a case cannot quietly run on the unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// The two strings are defined earlier in the same file, and so are initialised before this one
// joins them.
const std::string good = hierarchy + motion;

INSTANTIATE_TEST_SUITE_P(
    Cases, BvhReadRefuses,
    testing::Values(
        BadCase{"Empty", "", "line 1: expected \"HIERARCHY\" at the start of the file, found the end of the file"},
        BadCase{"NoMotion", hierarchy, "line 14: expected \"MOTION\" after the hierarchy, found the end of the file"},
        BadCase{"ShortFrame", replaced(good, "40 50 60\n", "40 50\n"),
                "line 18: frame 1 has 8 values; the hierarchy has 9 channels"},
        BadCase{"LongFrame", replaced(good, "40 50 60\n", "40 50 60 70\n"),
                "line 18: frame 1 has more values than the hierarchy's 9 channels"},
        BadCase{"FewerFrames", replaced(good, "Frames: 2", "Frames: 3"),
                "line 20: the file ends after 2 of the 3 frames it declares"},
        BadCase{"NotANumber", replaced(good, "-1 -2", "-1 nan"),
                "line 20: a channel value \"nan\" is not a finite number"},
        BadCase{"Infinite", replaced(good, "-1 -2", "-1 1e999"), "line 20: a channel value \"1e999\" is out of range"},
        BadCase{"Huge", replaced(good, "OFFSET 1 -2 0", "OFFSET 1 -2e10 0"),
                "line 7: an offset \"-2e10\" is out of range"},
        BadCase{"Word", replaced(good, "-1 -2", "-1 x2"), "line 20: expected a channel value, found \"x2\""},
        BadCase{"FrameTimeZero", replaced(good, "0.25", "0"), "line 17: the frame time must be more than 0 seconds"},
        BadCase{"NoFrames", replaced(good, "Frames: 2", "Frames: 0"),
                "line 16: the frame count must be a whole number from 1"},
        BadCase{"MillionsOfFramesClaimed", replaced(good, "Frames: 2", "Frames: 5000000"),
                "line 16: 5000000 frames are more than a motion of 2 joints may hold: at most 262144 (8388608 bone keys, "
                "frames times joints)"},
        BadCase{"SevenChannels", replaced(good, "CHANNELS 3", "CHANNELS 7"),
                "line 8: a joint has a whole number of channels from 0 to 6"},
        BadCase{"UnknownChannel", replaced(good, "Yrotation Zrotation", "Wrotation Zrotation"),
                "line 8: CHANNELS declares 3 channels but \"Wrotation\" is not a channel name"},
        BadCase{"ChannelsShort", replaced(good, "Xrotation Yrotation Zrotation", "Xrotation Yrotation"),
                "line 8: CHANNELS declares 3 channels but the line ends after 2"},
        BadCase{"Unclosed", replaced(good, "  }\n}\n", "  }\n"), "line 14: unexpected \"MOTION\" in a joint's block"},
        BadCase{"NoOffset", replaced(good, "OFFSET 1 -2 0", "OFSET 1 -2 0"),
                "line 7: expected \"OFFSET\" at the start of the joint's block, found \"OFSET\""}),
    [](const testing::TestParamInfo<BadCase>& param) { return param.param.name; });

// The hierarchy's motion of frames still frames.
std::string stillFrames(size_t frames) {
  std::string text = hierarchy + "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.01\n";
  for (size_t frame = 0; frame < frames; ++frame) text += "0 0 0 0 0 0 0 0 0\n";
  return text;
}

TEST(BvhRead, ACaptureOfAsManyFramesAsAMotionMayHoldReadsAndOneMoreIsRefusedBeforeItsFrames) {
  // Fewer than 32 joints are counted as 32, so the limit is 8388608 / 32 = 262144 frames and not
  // half of the key limit.
  const size_t limit = motionFrameLimit(2);
  EXPECT_EQ(limit, motionKeyLimit / 32);
  BvhCapture capture;
  std::string error;
  ASSERT_TRUE(parseBvh(stillFrames(limit), capture, error)) << error;
  EXPECT_EQ(capture.frameCount, limit);
  EXPECT_EQ(capture.rotations.size(), limit * 6);
  EXPECT_FALSE(parseBvh(stillFrames(limit + 1), capture, error));
  EXPECT_EQ(error, "line 16: " + std::to_string(limit + 1) +
                       " frames are more than a motion of 2 joints may hold: at most " + std::to_string(limit) +
                       " (8388608 bone keys, frames times joints)");
  // More joints than the 32 human bones leave fewer frames.
  EXPECT_EQ(motionFrameLimit(64), motionKeyLimit / 64);
}

TEST(BvhRead, AFileIsReadThroughTheSafeReaderAndItsErrorsNameIt) {
  const std::filesystem::path dir = testing::TempDir();
  const std::string path = (dir / "capture.bvh").string();
  // The unnamed stream is closed at the end of the statement, so the text is on disk before it is
  // read. Opening the same path again later empties it first.
  std::ofstream(path) << replaced(good, "Frames: 2", "Frames: 3");
  BvhCapture capture;
  std::string error;
  EXPECT_EQ(readBvhFile(path, capture, error), FileReadResult::Refused);
  EXPECT_EQ(error, path + ": line 20: the file ends after 2 of the 3 frames it declares");
  std::ofstream(path) << good;
  EXPECT_EQ(readBvhFile(path, capture, error), FileReadResult::Read) << error;
  EXPECT_EQ(capture.frameCount, 2u);
  // A file that is not there has a result of its own, apart from one that was read and refused.
  EXPECT_EQ(readBvhFile((dir / "none.bvh").string(), capture, error), FileReadResult::Missing);
}

}  // namespace
