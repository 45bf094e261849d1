// A skinned character of the tests' own, opened as the program opens a glTF model, bent at the
// left elbow: drawn by every pass from the skin as posed, with no gap at the joint.

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "app/WindowProc.h"
#include "gltf/GltfImport.h"
#include "gltf/SkinnedImport.h"
#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "render/DrawLists.h"
#include "render/PickPass.h"
#include "render/ModelDrawing.h"
#include "render/RenderFixture.h"
#include "render/ScenePasses.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "support/GltfTestModels.h"
#include "support/OffscreenGl.h"

namespace {

constexpr int leftForearm = 12;  // l_arm_lower, whose joint is the elbow
constexpr double quarterTurn = 1.5707963267948966;

// A bone's joint and axes in the model's frame.
struct BoneFrame {
  Vector3 joint;
  Quaternion world = identity;
};

// Every bone's frame worked out here from the bones' lengths and orientations, parents first
// as the imported bones are stored.
std::vector<BoneFrame> boneFrames(const Model& model) {
  std::vector<BoneFrame> frames(model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const Bone& bone = model.bones[b];
    if (bone.parent == nullptr) {
      frames[b].world = bone.orientation;
      continue;
    }
    const auto p = static_cast<size_t>(bone.parent - model.bones.data());
    frames[b].joint = frames[p].joint + frames[p].world.rotate({0.0, 0.0, bone.parent->length * bone.parent->scale});
    frames[b].world = frames[p].world * bone.orientation;
  }
  return frames;
}

// The character's triangles skinned here from the file's own weights: each corner the blend
// of its joints' bones' turns from the rest frames to the posed ones.
std::vector<Vector3> expectedCorners(const ImportPlacement& placement, const std::vector<BoneFrame>& rest,
                                     const std::vector<BoneFrame>& posed) {
  std::vector<Vector3> corners;
  for (const ImportTriangle& triangle : placement.scene.triangles) {
    for (const ImportCorner& corner : triangle.corners) {
      const Vector3 p = placement.turn.rotate(corner.position - placement.origin) * placement.scale;
      Vector3 skinned;
      for (const JointWeight& w : corner.weights) {
        if (w.joint < 0) continue;
        const auto b = static_cast<size_t>(placement.boneOfJoint[static_cast<size_t>(w.joint)]);
        skinned =
            skinned +
            (posed[b].joint + posed[b].world.rotate(rest[b].world.conjugate().rotate(p - rest[b].joint))) * w.weight;
      }
      corners.push_back(skinned);
    }
  }
  return corners;
}

// The pixels covered by what draw draws in white on black under the frame's camera.
template <typename Draw>
std::vector<bool> coverage(const Draw& draw) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  useFrameCamera();
  glColor3f(1.0f, 1.0f, 1.0f);
  draw();
  glEnable(GL_DEPTH_TEST);
  const std::vector<uint8_t> pixels = readPixels(640, 480);
  std::vector<bool> covered(640 * 480);
  for (size_t i = 0; i < covered.size(); ++i) covered[i] = pixels[4 * i] > 128;
  return covered;
}

size_t differences(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

class SkinnedDrawing : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    writeOwnCharacter();
    open(path);
  }

  // The tests' own character, its left arm one tube weighted across the elbow, at path.
  void writeOwnCharacter() {
    gltftest::ModelOptions options;
    options.blendedLeftArm = true;
    const std::vector<uint8_t> glb =
        gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(gltftest::blenderNames), options));
    path = std::filesystem::temp_directory_path() / ("skinned-" + std::to_string(::getpid()) + ".glb");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  }

  // Opens the model file as the program does at start-up, and reads where the import put it.
  void open(const std::filesystem::path& file) {
    std::string error;
    ImportReport report;
    auto skin = std::make_shared<SkinnedMesh>();
    ASSERT_TRUE(openGltfCharacter(file.string(), {}, session().archiveBytes, *skin, report, error)) << error;
    session().startModel.skin = skin;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(importGltf(file.string(), {}, bytes, report, error, &placement)) << error;
    ASSERT_TRUE(initScene(session(), 640, 480, error)) << error;
    resizeViewport(session(), 640, 480);
    model = &session().models.front();
    rest = boneFrames(*model);
  }

  void TearDown() override {
    if (!session().models.empty()) releaseDrawLists(glOf(session().models.front()));
    if (!path.empty()) std::filesystem::remove(path);
    RenderTest::TearDown();
  }

  // Turns the forearm a quarter turn about the camera's line of sight, so the bend shows.
  void bendElbow() {
    Bone& forearm = model->bone(leftForearm);
    const Vector3 axis = forearm.worldOrientation().conjugate().rotate({0.0, 0.0, 1.0}).normalized();
    forearm.orientation = forearm.orientation * Quaternion::axisAngle(axis, quarterTurn);
  }

  // The middle of the forearm and hand (from the elbow halfway to the hand's end) in the
  // model's frame, as posed now.
  Vector3 forearmMiddle() const {
    const std::vector<BoneFrame> frames = boneFrames(*model);
    const Bone& forearm = model->bone(leftForearm);
    return frames[leftForearm].joint + frames[leftForearm].world.rotate({0.0, 0.0, forearm.length * 0.5});
  }

  // The window position of a model-frame point under the frame's camera.
  Vector3 onScreen(const Vector3& point) {
    useFrameCamera();
    return windowPosition(point + model->position);
  }

  std::filesystem::path path;
  ImportPlacement placement;
  Model* model = nullptr;
  std::vector<BoneFrame> rest;
};

TEST_F(SkinnedDrawing, TheModelCarriesItsOwnTrianglesAndNoMeshParts) {
  ASSERT_NE(model->skin, nullptr);
  EXPECT_EQ(model->skin->indices.size(), placement.scene.triangles.size() * 3);
  for (const Bone& bone : model->bones) EXPECT_TRUE(bone.primitives.empty()) << bone.name;
  for (size_t v = 0; v < model->skin->vertexCount(); ++v) {
    float sum = 0.0f;
    for (const float w : model->skin->weights[v]) sum += w;
    ASSERT_NEAR(sum, 1.0f, 1e-6f) << v;
  }
}

// Bent at the elbow, the drawn skin covers exactly what the file's weights put where: the arm
// stays closed round the joint. Each triangle moved whole with its heaviest bone would open the
// outside of the elbow and cut into the inside. Own: the tests' tube; suite: the humanoid a 3D
// suite rigged and weighted.
struct ElbowCase {
  const char* name;
  const char* file;  // under the source tree; null for the tests' own character
};

class SkinnedElbow : public SkinnedDrawing, public ::testing::WithParamInterface<ElbowCase> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (GetParam().file == nullptr) {
      writeOwnCharacter();
      open(path);
      return;
    }
    const char* source = std::getenv("GLILVAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
    open(std::filesystem::path(source) / GetParam().file);
  }
};

TEST_P(SkinnedElbow, ABentElbowCoversWhatTheFilesWeightsGiveWithoutAGap) {
  bendElbow();
  const std::vector<Vector3> expected = expectedCorners(placement, rest, boneFrames(*model));
  const std::vector<bool> drawn = coverage([&] { drawModelGeometry(*model, glOf(*model)); });
  const std::vector<bool> computed = coverage([&] {
    glTranslated(model->position.x, model->position.y, model->position.z);
    glBegin(GL_TRIANGLES);
    for (const Vector3& p : expected) glVertex3d(p.x, p.y, p.z);
    glEnd();
  });
  const std::vector<bool> straight = coverage([&] {
    glTranslated(model->position.x, model->position.y, model->position.z);
    glBegin(GL_TRIANGLES);
    for (const Vector3& p : expectedCorners(placement, rest, rest)) glVertex3d(p.x, p.y, p.z);
    glEnd();
  });
  EXPECT_GT(differences(computed, straight), 200u) << "the bend moves the forearm";
  EXPECT_LE(differences(drawn, computed), 6u);
}

INSTANTIATE_TEST_SUITE_P(Characters, SkinnedElbow,
                         ::testing::Values(ElbowCase{"own", nullptr},
                                           ElbowCase{"suite", "tests/gltf/data/suite_humanoid.glb"}),
                         [](const ::testing::TestParamInfo<ElbowCase>& character) {
                           return std::string(character.param.name);
                         });

// Every scene the frame draws shows the skin as posed: the bent forearm where it now is and
// nothing where it was; the shadows fall from the bent forearm.
struct PassCase {
  const char* name;
  bool softShadows = false;
  bool wireframe = false;
  bool clipPlaneMode = false;
  bool supersampling = false;
};

class SkinnedPasses : public SkinnedDrawing, public ::testing::WithParamInterface<PassCase> {};

bool isBackground(const Rgb& pixel) { return colorNear(pixel, backgroundGrey, 2); }

// The shadow point of a model-frame point along the frame's light onto y = 0.
Vector3 shadowPoint(const Vector3& point) {
  const Vector3& light = shadowLightDirection;
  return point - light * (point.y / light.y);
}

TEST_P(SkinnedPasses, DrawTheBentForearmWhereItIsNow) {
  const PassCase& c = GetParam();
  session().interaction.cameraPitch = 20.0;
  session().interaction.softShadows = c.softShadows;
  session().interaction.wireframe = c.wireframe;
  session().interaction.clipPlaneMode = c.clipPlaneMode;
  session().interaction.supersampling = c.supersampling;
  const Vector3 before = forearmMiddle();
  // The plane just below the elbow: the forearm, bent down, is fogged wireframe, the arm above solid.
  session().interaction.clipPlanePosition = Vector3(0.0, model->position.y + before.y + 10.0, -400.0);
  renderFrame(session());
  const std::vector<uint8_t> straight = readPixels(640, 480);
  const Vector3 was = onScreen(before);
  const Vector3 shadowWas = onScreen(shadowPoint(before + model->position) - model->position);
  bendElbow();
  const Vector3 after = forearmMiddle();
  const Vector3 now = onScreen(after);
  const Vector3 shadowNow = onScreen(shadowPoint(after + model->position) - model->position);
  renderFrame(session());
  const int radius = c.wireframe || c.clipPlaneMode ? 6 : 0;
  EXPECT_FALSE(isBackground(strongestAround(static_cast<int>(now.x), static_cast<int>(now.y), radius)));
  EXPECT_TRUE(isBackground(strongestAround(static_cast<int>(was.x), static_cast<int>(was.y), radius)));
  // Below the feet only the shadow shows: it changes with the bend.
  const std::vector<uint8_t> bent = readPixels(640, 480);
  const int feet = static_cast<int>(onScreen({0.0, 0.0, 0.0}).y) - 4;
  size_t changed = 0;
  for (int i = 0; i < 640 * feet; ++i)
    changed += bent[static_cast<size_t>(4 * i)] != straight[static_cast<size_t>(4 * i)] ? 1 : 0;
  EXPECT_GT(changed, 100u) << "the shadow follows the bend";
  if (c.softShadows) return;
  // The hard shadow falls from the bent forearm, and no longer from where it was.
  EXPECT_LT(pixelAt(static_cast<int>(shadowNow.x), static_cast<int>(shadowNow.y)).r, 40);
  EXPECT_TRUE(isBackground(pixelAt(static_cast<int>(shadowWas.x), static_cast<int>(shadowWas.y))));
}

INSTANTIATE_TEST_SUITE_P(Scenes, SkinnedPasses,
                         ::testing::Values(PassCase{"solid"}, PassCase{"softShadow", true},
                                           PassCase{"wireframe", false, true},
                                           PassCase{"clipPlane", false, false, true},
                                           PassCase{"supersampled", false, false, false, true}),
                         [](const ::testing::TestParamInfo<PassCase>& scene) { return std::string(scene.param.name); });

// A click picks the bone the triangle under it is weighted to most: the bent forearm's middle
// names the forearm, the upper arm's middle its own bone.
TEST_F(SkinnedDrawing, PickNamesTheBoneTheTriangleUnderThePointerFollowsMost) {
  bendElbow();
  const Vector3 after = forearmMiddle();
  const std::vector<BoneFrame> frames = boneFrames(*model);
  const Vector3 upperMiddle = (frames[leftForearm - 1].joint + frames[leftForearm].joint) * 0.5;
  useFrameCamera();
  const Vector3 forearm = onScreen(after);
  const Vector3 upper = onScreen(upperMiddle);
  EXPECT_EQ(pickBone(session().models, session().sceneGl, *model, static_cast<int>(forearm.x),
                     static_cast<int>(forearm.y)),
            leftForearm);
  EXPECT_EQ(pickBone(session().models, session().sceneGl, *model, static_cast<int>(upper.x), static_cast<int>(upper.y)),
            leftForearm - 1);
}

}  // namespace
