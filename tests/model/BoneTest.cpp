/*
 * Checks how bones link into a tree, how their orientations combine from the root down, and which
 * OpenGL modelview matrix results. The tree tests keep their bones in a vector sized once, because
 * bones refer to each other by address and a reallocation would leave those pointers dangling. The
 * tests that use the matrix stack call offscreenGl() first, since OpenGL calls need a current
 * context, and then read the matrix back to compare single elements.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/Bone.h"
#include "model/Model.h"
#include "render/BoneTransform.h"
#include "support/OffscreenGl.h"

namespace {

void expectQuaternion(const Quaternion& actual, const Quaternion& expected, double eps = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
  EXPECT_NEAR(actual.w, expected.w, eps);
}

TEST(ModelBone, DefaultBoneIsAnUnturnedRootWithoutMesh) {
  const Bone b;
  EXPECT_EQ(b.parent, nullptr);
  EXPECT_TRUE(b.children.empty());
  EXPECT_TRUE(b.vertices.empty());
  EXPECT_TRUE(b.primitives.empty());
  EXPECT_TRUE(b.name.empty());
  EXPECT_EQ(b.length, 0.0);
  EXPECT_EQ(b.scale, 1.0);
  expectQuaternion(b.orientation, identity, 0.0);
  expectQuaternion(b.worldOrientation(), identity, 0.0);
  expectQuaternion(b.parentWorldOrientation(), identity, 0.0);
}

TEST(ModelBone, SetParentLinksOnceAndKeepsChildrenInStorageOrder) {
  std::vector<Bone> bones(5);
  bones[1].setParent(bones[0], 3.0);
  // Repeating the same link must not add a second entry to the parent's children.
  bones[1].setParent(bones[0], 3.0);
  EXPECT_EQ(bones[0].children, std::vector<Bone*>{&bones[1]});
  EXPECT_EQ(bones[1].parent, &bones[0]);
  EXPECT_EQ(bones[1].length, 3.0);
  // Linked out of order, the children still come in index order.
  bones[4].setParent(bones[0], 1.0);
  // Bone 4 is already linked when bone 2 arrives, so setParent() has to insert bone 2 before it
  // rather than append. The negative length is kept as given.
  bones[2].setParent(bones[0], -2.0);
  EXPECT_EQ(bones[0].children, (std::vector<Bone*>{&bones[1], &bones[2], &bones[4]}));
  EXPECT_EQ(bones[2].length, -2.0);
}

TEST(ModelBone, WorldOrientationMultipliesParentsOnTheLeft) {
  std::vector<Bone> bones(3);
  bones[1].setParent(bones[0], 10.0);
  bones[2].setParent(bones[1], 20.0);
  const Quaternion q = Quaternion::axisAngle({1, 0, 0}, 0.5);
  const Quaternion r = Quaternion::axisAngle({0, 1, 0}, 0.8);
  const Quaternion s = Quaternion::axisAngle({0, 0, 1}, -0.3);
  bones[0].orientation = q;
  bones[1].orientation = r;
  bones[2].orientation = s;
  expectQuaternion(bones[0].worldOrientation(), q, 0.0);
  expectQuaternion(bones[1].worldOrientation(), q * r);
  expectQuaternion(bones[2].worldOrientation(), (q * r) * s);
  expectQuaternion(bones[2].parentWorldOrientation(), q * r);
  const Quaternion wrongOrder = r * q;
  // The z components are sin(0.25) * sin(0.4), about 0.096, and its negative, so they differ by
  // about 0.19. This proves that the angles chosen can tell the two orders apart.
  EXPECT_GT(std::abs(bones[1].worldOrientation().z - wrongOrder.z), 0.1);
}

TEST(ModelBone, RotateLocalZTurnsInFourThousandNinetySixthsAndNormalises) {
  Bone b;
  // 1024 of 4096 steps is a quarter turn, and a quaternion holds half the angle, hence pi / 4
  // below.
  b.rotateLocalZ(1024);
  expectQuaternion(b.orientation, {0, 0, std::sin(std::numbers::pi / 4), std::cos(std::numbers::pi / 4)});
  b.orientation = Quaternion(0, 0, 0, 2);
  // A turn by 0 still normalises: (0, 0, 0, 2) becomes (0, 0, 0, 1).
  b.rotateLocalZ(0);
  expectQuaternion(b.orientation, identity);
}

// Starts from the identity so that the returned matrix holds the bone's transform alone. It is
// column-major, with the translation in elements 12 to 14, and it stays on the modelview stack
// afterwards.
std::vector<double> modelviewAfter(const Bone& b, bool atJoint) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  applyBoneTransform(b, atJoint);
  std::vector<double> m(16);
  glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

TEST(ModelBone, ApplyTransformWalksFromTheRootToTheJointOrTip) {
  offscreenGl();
  std::vector<Bone> bones(3);
  bones[0].length = 10.0;
  bones[1].setParent(bones[0], 20.0);
  bones[2].setParent(bones[1], 5.0);
  // Identity orientations: the joint of bone 2 is at the tips of its two ancestors.
  std::vector<double> m = modelviewAfter(bones[2], true);
  EXPECT_NEAR(m[12], 0.0, 1e-9);
  EXPECT_NEAR(m[14], 30.0, 1e-9);
  // The tip lies the bone's own length further along its z axis: 10 + 20 + 5 = 35.
  m = modelviewAfter(bones[2], false);
  EXPECT_NEAR(m[14], 35.0, 1e-9);
  // A turned root carries its descendants: +z goes to +x.
  bones[0].orientation = Quaternion::axisAngle({0, 1, 0}, std::numbers::pi / 2);
  m = modelviewAfter(bones[2], true);
  EXPECT_NEAR(m[12], 30.0, 1e-9);
  EXPECT_NEAR(m[14], 0.0, 1e-9);
  EXPECT_NEAR(m[2], -1.0, 1e-9);  // the x axis turned to -z
  // The last helper call left its matrix loaded, and applyBoneTransform() multiplies onto what is
  // there, so it has to be cleared. The matrix mode is still GL_MODELVIEW.
  glLoadIdentity();
  applyBoneTransform(bones[1], true);
  std::vector<double> joint(16);
  glGetDoublev(GL_MODELVIEW_MATRIX, joint.data());
  EXPECT_NEAR(joint[12], 10.0, 1e-9);
  // A root of length 0: its tip is its joint.
  Bone root;
  root.orientation = bones[0].orientation;
  m = modelviewAfter(root, false);
  EXPECT_EQ(m[12], 0.0);
  EXPECT_EQ(m[13], 0.0);
  EXPECT_EQ(m[14], 0.0);
  // The orientation is applied even though there is no length to move along.
  EXPECT_NEAR(m[2], -1.0, 1e-9);
}

TEST(ModelBone, TranslateToPositionMovesByTheModelPosition) {
  offscreenGl();
  Model model;
  model.position = Vector3(1.5, -2, 300);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  translateToModelPosition(model);
  double m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 1.5);
  EXPECT_EQ(m[13], -2.0);
  EXPECT_EQ(m[14], 300.0);
}

}  // namespace
