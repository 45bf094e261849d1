#include "imagegen/OpenPoseDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int width = 120;
constexpr int height = 100;

std::array<int, 3> pixel(const std::vector<uint8_t>& rgb, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

Keypoint at(double x, double y) { return {x, y, 1.0}; }

// A person of the body's points alone.
std::vector<OpenPosePerson> bodyOnly(const OpenPoseKeypoints& body) {
  OpenPosePerson person;
  person.body = body;
  return {person};
}

// The neck, the right shoulder to its left and the right elbow below that; every other point
// hidden, the left shoulder among them.
OpenPoseKeypoints armPoints() {
  OpenPoseKeypoints points{};
  points[static_cast<size_t>(OpenPosePoint::Neck)] = at(60.0, 30.0);
  points[static_cast<size_t>(OpenPosePoint::RightShoulder)] = at(30.0, 30.0);
  points[static_cast<size_t>(OpenPosePoint::RightElbow)] = at(30.0, 80.0);
  return points;
}

TEST(OpenPoseDrawing, LimbsAreDimmedSticksInTheirColoursAndJointsFullDots) {
  std::vector<uint8_t> rgb;
  drawOpenPose(bodyOnly(armPoints()), OpenPoseParts::Body, width, height, rgb);
  ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * height * 3);
  // Limb 0 (neck to right shoulder) is red, limb 2 (right shoulder to elbow) orange, both at 60 %.
  EXPECT_EQ(pixel(rgb, 45, 30), (std::array<int, 3>{153, 0, 0}));
  EXPECT_EQ(pixel(rgb, 30, 55), (std::array<int, 3>{153, 102, 0}));
  // The stick is 4 pixels either side of its axis, and ends round at its points.
  EXPECT_EQ(pixel(rgb, 45, 33), (std::array<int, 3>{153, 0, 0}));
  EXPECT_EQ(pixel(rgb, 45, 36), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(pixel(rgb, 34, 55), (std::array<int, 3>{153, 102, 0}));
  EXPECT_EQ(pixel(rgb, 37, 55), (std::array<int, 3>{0, 0, 0}));
  // Each shown point is a dot of radius 4 in its own colour, over the limbs.
  EXPECT_EQ(pixel(rgb, 60, 30), (std::array<int, 3>{255, 85, 0}));
  EXPECT_EQ(pixel(rgb, 63, 30), (std::array<int, 3>{255, 85, 0}));
  EXPECT_EQ(pixel(rgb, 30, 30), (std::array<int, 3>{255, 170, 0}));
  EXPECT_EQ(pixel(rgb, 30, 80), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(pixel(rgb, 30, 86), (std::array<int, 3>{0, 0, 0}));
  // Black everywhere else: no limb reaches a hidden point, and none is drawn at 0, 0.
  EXPECT_EQ(pixel(rgb, 90, 60), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(pixel(rgb, 1, 1), (std::array<int, 3>{0, 0, 0}));
  for (size_t i = 0; i < rgb.size(); i += 3) {
    const std::array<int, 3> c{rgb[i], rgb[i + 1], rgb[i + 2]};
    const bool known = c == std::array<int, 3>{0, 0, 0} || c == std::array<int, 3>{153, 0, 0} ||
                       c == std::array<int, 3>{153, 102, 0} || c == std::array<int, 3>{255, 85, 0} ||
                       c == std::array<int, 3>{255, 170, 0} || c == std::array<int, 3>{255, 255, 0};
    EXPECT_TRUE(known) << i / 3 % width << ", " << i / 3 / width;
  }
}

TEST(OpenPoseDrawing, PointsAtTheEdgeAreClippedToThePicture) {
  OpenPoseKeypoints points{};
  points[static_cast<size_t>(OpenPosePoint::Neck)] = at(0.0, 0.0);
  points[static_cast<size_t>(OpenPosePoint::Nose)] = at(width - 1.0, height - 1.0);
  std::vector<uint8_t> rgb;
  drawOpenPose(bodyOnly(points), OpenPoseParts::Body, width, height, rgb);
  EXPECT_EQ(pixel(rgb, 0, 0), (std::array<int, 3>{255, 85, 0}));
  EXPECT_EQ(pixel(rgb, width - 1, height - 1), (std::array<int, 3>{255, 0, 0}));
  // Limb 12, neck to nose, along the diagonal in blue at 60 %.
  EXPECT_EQ(pixel(rgb, width / 2, height / 2), (std::array<int, 3>{0, 0, 153}));
}

// The hand's edges in drawing order, each finger from the wrist out, as the preprocessors'
// colours: hue i / 20 at full saturation and value, rounded half to even.
constexpr std::array<std::array<int, 3>, 20> handEdgeColours{{
    {255, 0, 0},  {255, 77, 0},  {255, 153, 0}, {255, 229, 0}, {204, 255, 0}, {128, 255, 0}, {51, 255, 0},
    {0, 255, 25}, {0, 255, 102}, {0, 255, 179}, {0, 255, 255}, {0, 178, 255}, {0, 102, 255}, {0, 25, 255},
    {51, 0, 255}, {128, 0, 255}, {204, 0, 255}, {255, 0, 230}, {255, 0, 153}, {255, 0, 77},
}};

constexpr int bigWidth = 240;
constexpr int bigHeight = 200;

std::array<int, 3> bigPixel(const std::vector<uint8_t>& rgb, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * bigWidth + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// A right hand spread as a fan: the wrist at the bottom middle, each finger a column of four
// points going up, thumb on the left; a face point at the top right. The body is hidden.
OpenPosePerson fan() {
  OpenPosePerson person;
  person.rightHand[0] = at(120.0, 190.0);
  for (int f = 0; f < 5; ++f) {
    for (int j = 0; j < 4; ++j)
      person.rightHand[static_cast<size_t>(1 + 4 * f + j)] = at(20.0 + 50.0 * f, 150.0 - 40.0 * j);
  }
  person.face[0] = at(200.3, 20.6);
  return person;
}

constexpr std::array<int, 3> black{0, 0, 0};
constexpr std::array<int, 3> blue{0, 0, 255};
constexpr std::array<int, 3> white{255, 255, 255};

// Each of the 20 edges is a line 3 pixels across in its own colour, each point a blue dot of
// the drawing library's radius 4 (one pixel at the top), the face's points white dots of
// radius 3; openpose_hand leaves the face out, openpose the hands too.
TEST(OpenPoseDrawing, HandsAreRainbowEdgesWithBlueJointsAndTheFaceWhiteDots) {
  std::vector<uint8_t> rgb;
  drawOpenPose({fan()}, OpenPoseParts::Full, bigWidth, bigHeight, rgb);
  for (int f = 0; f < 5; ++f) {
    const int x = 20 + 50 * f;
    EXPECT_EQ(bigPixel(rgb, (120 + x) / 2, 170), handEdgeColours[static_cast<size_t>(4 * f)]) << f;
    for (int j = 1; j < 4; ++j) {
      const std::array<int, 3> colour = handEdgeColours[static_cast<size_t>(4 * f + j)];
      const int y = 170 - 40 * j;
      EXPECT_EQ(bigPixel(rgb, x, y), colour) << f << " " << j;
      EXPECT_EQ(bigPixel(rgb, x - 1, y), colour) << f << " " << j;
      EXPECT_EQ(bigPixel(rgb, x + 1, y), colour) << f << " " << j;
      EXPECT_EQ(bigPixel(rgb, x + 2, y), black) << f << " " << j;
      EXPECT_EQ(bigPixel(rgb, x - 2, y), black) << f << " " << j;
    }
    const int top = 30;
    EXPECT_EQ(bigPixel(rgb, x, top), blue);
    EXPECT_EQ(bigPixel(rgb, x + 4, top), blue);
    EXPECT_EQ(bigPixel(rgb, x, top - 4), blue);
    EXPECT_EQ(bigPixel(rgb, x + 1, top - 4), black);
    EXPECT_EQ(bigPixel(rgb, x + 3, top - 3), black);
    EXPECT_EQ(bigPixel(rgb, x + 2, top - 3), blue);
  }
  EXPECT_EQ(bigPixel(rgb, 120, 190), blue);
  // The face point at its truncated pixel, 200, 20.
  EXPECT_EQ(bigPixel(rgb, 200, 20), white);
  EXPECT_EQ(bigPixel(rgb, 203, 20), white);
  EXPECT_EQ(bigPixel(rgb, 200, 17), white);
  EXPECT_EQ(bigPixel(rgb, 201, 17), black);
  EXPECT_EQ(bigPixel(rgb, 204, 20), black);
  std::vector<uint8_t> hands;
  drawOpenPose({fan()}, OpenPoseParts::BodyAndHands, bigWidth, bigHeight, hands);
  EXPECT_EQ(bigPixel(hands, 200, 20), black);
  EXPECT_EQ(bigPixel(hands, 20, 130), handEdgeColours[1]);
  std::vector<uint8_t> body;
  drawOpenPose({fan()}, OpenPoseParts::Body, bigWidth, bigHeight, body);
  EXPECT_EQ(std::count(body.begin(), body.end(), 0), static_cast<long>(body.size()));
}

// A hand's point not found, or less than a pixel in from the left or top edge, has no dot and
// no edges, as the preprocessors skip points at 0; the others are drawn as before.
TEST(OpenPoseDrawing, HandPointsNotFoundOrAtTheLeftOrTopEdgeAreLeftOut) {
  for (const Keypoint hidden : {Keypoint{}, at(0.9, 70.0), at(20.0, 0.5)}) {
    OpenPosePerson person = fan();
    person.rightHand[3] = hidden;  // the thumb's third point, 20, 70
    std::vector<uint8_t> rgb;
    drawOpenPose({person}, OpenPoseParts::BodyAndHands, bigWidth, bigHeight, rgb);
    EXPECT_EQ(bigPixel(rgb, 20, 70), black);
    EXPECT_EQ(bigPixel(rgb, 20, 90), black);  // edge 2, to the hidden point
    EXPECT_EQ(bigPixel(rgb, 20, 50), black);  // edge 3, from it
    EXPECT_EQ(bigPixel(rgb, 20, 130), handEdgeColours[1]);
    EXPECT_EQ(bigPixel(rgb, 1, 70), black);
    EXPECT_EQ(bigPixel(rgb, 20, 1), black);
  }
}

}  // namespace
