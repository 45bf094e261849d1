#include "imagegen/OpenPoseDrawing.h"

#include <gtest/gtest.h>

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

}  // namespace
