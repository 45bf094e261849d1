// The pictures and keypoints of image sets of the sample character, rendered in this process
// on the offscreen driver, checked against what the test works out on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "app/ImageScene.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "imagegen/RenderFiles.h"
#include "app/RenderJobRun.h"
#include "gltf/GltfImport.h"
#include "math/Quaternion.h"
#include "model/BoneRoles.h"
#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "motion/BvhWrite.h"
#include "motion/PoseKeys.h"
#include "motion/Slerp.h"
#include "render/PickPass.h"
#include "support/GltfTestModels.h"

namespace {

constexpr double pi = 3.14159265358979323846;

std::string fromEnvironment(const char* name, const char* file) {
  const char* dir = std::getenv(name);
  return dir == nullptr ? std::string() : std::string(dir) + "/" + file;
}

class ImageSet : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    archive = fromEnvironment("GLILVAN_BUILD_DIR", "ilvan2.bin");
    pose = fromEnvironment("GLILVAN_SOURCE_DIR", "tests/imagegen/data/pose.txt");
    started = !archive.empty() && startImageScene(session(), "test_imagegen", archive, 640, 640);
  }
  static void TearDownTestSuite() {
    if (started) endImageScene(session());
  }
  void SetUp() override {
    if (!started) GTEST_SKIP() << "GLILVAN_BUILD_DIR must name the build with ilvan2.bin";
  }

  RenderResult render(const ImageCamera& camera, int width, int height, bool posed = true) {
    RenderRequest request;
    request.modelPath = archive;
    request.posePath = posed ? pose : "";
    request.camera = camera;
    request.width = width;
    request.height = height;
    RenderResult result;
    std::string error;
    EXPECT_TRUE(renderRequest(session(), request, faces, motions, result, error)) << error;
    return result;
  }

  static std::string archive;
  static std::string pose;
  static bool started;
  FaceCache faces;
  MotionCache motions;
};

std::string ImageSet::archive;
std::string ImageSet::pose;
bool ImageSet::started = false;

// Each bone's joint in scene coordinates, from the orientations alone: the root at the model's
// position, every child at its parent's joint plus the parent's scaled length along its own z.
std::vector<Vector3> jointsOf(const Model& model) {
  std::vector<Vector3> joints(model.bones.size(), model.position);
  for (size_t i = 0; i < model.bones.size(); ++i) {
    const Bone& bone = model.bones[i];
    if (bone.parent == nullptr) continue;
    const size_t parent = static_cast<size_t>(bone.parent - model.bones.data());
    joints[i] = joints[parent] +
                bone.parent->worldOrientation().rotate(Vector3(0.0, 0.0, bone.parent->length * bone.parent->scale));
  }
  return joints;
}

Vector3 rotateX(const Vector3& p, double degrees) {
  const double a = degrees * pi / 180.0;
  return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}

Vector3 rotateY(const Vector3& p, double degrees) {
  const double a = degrees * pi / 180.0;
  return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}

// The program's camera and perspective, worked out here: false when p lands outside the image.
bool projectHere(const ImageCamera& camera, int width, int height, const Vector3& p, double& x, double& y) {
  Vector3 e(p.x, -p.y, -(p.z + camera.distance));
  e = rotateX(rotateY(e, camera.yaw), camera.pitch) * (1.0 / 128.0) + Vector3(0.0, 0.0, -10.0);
  const double f = 1.0 / std::tan(camera.fieldOfView * pi / 360.0);
  const double windowX = (f * height / width * e.x / -e.z + 1.0) * 0.5 * width;
  const double windowY = (f * e.y / -e.z + 1.0) * 0.5 * height;
  x = windowX - 0.5;
  y = height - windowY - 0.5;
  return windowX >= 0.0 && windowX < width && windowY >= 0.0 && windowY < height;
}

TEST_F(ImageSet, KeypointsAreTheJointsAsTheCameraProjectsThem) {
  // At the program's start camera and 512 high the figure stands in the upper left; 150 wide
  // cuts through it, so some points lie outside.
  ImageCamera camera;
  camera.yaw = 30.0;
  camera.pitch = 10.0;
  camera.fieldOfView = 40.0;
  for (const int width : {512, 150}) {
    const RenderResult result = render(camera, width, 512);
    const std::vector<Vector3> joints = jointsOf(*session().interaction.currentModel);
    int outside = 0;
    for (const JointPoint& joint : openPoseJoints) {
      const Keypoint& k = result.people.at(0).body[static_cast<size_t>(joint.point)];
      double x = 0.0;
      double y = 0.0;
      const bool inside =
          projectHere(camera, width, 512, joints[static_cast<size_t>(boneWithRole(joint.role, joint.side))], x, y);
      SCOPED_TRACE(static_cast<int>(joint.point));
      if (!inside) {
        ++outside;
        EXPECT_EQ(k.x, 0.0);
        EXPECT_EQ(k.y, 0.0);
        EXPECT_EQ(k.confidence, 0.0);
        continue;
      }
      EXPECT_NEAR(k.x, x, 0.01);
      EXPECT_NEAR(k.y, y, 0.01);
      EXPECT_EQ(k.confidence, 1.0);
    }
    EXPECT_EQ(outside > 0, width == 150);
  }
}

// The bone whose pick colour the segmentation shows at image pixel (x, y), or -1.
int segmentedBone(const RenderResult& result, double x, double y) {
  const auto px = static_cast<size_t>(std::lround(x));
  const auto py = static_cast<size_t>(std::lround(y));
  const uint8_t* p = result.images.segmentation.data() + (py * static_cast<size_t>(result.images.width) + px) * 3;
  for (size_t bone = 0; bone < result.boneColors.size(); ++bone) {
    if (result.boneColors[bone][0] == p[0] && result.boneColors[bone][1] == p[1] &&
        result.boneColors[bone][2] == p[2]) {
      return static_cast<int>(bone);
    }
  }
  return -1;
}

ImageCamera frontView() {
  ImageCamera camera;
  camera.orbitCharacter = true;
  return camera;
}

TEST_F(ImageSet, SegmentationColoursNameTheBonesDrawnThere) {
  const RenderResult result = render(frontView(), 400, 600, false);
  ASSERT_EQ(result.boneNames.size(), 32u);
  EXPECT_EQ(result.boneNames[3], "head");
  const std::vector<Vector3> joints = jointsOf(*session().interaction.currentModel);
  for (const char* name : {"torso", "l_leg_upper", "r_leg_lower", "l_arm_upper"}) {
    const auto bone = static_cast<size_t>(std::find(result.boneNames.begin(), result.boneNames.end(), name) -
                                          result.boneNames.begin());
    const Vector3 middle = (joints[bone] + joints[static_cast<size_t>(chainChild(static_cast<int>(bone)))]) * 0.5;
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(projectToImage(result.images.camera, middle, x, y)) << name;
    EXPECT_EQ(segmentedBone(result, x, y), static_cast<int>(bone)) << name;
  }
  // The face points sit on the head's own surface.
  for (OpenPosePoint point : {OpenPosePoint::Nose, OpenPosePoint::RightEye, OpenPosePoint::LeftEye}) {
    const Keypoint& k = result.people.at(0).body[static_cast<size_t>(point)];
    EXPECT_EQ(segmentedBone(result, k.x, k.y), 3) << static_cast<int>(point);
  }
  // Background is 0, and so is the legend's background.
  EXPECT_EQ(result.images.segmentation[0] + result.images.segmentation[1] + result.images.segmentation[2], 0);
  // ADE20K's picture is the person colour wherever a bone is drawn, black elsewhere.
  const std::vector<uint8_t> people = ade20kPicture(result.images.segmentation);
  ASSERT_EQ(people.size(), result.images.segmentation.size());
  for (size_t i = 0; i < people.size(); i += 3) {
    const bool figure =
        (result.images.segmentation[i] | result.images.segmentation[i + 1] | result.images.segmentation[i + 2]) != 0;
    const std::array<uint8_t, 3> expected = figure ? std::array<uint8_t, 3>{150, 5, 61}
                                                   : std::array<uint8_t, 3>{0, 0, 0};
    ASSERT_EQ((std::array<uint8_t, 3>{people[i], people[i + 1], people[i + 2]}), expected) << i;
  }
}

TEST_F(ImageSet, DepthIsWhiteAtTheNearestPointAndFallsAwayAcrossTheFigure) {
  ImageCamera camera = frontView();
  camera.yaw = 35.0;
  const RenderResult result = render(camera, 300, 400);
  const std::vector<uint8_t> picture = depthPicture(result.images.eyeDepth, DepthBytes::Two);
  const std::vector<uint8_t> grey = depthPicture(result.images.eyeDepth, DepthBytes::One);
  std::set<unsigned> greyLevels;
  const std::vector<float>& eye = result.images.eyeDepth;
  std::set<unsigned> values;
  size_t nearest = 0;
  size_t farthest = 0;
  for (size_t i = 0; i < eye.size(); ++i) {
    const unsigned value = picture[i * 2] << 8 | picture[i * 2 + 1];
    values.insert(value);
    const bool figure = result.images.segmentation[i * 3] != 0;
    // Drawn where the figure is, 0 elsewhere.
    ASSERT_EQ(value == 0, !figure) << i;
    ASSERT_EQ(grey[i] == 0, !figure) << i;
    greyLevels.insert(grey[i]);
    if (eye[i] > 0.0f && eye[i] < eye[nearest]) nearest = i;
    if (eye[i] > eye[farthest]) farthest = i;
    if (eye[nearest] == 0.0f) nearest = i;
  }
  EXPECT_EQ(picture[nearest * 2] << 8 | picture[nearest * 2 + 1], 65535);
  EXPECT_EQ(picture[farthest * 2] << 8 | picture[farthest * 2 + 1], 1);
  EXPECT_GT(values.size(), 1000u);
  // The 8-bit picture spans the same range in 254 steps, and the figure takes most of them.
  EXPECT_EQ(grey[nearest], 255);
  EXPECT_EQ(grey[farthest], 1);
  EXPECT_GT(greyLevels.size(), 150u);
  // The eye distance is what the camera says: the orbit centre lies at the framing distance,
  // so the figure's depths straddle it.
  EXPECT_LT(eye[nearest], eye[farthest]);
}

TEST_F(ImageSet, NormalsOfSurfacesFacingTheCameraAreBlue) {
  const RenderResult result = render(frontView(), 400, 600, false);
  const std::vector<Vector3> joints = jointsOf(*session().interaction.currentModel);
  // The chest, between the torso's joint and the head's, faces the camera head on.
  double x = 0.0;
  double y = 0.0;
  ASSERT_TRUE(projectToImage(result.images.camera, (joints[2] * 0.3 + joints[3] * 0.7), x, y));
  const uint8_t* n = result.images.normal.data() +
                     (static_cast<size_t>(std::lround(y)) * 400 + static_cast<size_t>(std::lround(x))) * 3;
  EXPECT_NEAR(n[0], 128, 12);
  EXPECT_NEAR(n[1], 128, 12);
  EXPECT_GE(n[2], 250);
  // Every drawn normal faces the eye, which sees it at most half the field of view (22.5
  // degrees) off the view axis: its z is above -sin(22.5 degrees), and a corner's smooth normal
  // at the outline, interpolated across its triangle, leans at most a little past that, to
  // -sin(25 degrees). Background is 0.
  for (size_t i = 0; i < result.images.normal.size(); i += 3) {
    const bool figure = result.images.segmentation[i] != 0;
    if (!figure) {
      EXPECT_EQ(result.images.normal[i] + result.images.normal[i + 1] + result.images.normal[i + 2], 0) << i;
    } else {
      EXPECT_GT(result.images.normal[i + 2], std::floor((1.0 - std::sin(25.0 * pi / 180.0)) * 0.5 * 255.0)) << i;
    }
  }
}

// The eye-space direction of scene direction d under camera's modelview, of unit length.
Vector3 eyeDirectionOf(const CameraMatrices& camera, const Vector3& d) {
  const double* m = camera.modelview.m;
  return Vector3(m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                 m[2] * d.x + m[6] * d.y + m[10] * d.z)
      .normalized();
}

// The mean normal-map colour of the 5 × 5 pixels about image point (x, y).
Vector3 meanNormalColour(const RenderResult& result, double x, double y) {
  Vector3 sum;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const auto px = static_cast<size_t>(std::lround(x) + dx);
      const auto py = static_cast<size_t>(std::lround(y) + dy);
      const uint8_t* n = result.images.normal.data() + (py * static_cast<size_t>(result.images.width) + px) * 3;
      sum = sum + Vector3(n[0], n[1], n[2]);
    }
  }
  return sum * (1.0 / 25.0);
}

// The normal-map models take a surface facing left as red and one facing up as green: the
// chest, turned to either side of the camera and tipped by the pitch, shows the colour its
// facing gives.
TEST_F(ImageSet, TheChestTurnedEitherWayShowsTheRedAndGreenItsFacingGives) {
  const RenderResult ahead = render(frontView(), 400, 600, false);
  const std::vector<Vector3> joints = jointsOf(*session().interaction.currentModel);
  const Vector3 chest = joints[2] * 0.3 + joints[3] * 0.7;
  // Seen head on, the chest faces the eye: its scene direction is the eye's z axis.
  const double* m = ahead.images.camera.modelview.m;
  const Vector3 facing = Vector3(m[2], m[6], m[10]).normalized();
  for (const double yaw : {-50.0, 50.0}) {
    ImageCamera camera = frontView();
    camera.yaw = yaw;
    camera.pitch = 25.0;
    const RenderResult result = render(camera, 400, 600, false);
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(projectToImage(result.images.camera, chest, x, y));
    const Vector3 n = eyeDirectionOf(result.images.camera, facing);
    const Vector3 colour = meanNormalColour(result, x, y);
    SCOPED_TRACE(yaw);
    // The chest is rounded: its smooth normals lean a little towards the eye from the body's
    // facing.
    EXPECT_NEAR(colour.x, (1.0 - n.x) * 0.5 * 255.0, 40.0);
    EXPECT_NEAR(colour.y, (1.0 + n.y) * 0.5 * 255.0, 40.0);
    EXPECT_NEAR(colour.z, (1.0 + n.z) * 0.5 * 255.0, 40.0);
    // Turned far enough that the two sides cannot be mistaken for each other.
    EXPECT_GT(std::fabs(colour.x - 127.5), 50.0);
  }
}

// A rig with eye joints (the test humanoid with a joint named for each eye in front of its
// head) gives the eyes at those joints, and the nose below and between them, whether the rig is
// opened directly or first imported to an archive (whose bones then carry the eyes' names).
TEST_F(ImageSet, FacePointsComeFromTheEyeJointsOfARigThatHasThem) {
  std::vector<gltftest::Joint> joints = gltftest::humanoid(gltftest::mixamoNames);
  const int head = gltftest::Head;
  joints.push_back({"mixamorig:LeftEye", head, {0.015, 0.09, 0.02}});
  joints.push_back({"mixamorig:RightEye", head, {-0.015, 0.09, 0.02}});
  const std::string gltfPath = testing::TempDir() + "glilvan-render-eyes.glb";
  const std::string archivePath = testing::TempDir() + "glilvan-render-eyes.bin";
  const auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(gltfPath, gltftest::glbBytes(gltftest::humanoidModel(joints, {})));
  std::vector<uint8_t> archiveBytes;
  ImportReport report;
  ImportPlacement placement;
  std::string error;
  ASSERT_TRUE(importGltf(gltfPath, {}, archiveBytes, report, error, &placement)) << error;
  write(archivePath, archiveBytes);
  // Where the importer puts each eye joint in the model's frame.
  const auto jointInModel = [&](const char* name) {
    for (const ImportJoint& joint : placement.scene.joints) {
      if (joint.name == name) return placement.turn.rotate(joint.position - placement.origin) * placement.scale;
    }
    ADD_FAILURE() << "no joint " << name;
    return Vector3{};
  };
  for (const std::string& path : {gltfPath, archivePath}) {
    SCOPED_TRACE(path);
    RenderRequest request;
    request.modelPath = path;
    request.camera = frontView();
    request.width = 400;
    request.height = 600;
    RenderResult result;
    FaceCache eyeFaces;
    ASSERT_TRUE(renderRequest(session(), request, eyeFaces, motions, result, error)) << error;
    const Model& model = *session().interaction.currentModel;
    EXPECT_EQ(model.skin != nullptr, path == gltfPath);
    const auto point = [&](OpenPosePoint p) { return result.people.at(0).body[static_cast<size_t>(p)]; };
    for (const auto& [eye, joint] : {std::pair{OpenPosePoint::RightEye, "mixamorig:RightEye"},
                                     std::pair{OpenPosePoint::LeftEye, "mixamorig:LeftEye"}}) {
      double x = 0.0;
      double y = 0.0;
      ASSERT_TRUE(projectToImage(result.images.camera, jointInModel(joint) + model.position, x, y));
      EXPECT_NEAR(point(eye).x, x, 2.0) << joint;
      EXPECT_NEAR(point(eye).y, y, 2.0) << joint;
    }
    // Seen from the front the character's left eye is on the picture's right; the nose lies
    // below the eyes, midway between them on the head's flat front, and the ears outside them.
    const Keypoint right = point(OpenPosePoint::RightEye);
    const Keypoint left = point(OpenPosePoint::LeftEye);
    EXPECT_GT(left.x - right.x, 3.0);
    EXPECT_NEAR(point(OpenPosePoint::Nose).x, (left.x + right.x) * 0.5, 0.5);
    EXPECT_GT(point(OpenPosePoint::Nose).y, std::max(left.y, right.y));
    EXPECT_LT(point(OpenPosePoint::RightEar).x, right.x);
    EXPECT_GT(point(OpenPosePoint::LeftEar).x, left.x);
  }
  std::remove(gltfPath.c_str());
  std::remove(archivePath.c_str());
}

// The rows from the first to the last that show any of the figure.
int figureHeight(const RenderResult& result) {
  int top = -1;
  int bottom = -1;
  for (int row = 0; row < result.images.height; ++row) {
    for (int column = 0; column < result.images.width; ++column) {
      if (result.images.segmentation[(static_cast<size_t>(row) * result.images.width + column) * 3] == 0) continue;
      if (top < 0) top = row;
      bottom = row;
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(ImageSet, TheFieldOfViewScalesTheFigureAsItsTangentSays) {
  ImageCamera camera = frontView();
  camera.distance = 2400.0;
  camera.distanceGiven = true;
  camera.fieldOfView = 45.0;
  const int wide = figureHeight(render(camera, 500, 500, false));
  camera.fieldOfView = 25.0;
  const int narrow = figureHeight(render(camera, 500, 500, false));
  ASSERT_GT(wide, 100);
  const double expected = std::tan(22.5 * pi / 180.0) / std::tan(12.5 * pi / 180.0);
  EXPECT_NEAR(static_cast<double>(narrow) / wide, expected, 0.02);
}

// A render that takes its pose from a motion shows the pose the keys give at its time: here the
// program's own capture of two keys, the left upper arm raised from the rest pose between them.
TEST_F(ImageSet, AMotionPosesTheModelAsItsKeysGiveAtTheRendersTime) {
  render({}, 64, 64, false);
  const Model& model = *session().interaction.currentModel;
  std::vector<Quaternion> rest(model.bones.size());
  for (size_t b = 0; b < rest.size(); ++b) rest[b] = model.bones[b].restOrientation;
  std::vector<Quaternion> raised = rest;
  const size_t arm = static_cast<size_t>(boneWithRole(BoneRole::UpperArm, BodySide::Left));
  raised[arm] = Quaternion::axisAngle({1.0, 0.0, 0.0}, 1.2) * rest[arm];
  PoseKeys keys;
  ASSERT_TRUE(setKey(keys, 0.0, rest, model.position));
  ASSERT_TRUE(setKey(keys, 1.0, raised, model.position));
  const std::string path = testing::TempDir() + "glilvan-render-motion.bvh";
  { std::ofstream(path) << bvhText(model, keys); }

  RenderRequest request;
  request.modelPath = archive;
  request.motionPath = path;
  request.motionTime = 0.5;
  request.width = request.height = 64;
  RenderResult result;
  std::string error;
  ASSERT_TRUE(renderRequest(session(), request, faces, motions, result, error)) << error;
  const Quaternion expected = slerpShortest(rest[arm], raised[arm], 0.5);
  const Quaternion& shown = session().interaction.currentModel->bones[arm].orientation;
  const double dot =
      std::fabs(shown.x * expected.x + shown.y * expected.y + shown.z * expected.z + shown.w * expected.w);
  EXPECT_NEAR(dot, 1.0, 1e-6);
  std::remove(path.c_str());
}

// A reset forgets the models, so the scene must open its model again rather than take the
// first of none.
TEST_F(ImageSet, AModelUsedAfterAResetIsOpenedAgain) {
  resetSession();
  std::string error;
  ASSERT_TRUE(useImageModel(session(), archive, error)) << error;
  ASSERT_FALSE(session().models.empty());
  EXPECT_EQ(session().interaction.currentModel, &session().models.front());
  EXPECT_FALSE(render({}, 32, 32).images.color.empty());
}

}  // namespace
