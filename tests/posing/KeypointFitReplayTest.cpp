#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "posing/FingerCurl.h"
#include "posing/JointLimits.h"
#include "posing/ReplayDirectory.h"
#include "posing/ViewProjection.h"
#include "tools/SampleCharacter.h"

#include "support/CameraMatricesOf.h"

namespace {

using Json = nlohmann::json;

constexpr ViewImage window{640, 480, 45.0};

Vector3 vec(const Json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }

// The sample in a pose within its limits, placed off the pivot, seen from a turned camera: its
// keypoints in the replay's 640 × 480 scene.
OpenPoseKeypoints truthKeypoints() {
  std::vector<Model> models;
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, writeArchive(sampleCharacter()), error)) << error;
  Model& model = models.front();
  const FacePoints face = findFacePoints(model);
  const auto turn = [&](BoneRole role, BodySide side, const Vector3& axis, double degrees) {
    Bone& bone = model.bone(boneWithRole(role, side));
    bone.orientation = Quaternion::axisAngle(axis, degrees * degreesToRadians) * bone.restOrientation;
    keepBoneInRange(model, boneWithRole(role, side));
  };
  turn(BoneRole::UpperArm, BodySide::Right, {0.0, 1.0, 0.0}, 50.0);
  turn(BoneRole::LowerArm, BodySide::Left, {1.0, 0.0, 0.0}, 60.0);
  turn(BoneRole::UpperLeg, BodySide::Left, {1.0, 0.0, 0.0}, 30.0);
  model.position = {20.0, 40.0, -400.0};
  const CameraMatrices camera = cameraMatricesOf({30.0, 10.0, 400.0}, window);
  return openPoseKeypoints(model, face, camera);
}

// Points as an OpenPose list on a canvas of half the scene's size.
template <size_t Count>
Json halfSizeList(const std::array<Keypoint, Count>& points, double shift) {
  Json values = Json::array();
  for (const Keypoint& k : points) {
    values.push_back((k.x + 0.5) * 0.5 - 0.5 + shift);
    values.push_back((k.y + 0.5) * 0.5 - 0.5);
    values.push_back(k.confidence);
  }
  return values;
}

// A person's "pose_keypoints_2d" on a canvas of half the scene's size.
Json halfSizePerson(const OpenPoseKeypoints& points, double shift) {
  return Json{{"pose_keypoints_2d", halfSizeList(points, shift)}};
}

class KeypointFitReplay : public ReplayDirectoryTest {};

}  // namespace

// A fit from a replay takes the second person of a two-person file on its canvas as the scene
// shows it: the fitted joints land on their points under the camera it set; one undo takes the
// pose back; a file without the torso says so and changes nothing.
TEST_F(KeypointFitReplay, FitsThePersonAskedAsOneUndoStep) {
  const OpenPoseKeypoints truth = truthKeypoints();
  Json file{{"canvas_width", 320},
            {"canvas_height", 240},
            {"people", {halfSizePerson(truth, 60.0), halfSizePerson(truth, 0.0)}}};
  std::ofstream(directory / "two.json") << file.dump();
  file["people"][1]["pose_keypoints_2d"][3 * static_cast<int>(OpenPosePoint::LeftHip) + 2] = 0.0;
  std::ofstream(directory / "nohip.json") << file.dump();
  const std::vector<Json> states = run(
      "state\nfit two.json person 1\nstate\nctrl down\nkey Z\nctrl up\nstate\nanswer ok\nfit nohip.json person 1\nstate\n");
  ASSERT_EQ(states.size(), 4u);
  const Json& fitted = states[1];
  EXPECT_NE(fitted["title"].get<std::string>().find("Fitted two.json: the worst point"), std::string::npos)
      << fitted["title"];
  const ViewCamera camera{fitted["cameraYaw"].get<double>(), fitted["cameraPitch"].get<double>(),
                          fitted["cameraDistance"].get<double>()};
  const Matrix4 view = viewMatrix(camera);
  const Matrix4 projection = projectionMatrix(window);
  for (const JointPoint& joint : openPoseJoints) {
    const Vector3 at = vec(fitted["bones"][boneWithRole(joint.role, joint.side)]["joint"]);
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(projectPoint(view, projection, window, at, x, y));
    const Keypoint& k = truth[static_cast<size_t>(joint.point)];
    EXPECT_LT(std::hypot(x - k.x, y - k.y), 3.0) << static_cast<int>(joint.point);
  }
  EXPECT_EQ(states[2]["bones"], states[0]["bones"]) << "one undo takes the whole fit back";
  EXPECT_EQ(states[2]["title"], "Undo: keypoint fit");
  EXPECT_EQ(states[3]["bones"], states[2]["bones"]);
  EXPECT_EQ(states[3]["cameraYaw"], states[2]["cameraYaw"]);
}

// The sample with hands, its fingers curled halfway, seen from the front: its keypoints, the
// hands' among them, in the replay's 640 × 480 scene.
OpenPosePerson curledHandsKeypoints() {
  std::vector<Model> models;
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, writeArchive(sampleCharacterWithHands()), error)) << error;
  Model& model = models.front();
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    for (int finger = 0; finger < fingerCount; ++finger)
      EXPECT_TRUE(curlFinger(model, side, static_cast<Finger>(finger), 0.5));
  }
  model.position = {0.0, 0.0, -300.0};
  const CameraMatrices camera = cameraMatricesOf({0.0, 0.0, 300.0}, window);
  return openPosePerson(model, findFacePoints(model), camera);
}

// A file with hand points fits a character with fingers onto them too: every finger joint the
// replay's state shows lands on its point under the camera the fit set.
TEST_F(KeypointFitReplay, FitsTheFingersOfACharacterWithHands) {
  const std::vector<uint8_t> bytes = writeArchive(sampleCharacterWithHands());
  std::ofstream(directory / "ilvan2.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const OpenPosePerson truth = curledHandsKeypoints();
  Json person = halfSizePerson(truth.body, 0.0);
  person["hand_left_keypoints_2d"] = halfSizeList(truth.leftHand, 0.0);
  person["hand_right_keypoints_2d"] = halfSizeList(truth.rightHand, 0.0);
  std::ofstream(directory / "hands.json")
      << Json{{"canvas_width", 320}, {"canvas_height", 240}, {"people", {person}}}.dump();
  const std::vector<Json> states = run("fit hands.json\nstate\n");
  ASSERT_EQ(states.size(), 1u);
  const Json& fitted = states[0];
  ASSERT_EQ(fitted["bones"].size(), 62u);
  const ViewCamera camera{fitted["cameraYaw"].get<double>(), fitted["cameraPitch"].get<double>(),
                          fitted["cameraDistance"].get<double>()};
  const Matrix4 view = viewMatrix(camera);
  const Matrix4 projection = projectionMatrix(window);
  const auto lands = [&](const Json& at, const Keypoint& k, const std::string& what) {
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(projectPoint(view, projection, window, vec(at), x, y)) << what;
    EXPECT_LT(std::hypot(x - k.x, y - k.y), 3.0) << what;
  };
  const auto bone = [&](const std::string& role) -> const Json& {
    for (const Json& each : fitted["bones"]) {
      if (each["role"] == role) return each;
    }
    ADD_FAILURE() << "no bone " << role;
    return fitted["bones"][0];
  };
  for (const auto& [side, hand] :
       {std::pair{BodySide::Left, &truth.leftHand}, std::pair{BodySide::Right, &truth.rightHand}}) {
    for (int f = 0; f < fingerCount; ++f) {
      for (int j = 0; j < fingerJointCount; ++j) {
        const std::string role = fingerRoleName(side, static_cast<Finger>(f), j);
        lands(bone(role)["joint"], (*hand)[static_cast<size_t>(1 + 4 * f + j)], role);
      }
      const std::string last = fingerRoleName(side, static_cast<Finger>(f), fingerJointCount - 1);
      lands(bone(last)["tip"], (*hand)[static_cast<size_t>(4 + 4 * f)], last + " tip");
    }
  }
}
