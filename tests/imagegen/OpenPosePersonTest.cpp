// A person's hand and face points from a posed character and a camera given as matrices, and
// the face template's fit, checked against joints and projections worked out here.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "imagegen/FaceTemplate.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "posing/ViewProjection.h"
#include "tools/SampleCharacter.h"

#include "support/CameraMatricesOf.h"

namespace {

constexpr ViewImage image{640, 480, 45.0};

// Each bone's joint in scene coordinates from the orientations and joint places alone.
std::vector<Vector3> jointsOf(const Model& model) {
  std::vector<Vector3> joints(model.bones.size(), model.position);
  for (size_t i = 1; i < model.bones.size(); ++i) {
    const Bone& bone = model.bones[i];
    const size_t parent = static_cast<size_t>(bone.parent - model.bones.data());
    joints[i] = joints[parent] + bone.parent->worldOrientation().rotate(bone.jointInParent() * bone.parent->scale);
  }
  return joints;
}

class OpenPosePersonOf : public testing::Test {
 protected:
  Model& build(const ArchiveDescription& description) {
    std::string error;
    EXPECT_TRUE(buildSceneModel(models, writeArchive(description), error)) << error;
    return models.front();
  }
  std::vector<Model> models;
};

// Turns the bone with role by degrees about axis, on top of its rest.
void turn(Model& model, BodySide side, Finger finger, int joint, const Vector3& axis, double degrees) {
  Bone& bone = model.bone(fingerBone(model, side, finger, joint));
  bone.orientation = Quaternion::axisAngle(axis, degrees * degreesToRadians) * bone.orientation;
}

// Each hand lists its wrist, then each finger from the knuckle to the tip, thumb first, at the
// joints and the last bone's end as the camera projects them, the left hand's bones in
// hand_left; curled fingers included.
TEST_F(OpenPosePersonOf, HandPointsAreTheFingerJointsAndTipsAsTheCameraProjectsThem) {
  Model& model = build(sampleCharacterWithHands());
  ASSERT_TRUE(hasFingers(model, BodySide::Left) && hasFingers(model, BodySide::Right));
  turn(model, BodySide::Left, Finger::Index, 1, {1.0, 0.0, 0.0}, 50.0);
  turn(model, BodySide::Right, Finger::Thumb, 0, {0.0, 1.0, 0.0}, 30.0);
  turn(model, BodySide::Right, Finger::Pinky, 2, {1.0, 0.0, 0.0}, -40.0);
  model.position = {10.0, 0.0, -250.0};
  const CameraMatrices camera = cameraMatricesOf({20.0, 5.0, 300.0}, image);
  const OpenPosePerson person = openPosePerson(model, findFacePoints(model), camera);
  const std::vector<Vector3> joints = jointsOf(model);
  const auto expectAt = [&](const Keypoint& k, const Vector3& scene, const std::string& what) {
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(projectToImage(camera, scene, x, y)) << what;
    EXPECT_NEAR(k.x, x, 1e-6) << what;
    EXPECT_NEAR(k.y, y, 1e-6) << what;
    EXPECT_EQ(k.confidence, 1.0) << what;
  };
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const HandKeypoints& hand = side == BodySide::Left ? person.leftHand : person.rightHand;
    const OpenPosePoint wrist = side == BodySide::Left ? OpenPosePoint::LeftWrist : OpenPosePoint::RightWrist;
    expectAt(hand[0], joints[static_cast<size_t>(boneWithRole(BoneRole::Hand, side))], "wrist");
    EXPECT_EQ(hand[0].x, person.body[static_cast<size_t>(wrist)].x);
    for (int f = 0; f < fingerCount; ++f) {
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        const int bone = fingerBone(model, side, static_cast<Finger>(f), joint);
        expectAt(hand[static_cast<size_t>(1 + 4 * f + joint)], joints[static_cast<size_t>(bone)],
                 fingerRoleName(side, static_cast<Finger>(f), joint));
      }
      const Bone& last = model.bone(fingerBone(model, side, static_cast<Finger>(f), fingerJointCount - 1));
      const Vector3 tip = joints[static_cast<size_t>(&last - model.bones.data())] +
                          last.worldOrientation().rotate(Vector3(0.0, 0.0, last.length * last.scale));
      expectAt(hand[static_cast<size_t>(4 + 4 * f)], tip, fingerRoleName(side, static_cast<Finger>(f), 2) + " tip");
    }
  }
}

// A character without finger bones has both hands at 0, 0, 0; its face is found from the
// front and not from behind, while the body is found either way.
TEST_F(OpenPosePersonOf, AFingerlessCharacterHasNoHandPointsAndAFaceOnlyFromTheFront) {
  Model& model = build(sampleCharacter());
  const FacePoints face = findFacePoints(model);
  model.position = {0.0, 0.0, -250.0};
  for (const double yaw : {0.0, 180.0}) {
    const OpenPosePerson person = openPosePerson(model, face, cameraMatricesOf({yaw, 0.0, 300.0}, image));
    for (const HandKeypoints* hand : {&person.leftHand, &person.rightHand}) {
      for (const Keypoint& k : *hand) EXPECT_TRUE(k.x == 0.0 && k.y == 0.0 && k.confidence == 0.0) << yaw;
    }
    EXPECT_EQ(person.body[static_cast<size_t>(OpenPosePoint::Neck)].confidence, 1.0) << yaw;
    size_t found = 0;
    for (const Keypoint& k : person.face) found += k.confidence > 0.0 ? 1 : 0;
    EXPECT_EQ(found, yaw == 0.0 ? facePointCount : 0u) << yaw;
  }
}

// From the front the face's points lie around the body's: its pupils on the eyes, the jaw's
// first point on the image's left (the face's right), the chin below the mouth below the nose.
TEST_F(OpenPosePersonOf, TheFacePointsLieOnTheFaceAroundItsEyesAndNose) {
  Model& model = build(sampleCharacter());
  model.position = {0.0, 0.0, -250.0};
  const OpenPosePerson person =
      openPosePerson(model, findFacePoints(model), cameraMatricesOf({0.0, 0.0, 300.0}, image));
  const auto body = [&](OpenPosePoint p) { return person.body[static_cast<size_t>(p)]; };
  const double spacing = body(OpenPosePoint::LeftEye).x - body(OpenPosePoint::RightEye).x;
  ASSERT_GT(spacing, 5.0);
  EXPECT_NEAR(person.face[68].x, body(OpenPosePoint::RightEye).x, 0.15 * spacing);
  EXPECT_NEAR(person.face[68].y, body(OpenPosePoint::RightEye).y, 0.15 * spacing);
  EXPECT_NEAR(person.face[69].x, body(OpenPosePoint::LeftEye).x, 0.15 * spacing);
  EXPECT_LT(person.face[0].x, person.face[16].x);
  EXPECT_LT(person.face[30].y, person.face[57].y);  // the nose's tip above the lower lip
  EXPECT_LT(person.face[57].y, person.face[8].y);   // the lower lip above the chin
  EXPECT_GT(person.face[30].y, body(OpenPosePoint::RightEye).y);
}

// The five face points of a head in its mesh coordinates (up along z), the eyes spacing apart
// with their midpoint at centre.
FacePoints facePoints(const Vector3& centre, double spacing) {
  const double s = spacing / 63.0;
  FacePoints face;
  face.rightEye = centre + Vector3(-31.5, 0.0, 0.0) * s;
  face.leftEye = centre + Vector3(31.5, 0.0, 0.0) * s;
  // The front is -y here: the fit takes it from left and up, not from the axes' names.
  face.nose = centre + Vector3(0.0, -30.0, -36.0) * s;
  face.rightEar = centre + Vector3(-75.0, 80.0, -18.0) * s;
  face.leftEar = centre + Vector3(75.0, 80.0, -18.0) * s;
  return face;
}

// The template sits centred between the eyes, scaled to their spacing, its up along the head's
// z axis, its front where the nose is; eyes that give no direction across give no face.
TEST(FaceTemplate, FitsTheEyesSpacingAndTheHeadsUpAndRefusesEyesThatGiveNoAcross) {
  struct Case {
    Vector3 centre;
    double spacing;
  };
  for (const Case& c : {Case{{0.0, 0.0, 0.0}, 63.0}, Case{{5.0, -3.0, 40.0}, 12.0}, Case{{-1.0, 2.0, 0.5}, 0.8}}) {
    const auto fitted = fitFaceTemplate(facePoints(c.centre, c.spacing));
    ASSERT_TRUE(fitted.has_value());
    const auto& p = *fitted;
    const auto mid = [&](size_t a, size_t b) { return (p[a] + p[b]) * 0.5; };
    const double s = c.spacing / 63.0;
    // Pupils on the eyes' line a little to the front; the eye corners around them.
    EXPECT_NEAR((p[69] - p[68]).length(), c.spacing, 1e-9 * c.spacing);
    EXPECT_NEAR((mid(68, 69) - c.centre).x, 0.0, 1e-9);
    EXPECT_NEAR(mid(36, 39).x, p[68].x, 1.0 * s);
    EXPECT_NEAR(mid(36, 39).z, p[68].z, 1e-9);
    // The chin lies below the eyes along z by the mean face's 105 mm, scaled.
    EXPECT_NEAR(p[8].z - c.centre.z, -105.0 * s, 1e-9);
    // Forward is toward the nose (-y): the nose's tip ahead of the eyes and of the jaw's ends.
    EXPECT_LT(p[30].y, c.centre.y);
    EXPECT_LT(p[30].y, p[0].y);
    // The face's right (the first jaw point, the right brow) toward the right eye.
    EXPECT_LT(p[0].x, c.centre.x);
    EXPECT_LT(p[17].x, p[26].x);
    for (const Vector3& point : p) EXPECT_TRUE(std::isfinite(point.x + point.y + point.z));
  }
  FacePoints together = facePoints({0.0, 0.0, 0.0}, 63.0);
  together.leftEye = together.rightEye;
  EXPECT_FALSE(fitFaceTemplate(together).has_value());
  FacePoints stacked = facePoints({0.0, 0.0, 0.0}, 63.0);
  stacked.leftEye = stacked.rightEye + Vector3(0.0, 0.0, 20.0);
  EXPECT_FALSE(fitFaceTemplate(stacked).has_value());
  EXPECT_FALSE(fitFaceTemplate(FacePoints{}).has_value());
}

}  // namespace
