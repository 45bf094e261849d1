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
#include "posing/FingerHinges.h"
#include "posing/FitToKeypoints.h"
#include "posing/JointLimits.h"
#include "posing/PosingFixture.h"
#include "posing/UnitQuaternion.h"
#include "tools/SampleCharacter.h"

namespace {

using tablerows::operator<<;

constexpr ViewImage image{1024, 1024, 45.0};
constexpr ViewCamera front{0.0, 0.0, 500.0};
constexpr Vector3 placement{0.0, 0.0, -500.0};

// A pose of both hands: each finger's three folds from straight (degrees, thumb first) and
// its knuckle's spread from rest; or, for a seed, random folds and spreads within the limits.
struct HandPose {
  const char* name;
  std::array<std::array<double, fingerJointCount>, fingerCount> folds;
  double spread;
  uint32_t seed;     // 0: the folds given
  Vector3 handTurn;  // each hand's turn from rest, degrees about each axis of its parent's frame in turn
};

const HandPose handPoses[] = {
    {"Fist", {{{30, 50, 60}, {80, 85, 80}, {80, 85, 80}, {80, 85, 80}, {80, 85, 80}}}, 0.0, 0, {}},
    {"Point", {{{35, 45, 45}, {5, 8, 5}, {80, 85, 80}, {80, 85, 80}, {80, 85, 80}}}, 0.0, 0, {}},
    {"PointBentHand", {{{35, 45, 45}, {5, 8, 5}, {80, 85, 80}, {80, 85, 80}, {80, 85, 80}}}, 0.0, 0, {25, 0, 20}},
    {"Open", {{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}}}, 10.0, 0, {}},
    {"Random1", {}, 0.0, 1, {}},
    {"Random2", {}, 0.0, 2, {-20, 15, 0}},
    {"Random3", {}, 0.0, 3, {}},
};

// A small generator of the same numbers everywhere: 0 to 1.
struct Random {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0 / 16777216.0);
  }
};

CameraMatrices matricesOf(const ViewCamera& camera) {
  CameraMatrices m;
  m.modelview = viewMatrix(camera);
  m.projection = projectionMatrix(image);
  m.viewport[2] = image.width;
  m.viewport[3] = image.height;
  return m;
}

class HandFit : public PosingTest, public ::testing::WithParamInterface<HandPose> {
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

  // Sets both hands' fingers as the row says; gives the folds set, by side, finger and joint (radians).
  std::array<std::array<std::array<double, fingerJointCount>, fingerCount>, 2> pose(const HandPose& row) {
    std::array<std::array<std::array<double, fingerJointCount>, fingerCount>, 2> set{};
    Random random{row.seed};
    for (int s = 0; s < 2; ++s) {
      const BodySide side = s == 0 ? BodySide::Left : BodySide::Right;
      const HandHinges hinges = handHinges(hands(), side);
      Bone& hand = hands().bone(boneWithRole(BoneRole::Hand, side));
      const double mirror = side == BodySide::Left ? 1.0 : -1.0;
      hand.orientation = turnDegrees({0.0, 0.0, 1.0}, mirror * row.handTurn.z) *
                         turnDegrees({0.0, 1.0, 0.0}, mirror * row.handTurn.y) *
                         turnDegrees({1.0, 0.0, 0.0}, row.handTurn.x) * hand.restOrientation;
      keepBoneInRange(hands(), boneWithRole(BoneRole::Hand, side));
      for (size_t f = 0; f < hinges.size(); ++f) {
        const double spread = row.seed == 0 ? row.spread : 30.0 * random.next() - 15.0;
        for (size_t j = 0; j < hinges[f].size(); ++j) {
          const double fold = (row.seed == 0 ? row.folds[f][j] : 85.0 * random.next()) * degreesToRadians;
          const FingerHinge& hinge = hinges[f][j];
          hands().bone(hinge.bone).orientation =
              foldedOrientation(hinge, fold, j == 0 ? hinge.restSpread + spread * degreesToRadians : 0.0);
          set[static_cast<size_t>(s)][f][j] = fold;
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
    const OpenPosePerson seen = openPosePerson(hands(), face, matricesOf(view.camera));
    const KeypointFit fitted = fit(hands(), seen, true);
    for (size_t b = 0; b < fitted.orientations.size(); ++b) hands().bones[b].orientation = fitted.orientations[b];
    hands().position = fitted.position;
    const OpenPosePerson again = openPosePerson(hands(), face, matricesOf(fitted.camera));
    const double worstLeft = farthest(seen.leftHand, again.leftHand);
    const double worstRight = farthest(seen.rightHand, again.rightHand);
    EXPECT_LT(worstLeft, 3.0);
    EXPECT_LT(worstRight, 3.0);
    EXPECT_LT(fitted.worstPixels, 3.0);
    EXPECT_GE(fitted.worstPixels + 0.01, std::max(worstLeft, worstRight));
    if (!view.foldsReadBack) continue;
    for (int s = 0; s < 2; ++s) {
      const BodySide side = s == 0 ? BodySide::Left : BodySide::Right;
      const int hand = boneWithRole(BoneRole::Hand, side);
      const Quaternion off =
          unitOrIdentity(hands().bone(hand).orientation * posed[static_cast<size_t>(hand)].conjugate());
      EXPECT_LT(2.0 * std::acos(std::min(1.0, std::fabs(off.w))) / degreesToRadians, 3.0) << "the hand's turn";
      const HandHinges hinges = handHinges(hands(), side);
      for (size_t f = 0; f < hinges.size(); ++f) {
        for (size_t j = 0; j < hinges[f].size(); ++j) {
          const double fold = foldOf(hinges[f][j], hands().bone(hinges[f][j].bone).orientation);
          EXPECT_NEAR(fold / degreesToRadians, truth[static_cast<size_t>(s)][f][j] / degreesToRadians, 5.0)
              << (s == 0 ? "left " : "right ") << fingerNames[f] << " joint " << j + 1;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, HandFit, ::testing::ValuesIn(handPoses), caseName<HandPose>);

// Without hand points the fingers stay at rest and the body is fitted as with them; a model
// without fingers ignores hand points altogether.
TEST_F(HandFit, HandPointsMoveOnlyFingersThatExist) {
  pose(handPoses[0]);
  const OpenPosePerson seen = openPosePerson(hands(), face, matricesOf(front));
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
  const OpenPosePerson body = openPosePerson(withoutFingers(), face, matricesOf(front));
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
  OpenPosePerson seen = openPosePerson(hands(), face, matricesOf(front));
  seen.leftHand = HandKeypoints{};
  for (const size_t missing : {4, 8, 13}) seen.rightHand[missing] = Keypoint{};
  const KeypointFit fitted = fit(hands(), seen, true);
  for (size_t b = 0; b < fitted.orientations.size(); ++b) hands().bones[b].orientation = fitted.orientations[b];
  hands().position = fitted.position;
  const OpenPosePerson again = openPosePerson(hands(), face, matricesOf(fitted.camera));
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

// The sample's fingers rest as a relaxed hand's, curled a little toward the palm: every joint
// past the thumb's knuckle reads a fold between 0 and 45 degrees, the same on both hands.
TEST_F(HandFit, RelaxedFingersFoldTowardThePalm) {
  const HandHinges left = handHinges(hands(), BodySide::Left);
  const HandHinges right = handHinges(hands(), BodySide::Right);
  for (size_t f = 0; f < left.size(); ++f) {
    for (size_t j = f == 0 ? 1 : 0; j < left[f].size(); ++j) {
      EXPECT_GT(left[f][j].restFold, 0.0) << fingerNames[f] << " " << j + 1;
      EXPECT_LT(left[f][j].restFold, 45.0 * degreesToRadians) << fingerNames[f] << " " << j + 1;
      EXPECT_NEAR(left[f][j].restFold, right[f][j].restFold, 1e-9) << fingerNames[f] << " " << j + 1;
      EXPECT_NEAR(left[f][j].restSpread, -right[f][j].restSpread, 1e-9) << fingerNames[f] << " " << j + 1;
    }
  }
}

// Hand points far outside any picture still give finite unit turns.
TEST_F(HandFit, FarHandPointsGiveFiniteTurns) {
  OpenPosePerson seen = openPosePerson(hands(), face, matricesOf(front));
  seen.leftHand[8].x = 1e300;
  seen.leftHand[5].y = -1e300;
  seen.rightHand[0].x = -1e300;
  const KeypointFit fitted = fit(hands(), seen, true);
  for (const Quaternion& q : fitted.orientations) EXPECT_TRUE(finiteUnit(q, 1e-9));
  EXPECT_GT(fitted.worstPixels, 1e6);
}
