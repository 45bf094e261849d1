#include <gtest/gtest.h>

#include <string>

#include "imagegen/OpenPoseRead.h"
#include "posing/PosingFixture.h"

namespace {

using tablerows::operator<<;

// A person's 54 COCO-18 numbers: point i at (100 + i, 200 + 2 i), all found, but those listed
// as missing (confidence 0).
std::string cocoPerson(double shift = 0.0, int missing = -1) {
  std::string values;
  for (int i = 0; i < openPosePointCount; ++i) {
    if (i > 0) values += ",";
    values +=
        std::to_string(100.0 + i + shift) + "," + std::to_string(200.0 + 2 * i) + "," + (i == missing ? "0" : "0.9");
  }
  return "{\"pose_keypoints_2d\":[" + values + "]}";
}

// A person's COCO-18 numbers with hand lists added: hands is the JSON after the body's list.
std::string personWithHands(const std::string& hands) {
  std::string person = cocoPerson();
  person.pop_back();
  return person + "," + hands + "}";
}

// n numbers 1, each after a comma.
std::string ones(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += ",1";
  return text;
}

struct BadJson {
  const char* name;
  std::string text;
  int person;
  const char* says;  // a piece of the message
};

const BadJson badFiles[] = {
    {"NotJson", "pose 1 2 3", 0, "not an OpenPose JSON"},
    {"AnArray", "[1, 2]", 0, "not an OpenPose JSON"},
    {"NoPeople", "{\"version\":1.3}", 0, "no \"people\""},
    {"EmptyPeople", "{\"people\":[]}", 0, "no people"},
    {"PersonOutOfRange", "{\"people\":[" + cocoPerson() + "]}", 1, "no person 1"},
    {"NegativePerson", "{\"people\":[" + cocoPerson() + "]}", -1, "no person -1"},
    {"NoBodyPoints", "{\"people\":[{\"face_keypoints_2d\":[]}]}", 0, "pose_keypoints_2d"},
    {"OtherLayout", "{\"people\":[{\"pose_keypoints_2d\":[1,2,3,4,5,6]}]}", 0, "neither COCO-18"},
    {"StringPoint", "{\"people\":[{\"pose_keypoints_2d\":[\"1\"" + ones(53) + "]}]}", 0, "not a number"},
    {"NoLeftHip", "{\"people\":[" + cocoPerson(0.0, static_cast<int>(OpenPosePoint::LeftHip)) + "]}", 0, "torso"},
    {"ShortHand", "{\"people\":[" + personWithHands("\"hand_left_keypoints_2d\":[1" + ones(59) + "]") + "]}", 0,
     "\"hand_left_keypoints_2d\" is not a list of 63"},
    {"HandNotAList", "{\"people\":[" + personWithHands("\"hand_right_keypoints_2d\":7") + "]}", 0,
     "\"hand_right_keypoints_2d\" is not a list"},
    {"StringInHand", "{\"people\":[" + personWithHands("\"hand_right_keypoints_2d\":[\"1\"" + ones(62) + "]") + "]}", 0,
     "\"hand_right_keypoints_2d\" has an entry that is not a number"},
    {"BadCanvas", "{\"canvas_width\":-5,\"canvas_height\":100,\"people\":[" + cocoPerson() + "]}", 0, "canvas_width"},
};

class OpenPoseReadBad : public ::testing::TestWithParam<BadJson> {};

}  // namespace

// Text that is not a readable person says why and leaves the result as it was.
TEST_P(OpenPoseReadBad, SaysWhyAndChangesNothing) {
  PersonKeypoints read;
  read.width = 7.0;
  std::string error;
  EXPECT_FALSE(parseOpenPoseJson(GetParam().text, GetParam().person, read, error));
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
  EXPECT_EQ(read.width, 7.0);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenPoseReadBad, ::testing::ValuesIn(badFiles), caseName<BadJson>);

// The person asked for is the one read; a missing point stays missing, and so do hands the file
// does not list; the canvas is the file's.
TEST(OpenPoseRead, ReadsTheAskedPersonOnTheFilesCanvas) {
  const std::string text = "{\"canvas_width\":640,\"canvas_height\":480,\"people\":[" + cocoPerson() + "," +
                           cocoPerson(50.0, static_cast<int>(OpenPosePoint::LeftEar)) + "]}";
  PersonKeypoints read;
  std::string error;
  ASSERT_TRUE(parseOpenPoseJson(text, 1, read, error)) << error;
  EXPECT_DOUBLE_EQ(read.points[0].x, 150.0);
  EXPECT_DOUBLE_EQ(read.points[3].y, 206.0);
  EXPECT_DOUBLE_EQ(read.points[3].confidence, 0.9);
  EXPECT_EQ(read.points[static_cast<size_t>(OpenPosePoint::LeftEar)].confidence, 0.0);
  for (const HandKeypoints* hand : {&read.hands.left, &read.hands.right}) {
    for (const Keypoint& k : *hand) EXPECT_EQ(k.confidence, 0.0) << "a file without hand lists has no hand points";
  }
  EXPECT_EQ(read.width, 640.0);
  EXPECT_EQ(read.height, 480.0);
  // Fitted to a 1600 × 960 viewport's height (twice the canvas), centred: 160 pixels each side.
  const OpenPoseKeypoints inView = keypointsInViewport(read, 1600, 960);
  EXPECT_DOUBLE_EQ(inView[0].x, 160.0 + (150.0 + 0.5) * 2.0 - 0.5);
  EXPECT_DOUBLE_EQ(inView[0].y, (200.0 + 0.5) * 2.0 - 0.5);
}

// BODY_25's points are read as their COCO-18 ones (its middle hip and feet left out); without
// a canvas the picture is the points' box with a margin.
TEST(OpenPoseRead, ReadsBody25WithoutACanvas) {
  std::string values;
  for (int i = 0; i < 25; ++i)
    values += (i > 0 ? "," : "") + std::to_string(10 * i) + "," + std::to_string(100 + i) + ",1";
  PersonKeypoints read;
  std::string error;
  ASSERT_TRUE(parseOpenPoseJson("{\"people\":[{\"pose_keypoints_2d\":[" + values + "]}]}", 0, read, error)) << error;
  EXPECT_EQ(read.points[static_cast<size_t>(OpenPosePoint::RightHip)].x, 90.0);
  EXPECT_EQ(read.points[static_cast<size_t>(OpenPosePoint::LeftEar)].x, 180.0);
  // Points span x 0 to 180 and y 100 to 118: a margin of 1.8 on every side.
  EXPECT_NEAR(read.left, -1.8, 1e-12);
  EXPECT_NEAR(read.top, 98.2, 1e-12);
  EXPECT_NEAR(read.width, 183.6, 1e-12);
  EXPECT_NEAR(read.height, 21.6, 1e-12);
}

// A hand's 21 points are read where the file gives them and placed in the viewport as the
// body's are; an empty or null list is no hand, a point not found stays at 0.
TEST(OpenPoseRead, ReadsTheHandsWhereGiven) {
  std::string values;
  for (int i = 0; i < handPointCount; ++i)
    values += (i > 0 ? "," : "") + std::to_string(300 + i) + "," + std::to_string(400 + i) + (i == 4 ? ",0" : ",0.8");
  for (const char* right : {"[]", "null"}) {
    const std::string text =
        "{\"canvas_width\":640,\"canvas_height\":480,\"people\":[" +
        personWithHands("\"hand_left_keypoints_2d\":[" + values + "],\"hand_right_keypoints_2d\":" + right) + "]}";
    PersonKeypoints read;
    std::string error;
    ASSERT_TRUE(parseOpenPoseJson(text, 0, read, error)) << error;
    EXPECT_DOUBLE_EQ(read.hands.left[20].x, 320.0) << right;
    EXPECT_DOUBLE_EQ(read.hands.left[20].y, 420.0) << right;
    EXPECT_DOUBLE_EQ(read.hands.left[20].confidence, 0.8) << right;
    EXPECT_EQ(read.hands.left[4].x, 0.0) << right;
    for (const Keypoint& k : read.hands.right) EXPECT_EQ(k.confidence, 0.0) << right;
    const HandPoints inView = handsInViewport(read, 1600, 960);
    EXPECT_DOUBLE_EQ(inView.left[0].x, 160.0 + (300.0 + 0.5) * 2.0 - 0.5) << right;
    EXPECT_DOUBLE_EQ(inView.left[0].y, (400.0 + 0.5) * 2.0 - 0.5) << right;
    EXPECT_EQ(inView.left[4].x, 0.0) << right;
  }
  // Without a canvas the picture holds the hand points found too: the body's x 100 to 117 and
  // y 200 to 234 with the hand's 300 to 320 and 400 to 420 make a box 220 high, 22 added round.
  PersonKeypoints read;
  std::string error;
  ASSERT_TRUE(parseOpenPoseJson("{\"people\":[" + personWithHands("\"hand_left_keypoints_2d\":[" + values + "]") + "]}",
                                0, read, error))
      << error;
  EXPECT_NEAR(read.left, 78.0, 1e-12);
  EXPECT_NEAR(read.top, 178.0, 1e-12);
  EXPECT_NEAR(read.width, 264.0, 1e-12);
  EXPECT_NEAR(read.height, 264.0, 1e-12);
}
