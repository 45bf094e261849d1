#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <array>
#include <utility>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagegen/OpenPoseKeypoints.h"
#include "model/BoneRoles.h"
#include "posing/FitToKeypoints.h"
#include "posing/JointLimits.h"
#include "posing/RestPose.h"
#include "posing/SampleFixture.h"
#include "support/CameraMatricesOf.h"
#include "support/TestFiles.h"

namespace {

using tablerows::operator<<;

constexpr ViewImage image{512, 512, 45.0};

// A pose to fit: a starter pose file, or a random pose within the joint limits from a seed,
// with how many of the five views give a fit that, seen from the side, stands as the truth
// does. In the others some limb leans toward the camera where the fit, from one view, reads it
// leaning away (or the spine bends the other way in depth): one picture leaves it open.
struct PoseCase {
  const char* name;
  const char* file;  // under poses/; null: random
  uint32_t seed;
  int viewsReadBack;
};

const PoseCase poses[] = {
    {"Stand", "stand.txt", 0, 5}, {"Walk", "walk.txt", 0, 5},          {"Run", "run.txt", 0, 4},
    {"Wave", "wave.txt", 0, 5},   {"Point", "point.txt", 0, 5},        {"Crouch", "crouch.txt", 0, 3},
    {"Kneel", "kneel.txt", 0, 5}, {"SitChair", "sit-chair.txt", 0, 5}, {"Jump", "jump.txt", 0, 0},
    {"Random1", nullptr, 1, 5},   {"Random2", nullptr, 2, 4},          {"Random3", nullptr, 3, 4},
};

// The views the keypoints are seen from, each with the model's placement: its origin near the
// camera's pivot, so that every turn keeps it in the picture.
struct View {
  ViewCamera camera;
  Vector3 position;
};
const View views[] = {
    {{0.0, 0.0, 500.0}, {0.0, 0.0, -500.0}},        {{35.0, 10.0, 300.0}, {-40.0, 30.0, -200.0}},
    {{-60.0, -15.0, 700.0}, {30.0, -20.0, -900.0}}, {{160.0, 5.0, 500.0}, {0.0, 40.0, -450.0}},
    {{90.0, 25.0, 0.0}, {0.0, 0.0, 0.0}},
};

// A small generator of the same numbers everywhere.
struct Random {
  uint32_t state;
  double next() {  // -1 to 1
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (2.0 / 16777216.0) - 1.0;
  }
};

// Turns the limbs, the spine and the head by random amounts held in their limits.
void randomPose(Model& model, uint32_t seed) {
  Random random{seed};
  for (const BoneRole role : {BoneRole::Hip, BoneRole::Torso, BoneRole::Head, BoneRole::UpperArm, BoneRole::LowerArm,
                              BoneRole::UpperLeg, BoneRole::LowerLeg}) {
    for (const BodySide side : {BodySide::Middle, BodySide::Left, BodySide::Right}) {
      const int index = boneWithRole(role, side);
      if (index < 0) continue;
      const double reach = role == BoneRole::Hip || role == BoneRole::Torso ? 15.0 : 70.0;
      const Vector3 axis = Vector3(random.next(), random.next(), random.next()).normalized();
      Bone& bone = model.bone(index);
      bone.orientation = turnDegrees(axis, reach * std::fabs(random.next())) * bone.restOrientation;
      bone.orientation = limitedOrientation(jointLimit(model, index), bone.orientation);
    }
  }
}

// The 18 points of the model as posed, in the eye coordinates of camera.
std::array<Vector3, openPosePointCount> eyePoints(const Model& model, const FacePoints& face,
                                                  const ViewCamera& camera) {
  const Matrix4 view = viewMatrix(camera);
  std::array<Vector3, openPosePointCount> points = bodyScenePoints(model, face);
  for (Vector3& p : points) {
    const Vector4 e = transformPoint(view, p.x, p.y, p.z);
    p = {e.x, e.y, e.z};
  }
  return points;
}

Vector3 at(const std::array<Vector3, openPosePointCount>& points, OpenPosePoint point) {
  return points[static_cast<size_t>(point)];
}

// The limb segments whose directions a second view shows.
const std::pair<OpenPosePoint, OpenPosePoint> segments[] = {
    {OpenPosePoint::RightShoulder, OpenPosePoint::RightElbow},
    {OpenPosePoint::RightElbow, OpenPosePoint::RightWrist},
    {OpenPosePoint::LeftShoulder, OpenPosePoint::LeftElbow},
    {OpenPosePoint::LeftElbow, OpenPosePoint::LeftWrist},
    {OpenPosePoint::RightHip, OpenPosePoint::RightKnee},
    {OpenPosePoint::RightKnee, OpenPosePoint::RightAnkle},
    {OpenPosePoint::LeftHip, OpenPosePoint::LeftKnee},
    {OpenPosePoint::LeftKnee, OpenPosePoint::LeftAnkle},
    {OpenPosePoint::Neck, OpenPosePoint::Nose},
};

// How the fit of one pose from one view came out.
struct FitOutcome {
  double worstPixels = 0.0;    // the fit's own report
  double measuredWorst = 0.0;  // the farthest keypoint of the fitted model, as the renders find them
  double sidePixels = 0.0;     // the farthest point of a side view, about the hips, at the view's scale
  double worstDegrees = 0.0;   // the largest angle between a true and a fitted limb segment
};

class FitRoundTrip : public SampleTest, public ::testing::WithParamInterface<PoseCase> {
 protected:
  void pose(const PoseCase& row) {
    restoreRestPose(sample());
    if (row.file == nullptr) {
      randomPose(sample(), row.seed);
      return;
    }
    const char* source = std::getenv("GLILVAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string text = readWholeFile(std::string(source) + "/poses/" + row.file);
    ASSERT_FALSE(text.empty()) << row.file;
    sample().readPose(text);
    // The fit keeps every joint in its range: a starter pose is taken as the limits hold it.
    for (int b = 0; b < sample().boneCount(); ++b) keepBoneInRange(sample(), b);
  }

  // Fits the posed sample seen from view with the points missing taken out, and compares.
  FitOutcome fitFrom(const ViewCamera& view, const std::vector<OpenPosePoint>& missing = {}) {
    FitOutcome outcome;
    const FacePoints face = restFace();
    const std::array<Vector3, openPosePointCount> truth = eyePoints(sample(), face, view);
    OpenPoseKeypoints points = openPoseKeypoints(sample(), face, cameraMatricesOf(view, image));
    for (const OpenPosePoint p : missing) points[static_cast<size_t>(p)] = Keypoint{};
    const std::vector<Quaternion> truePose = orientations();
    const Vector3 truePosition = sample().position;
    KeypointFit fit;
    std::string error;
    EXPECT_TRUE(fitToKeypoints(sample(), face, points, {}, image, fit, error)) << error;
    for (size_t b = 0; b < fit.orientations.size(); ++b) sample().bones[b].orientation = fit.orientations[b];
    sample().position = fit.position;
    outcome.worstPixels = fit.worstPixels;
    const OpenPoseKeypoints again = openPoseKeypoints(sample(), face, cameraMatricesOf(fit.camera, image));
    for (size_t i = 0; i < points.size(); ++i) {
      if (points[i].confidence <= 0.0) continue;
      EXPECT_GT(again[i].confidence, 0.0) << i;
      outcome.measuredWorst =
          std::max(outcome.measuredWorst, std::hypot(again[i].x - points[i].x, again[i].y - points[i].y));
    }
    const std::array<Vector3, openPosePointCount> fitted = eyePoints(sample(), face, fit.camera);
    const auto hips = [](const std::array<Vector3, openPosePointCount>& e) {
      return (at(e, OpenPosePoint::LeftHip) + at(e, OpenPosePoint::RightHip)) * 0.5;
    };
    const double focal = image.height * 0.5 / std::tan(image.fieldOfView * 0.5 * degreesToRadians);
    const double depth = -hips(truth).z;
    for (size_t i = 0; i < truth.size(); ++i) {
      const Vector3 t = truth[i] - hips(truth);
      const Vector3 f = fitted[i] - hips(fitted);
      // Seen from the side: the depth across the picture, the height up it.
      outcome.sidePixels = std::max(outcome.sidePixels, focal * std::hypot(t.z - f.z, t.y - f.y) / depth);
    }
    for (const auto& [from, to] : segments) {
      const Vector3 t = (at(truth, to) - at(truth, from)).normalized();
      const Vector3 f = (at(fitted, to) - at(fitted, from)).normalized();
      outcome.worstDegrees =
          std::max(outcome.worstDegrees, std::acos(std::clamp(t.dot(f), -1.0, 1.0)) / degreesToRadians);
    }
    for (size_t b = 0; b < truePose.size(); ++b) sample().bones[b].orientation = truePose[b];
    sample().position = truePosition;
    return outcome;
  }

  FacePoints restFace() {
    const std::vector<Quaternion> posed = orientations();
    const Vector3 position = sample().position;
    restoreRestPose(sample());
    const FacePoints face = findFacePoints(sample());
    for (size_t b = 0; b < posed.size(); ++b) sample().bones[b].orientation = posed[b];
    sample().position = position;
    return face;
  }

  std::vector<Quaternion> orientations() {
    std::vector<Quaternion> q;
    for (const Bone& b : sample().bones) q.push_back(b.orientation);
    return q;
  }
};

}  // namespace

// Every pose seen from every view comes back onto its points; from as many views as the row
// says, seen from the side (a view the fit never had) it stands as the truth does.
TEST_P(FitRoundTrip, LandsOnThePointsAndHoldsFromTheSide) {
  pose(GetParam());
  int readBack = 0;
  std::string wrongInDepth;
  for (const View& each : views) {
    sample().position = each.position;
    const FitOutcome outcome = fitFrom(each.camera);
    const std::string where =
        "view yaw " + std::to_string(each.camera.yaw) + " pitch " + std::to_string(each.camera.pitch);
    EXPECT_LT(outcome.worstPixels, 5.0) << where;
    EXPECT_NEAR(outcome.measuredWorst, outcome.worstPixels, 0.01) << where;
    if (outcome.sidePixels < 40.0 && outcome.worstDegrees < 35.0) {
      ++readBack;
    } else {
      wrongInDepth += "; " + where + ": " + std::to_string(outcome.sidePixels) + " px from the side, a limb " +
                      std::to_string(outcome.worstDegrees) + " degrees off";
    }
  }
  EXPECT_GE(readBack, GetParam().viewsReadBack) << wrongInDepth;
}

INSTANTIATE_TEST_SUITE_P(Poses, FitRoundTrip, ::testing::ValuesIn(poses), caseName<PoseCase>);

// A point not found (confidence 0) is left to the rest of the body: the others still land,
// and the limb it belonged to keeps a reading near the truth.
TEST_F(FitRoundTrip, MissingPointsAreLeftToTheRest) {
  pose(poses[0]);
  sample().position = views[1].position;
  const FitOutcome outcome = fitFrom(views[1].camera, {OpenPosePoint::LeftElbow, OpenPosePoint::RightEar});
  EXPECT_LT(outcome.worstPixels, 5.0);
  EXPECT_LT(outcome.worstDegrees, 35.0);
}

// Without the four torso points, or on a model that is not a human character, the fit says why
// and leaves its result alone; points far outside any picture still give finite turns.
TEST_F(FitRoundTrip, RefusesWhatItCannotFit) {
  const FacePoints face = restFace();
  sample().position = views[0].position;
  const OpenPoseKeypoints points = openPoseKeypoints(sample(), face, cameraMatricesOf(views[0].camera, image));
  struct Refusal {
    const char* name;
    OpenPosePoint missing;
  };
  for (const Refusal& row :
       {Refusal{"no left shoulder", OpenPosePoint::LeftShoulder}, Refusal{"no right hip", OpenPosePoint::RightHip}}) {
    OpenPoseKeypoints without = points;
    without[static_cast<size_t>(row.missing)].confidence = 0.0;
    KeypointFit fit;
    fit.worstPixels = -1.0;
    std::string error;
    EXPECT_FALSE(fitToKeypoints(sample(), face, without, {}, image, fit, error)) << row.name;
    EXPECT_NE(error.find("torso"), std::string::npos) << row.name << ": " << error;
    EXPECT_EQ(fit.worstPixels, -1.0) << row.name;
  }
  OpenPoseKeypoints notFinite = points;
  notFinite[static_cast<size_t>(OpenPosePoint::LeftHip)].x = std::nan("");
  KeypointFit fit;
  std::string error;
  EXPECT_FALSE(fitToKeypoints(sample(), face, notFinite, {}, image, fit, error));
  // Points far outside any picture still give finite turns.
  OpenPoseKeypoints far = points;
  far[static_cast<size_t>(OpenPosePoint::LeftHip)].x = 1e300;
  far[static_cast<size_t>(OpenPosePoint::Nose)].y = -1e300;
  ASSERT_TRUE(fitToKeypoints(sample(), face, far, {}, image, fit, error)) << error;
  for (const Quaternion& q : fit.orientations) EXPECT_TRUE(finiteUnit(q, 1e-9));
  EXPECT_TRUE(std::isfinite(fit.camera.yaw) && std::isfinite(fit.camera.pitch) && std::isfinite(fit.camera.distance));
  EXPECT_TRUE(std::isfinite(fit.position.x) && std::isfinite(fit.position.y));
  Model chain;
  buildModel(chain, {{-1, 10.0}, {0, 10.0}});
  EXPECT_FALSE(fitToKeypoints(chain, face, points, {}, image, fit, error));
  EXPECT_NE(error.find("human"), std::string::npos) << error;
}
