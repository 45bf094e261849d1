#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "model/FingerRoles.h"
#include "model/SceneBuild.h"
#include "posing/FingerFrames.h"
#include "posing/FitToKeypoints.h"
#include "posing/HandShapes.h"
#include "posing/JointLimits.h"
#include "posing/PosingFixture.h"
#include "posing/UnitQuaternion.h"
#include "tools/SampleCharacter.h"

#include "support/CameraMatricesOf.h"

namespace {

using tablerows::operator<<;

constexpr ViewImage image{1024, 1024, 45.0};
constexpr ViewCamera front{0.0, 0.0, 500.0};
constexpr Vector3 placement{0.0, 0.0, -500.0};

// A pose of both hands: a shape of the panel's, or for a seed random folds and spreads within
// the limits; with the hands turned from rest (degrees about each axis of the forearm's frame).
struct HandRow {
  const char* name;
  HandShape shape;
  uint32_t seed;  // 0: the shape
  Vector3 handTurn;
};

const HandRow handPoses[] = {
    {"Fist", HandShape::Fist, 0, {}},
    {"Point", HandShape::Point, 0, {}},
    {"PointBentHand", HandShape::Point, 0, {25, 0, 20}},
    {"Open", HandShape::Open, 0, {}},
    {"Pinch", HandShape::Pinch, 0, {}},
    {"V", HandShape::V, 0, {-15, 10, 0}},
    {"Random1", HandShape::Relaxed, 1, {}},
    {"Random2", HandShape::Relaxed, 2, {-20, 15, 0}},
    {"Random3", HandShape::Relaxed, 3, {}},
};

// A small generator of the same numbers everywhere: 0 to 1.
struct Random {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0 / 16777216.0);
  }
};

class HandFit : public PosingTest, public ::testing::WithParamInterface<HandRow> {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    std::string error;
    ASSERT_TRUE(buildSceneModel(handsList, writeArchive(sampleCharacterWithHands()), error)) << error;
    ASSERT_TRUE(buildSceneModel(plainList, writeArchive(sampleCharacter()), error)) << error;
    hands().position = placement;
    withoutFingers().position = placement;
    face = findFacePoints(hands());
  }

  Model& hands() { return handsList.front(); }
  Model& withoutFingers() { return plainList.front(); }

  // Sets both hands as the row says; gives the folds they hold, by side, finger and joint (radians).
  std::array<std::array<std::array<double, fingerJointCount>, fingerCount>, 2> pose(const HandRow& row) {
    std::array<std::array<std::array<double, fingerJointCount>, fingerCount>, 2> set{};
    Random random{row.seed};
    for (int s = 0; s < 2; ++s) {
      const BodySide side = s == 0 ? BodySide::Left : BodySide::Right;
      Bone& hand = hands().bone(boneWithRole(BoneRole::Hand, side));
      const double mirror = side == BodySide::Left ? 1.0 : -1.0;
      hand.orientation = turnDegrees({0.0, 0.0, 1.0}, mirror * row.handTurn.z) *
                         turnDegrees({0.0, 1.0, 0.0}, mirror * row.handTurn.y) *
                         turnDegrees({1.0, 0.0, 0.0}, row.handTurn.x) * hand.restOrientation;
      keepBoneInRange(hands(), boneWithRole(BoneRole::Hand, side));
      HandPose shaped;
      EXPECT_TRUE(handShapePose(hands(), side, row.shape, shaped));
      for (const FingerBonePose& bone : shaped) hands().bone(bone.bone).orientation = bone.orientation;
      const HandFrames frames = handFrames(hands(), side);
      for (size_t f = 0; f < frames.bones.size(); ++f) {
        const double spread = (30.0 * random.next() - 15.0) * degreesToRadians;
        for (size_t j = 0; j < frames.bones[f].size(); ++j) {
          Quaternion& orientation = hands().bone(frames.bones[f][j]).orientation;
          if (row.seed != 0) {
            orientation = fingerOrientation(frames.joints[f][j],
                                            {85.0 * random.next() * degreesToRadians, j == 0 ? spread : 0.0});
          }
          set[static_cast<size_t>(s)][f][j] = fingerTurnOf(frames.joints[f][j], orientation).fold;
        }
      }
    }
    return set;
  }

  KeypointFit fit(Model& fitted, const OpenPosePerson& person, bool withHands) {
    KeypointFit result;
    std::string error;
    const HandPoints points = withHands ? HandPoints{person.leftHand, person.rightHand} : HandPoints{};
    EXPECT_TRUE(fitToKeypoints(fitted, face, person.body, points, image, result, error)) << error;
    return result;
  }

  // Each in a list of its own: a model's bones point at each other.
  std::vector<Model> handsList;
  std::vector<Model> plainList;
  FacePoints face;
};

bool same(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

bool same(const std::vector<Quaternion>& a, const std::vector<Quaternion>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) { return same(p, q); });
}

double farthest(const HandKeypoints& truth, const HandKeypoints& fitted) {
  double worst = 0.0;
  for (size_t i = 0; i < truth.size(); ++i) {
    EXPECT_GT(fitted[i].confidence, 0.0) << i;
    worst = std::max(worst, std::hypot(fitted[i].x - truth[i].x, fitted[i].y - truth[i].y));
  }
  return worst;
}

}  // namespace

// The views the hands are seen from: from the front their folds lie across the picture and are
// read back; seen from a side a hand folds along the view, where a curled finger's last joint
// lands on its points as well folded little as folded much, so only the points are checked.
struct HandView {
  ViewCamera camera;
  bool foldsReadBack;
};
const HandView handViews[] = {{front, true},
                              {{40.0, 10.0, 500.0}, false},
                              {{90.0, 0.0, 500.0}, false},
                              {{-120.0, 15.0, 500.0}, false}};

// Fingers posed on the sample with hands come back onto every hand point from every view, the
// worst distance the fit reports counting the hand points; from the front the hand is turned and
// each joint folded as the truth.
TEST_P(HandFit, LandsEveryHandPointAndFoldsAsTheTruth) {
  const auto truth = pose(GetParam());
  std::vector<Quaternion> posed;
  for (const Bone& bone : hands().bones) posed.push_back(bone.orientation);
  for (const HandView& view : handViews) {
    SCOPED_TRACE("view yaw " + std::to_string(view.camera.yaw));
    for (size_t b = 0; b < posed.size(); ++b) hands().bones[b].orientation = posed[b];
    hands().position = placement;
    const OpenPosePerson seen = openPosePerson(hands(), face, cameraMatricesOf(view.camera, image));
    const KeypointFit fitted = fit(hands(), seen, true);
    for (size_t b = 0; b < fitted.orientations.size(); ++b) hands().bones[b].orientation = fitted.orientations[b];
    hands().position = fitted.position;
    const OpenPosePerson again = openPosePerson(hands(), face, cameraMatricesOf(fitted.camera, image));
    const double worstLeft = farthest(seen.leftHand, again.leftHand);
    const double worstRight = farthest(seen.rightHand, again.rightHand);
    EXPECT_LT(worstLeft, 3.0);
    EXPECT_LT(worstRight, 3.0);
    EXPECT_LT(fitted.worstPixels, 3.0);
    EXPECT_GE(fitted.worstPixels + 0.01, std::max(worstLeft, worstRight));
    for (int b = humanBoneCount; b < hands().boneCount(); ++b) {
      const Quaternion& q = hands().bone(b).orientation;
      const Quaternion held = limitedOrientation(jointLimit(hands(), b), q);
      EXPECT_NEAR(std::fabs(q.x * held.x + q.y * held.y + q.z * held.z + q.w * held.w), 1.0, 1e-9)
          << hands().bone(b).role << " within its limit";
    }
    if (!view.foldsReadBack) continue;
    for (int s = 0; s < 2; ++s) {
      const BodySide side = s == 0 ? BodySide::Left : BodySide::Right;
      const int hand = boneWithRole(BoneRole::Hand, side);
      const Quaternion off =
          unitOrIdentity(hands().bone(hand).orientation * posed[static_cast<size_t>(hand)].conjugate());
      EXPECT_LT(2.0 * std::acos(std::min(1.0, std::fabs(off.w))) / degreesToRadians, 3.0) << "the hand's turn";
      const HandFrames frames = handFrames(hands(), side);
      for (size_t f = 0; f < frames.bones.size(); ++f) {
        for (size_t j = 0; j < frames.bones[f].size(); ++j) {
          const double fold = fingerTurnOf(frames.joints[f][j], hands().bone(frames.bones[f][j]).orientation).fold;
          EXPECT_NEAR(fold / degreesToRadians, truth[static_cast<size_t>(s)][f][j] / degreesToRadians, 5.0)
              << (s == 0 ? "left " : "right ") << fingerNames[f] << " joint " << j + 1;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, HandFit, ::testing::ValuesIn(handPoses), caseName<HandRow>);

// Without hand points the fingers stay at rest and the body is fitted as with them; a model
// without fingers ignores hand points altogether.
TEST_F(HandFit, HandPointsMoveOnlyFingersThatExist) {
  pose(handPoses[0]);
  const OpenPosePerson seen = openPosePerson(hands(), face, cameraMatricesOf(front, image));
  const KeypointFit withPoints = fit(hands(), seen, true);
  const KeypointFit without = fit(hands(), seen, false);
  for (int b = 0; b < hands().boneCount(); ++b) {
    const auto i = static_cast<size_t>(b);
    const bool handOrFinger = b >= humanBoneCount || boneRoles[i].role == BoneRole::Hand;
    if (!handOrFinger) {
      EXPECT_TRUE(same(withPoints.orientations[i], without.orientations[i])) << b;
    }
    if (b >= humanBoneCount) {
      EXPECT_TRUE(same(without.orientations[i], unitOrIdentity(hands().bone(b).restOrientation)))
          << hands().bone(b).role;
    }
  }
  EXPECT_EQ(withPoints.position.x, without.position.x);
  EXPECT_EQ(withPoints.camera.yaw, without.camera.yaw);
  for (int b = 0; b < humanBoneCount; ++b) withoutFingers().bone(b).orientation = hands().bone(b).orientation;
  const OpenPosePerson body = openPosePerson(withoutFingers(), face, cameraMatricesOf(front, image));
  OpenPosePerson bodyWithHands = body;
  bodyWithHands.leftHand = seen.leftHand;
  bodyWithHands.rightHand = seen.rightHand;
  const KeypointFit ignored = fit(withoutFingers(), bodyWithHands, true);
  const KeypointFit plain = fit(withoutFingers(), body, false);
  EXPECT_TRUE(same(ignored.orientations, plain.orientations));
  EXPECT_EQ(ignored.worstPixels, plain.worstPixels);
}

// A hand not found keeps its fingers at rest; a point not found is left to the rest of its
// hand, whose other points still land.
TEST_F(HandFit, MissingHandPointsAreLeftToTheRest) {
  pose(handPoses[1]);
  OpenPosePerson seen = openPosePerson(hands(), face, cameraMatricesOf(front, image));
  seen.leftHand = HandKeypoints{};
  for (const size_t missing : {4, 8, 13}) seen.rightHand[missing] = Keypoint{};
  const KeypointFit fitted = fit(hands(), seen, true);
  for (size_t b = 0; b < fitted.orientations.size(); ++b) hands().bones[b].orientation = fitted.orientations[b];
  hands().position = fitted.position;
  const OpenPosePerson again = openPosePerson(hands(), face, cameraMatricesOf(fitted.camera, image));
  for (size_t i = 0; i < seen.rightHand.size(); ++i) {
    if (seen.rightHand[i].confidence <= 0.0) continue;
    EXPECT_LT(std::hypot(again.rightHand[i].x - seen.rightHand[i].x, again.rightHand[i].y - seen.rightHand[i].y), 2.0)
        << i;
  }
  EXPECT_LT(fitted.worstPixels, 2.0);
  for (int finger = 0; finger < fingerCount; ++finger) {
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      const Bone& bone = hands().bone(fingerBone(hands(), BodySide::Left, static_cast<Finger>(finger), joint));
      EXPECT_TRUE(same(bone.orientation, unitOrIdentity(bone.restOrientation))) << bone.role;
    }
  }
}

// Hand points far outside any picture still give finite unit turns.
TEST_F(HandFit, FarHandPointsGiveFiniteTurns) {
  OpenPosePerson seen = openPosePerson(hands(), face, cameraMatricesOf(front, image));
  seen.leftHand[8].x = 1e300;
  seen.leftHand[5].y = -1e300;
  seen.rightHand[0].x = -1e300;
  const KeypointFit fitted = fit(hands(), seen, true);
  for (const Quaternion& q : fitted.orientations) EXPECT_TRUE(finiteUnit(q, 1e-9));
  EXPECT_GT(fitted.worstPixels, 1e6);
}
