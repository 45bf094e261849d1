// Tests of the per-bone display lists: every scene drawn through the lists gives the image the
// per-primitive immediate drawing gives, and leaves the same state behind.

#include <GL/gl.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "render/BoneContent.h"
#include "render/DrawLists.h"
#include "render/PickPass.h"
#include "render/ModelDrawing.h"
#include "render/RenderFixture.h"
#include "support/OffscreenGl.h"
#include "archive/ArchiveWriter.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr int width = 320;
constexpr int height = 240;

constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 200, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb yellow{230, 230, 0};

struct Scene {
  const char* name;
  bool softShadows = false;
  bool wireframe = false;
  bool clipPlaneMode = false;
  bool supersampling = false;
};

const Scene scenes[] = {
    {"solid, hard shadow"},
    {"solid, soft shadow", true},
    {"wireframe", false, true},
    {"clip plane", false, false, true},
    {"supersampled", false, false, false, true},
};

// Where the camera looks from: the frame's orbit angles in degrees and its distance.
struct View {
  double yaw = 30.0;
  double pitch = 20.0;
  double distance = 500.0;
};

// The frame of the scene, by default seen from 20 degrees above so that the shadow on the
// plane shows.
std::vector<uint8_t> renderScene(const Scene& scene, const View& view = {}) {
  session().interaction.cameraPitch = view.pitch;
  session().interaction.cameraYaw = view.yaw;
  session().interaction.cameraDistance = view.distance;
  session().interaction.softShadows = scene.softShadows;
  session().interaction.wireframe = scene.wireframe;
  session().interaction.clipPlaneMode = scene.clipPlaneMode;
  session().interaction.supersampling = scene.supersampling;
  session().interaction.clipPlanePosition = Vector3(0.0, -180.0, -400.0);
  useFrameCamera(width, height);
  renderFrame(session());
  return readPixels(width, height);
}

// Where two images differ: the number of pixels and the first one, or success.
::testing::AssertionResult sameImage(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
  int differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < actual.size(); i += 4) {
    if (actual[i] == expected[i] && actual[i + 1] == expected[i + 1] && actual[i + 2] == expected[i + 2]) continue;
    if (differing++ == 0) first = i / 4;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at x " << first % width << ", y "
                                       << first / width;
}

// The state a content leaves behind for the drawing after it.
struct LeftState {
  std::array<GLfloat, 4> color{};
  GLint boundTexture = 0;
  GLint blendSource = 0;
  GLint blendDestination = 0;
  std::array<GLboolean, 5> enabled{};

  bool operator==(const LeftState&) const = default;
};

LeftState leftState() {
  LeftState state;
  glGetFloatv(GL_CURRENT_COLOR, state.color.data());
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.boundTexture);
  glGetIntegerv(GL_BLEND_SRC, &state.blendSource);
  glGetIntegerv(GL_BLEND_DST, &state.blendDestination);
  const GLenum switches[] = {GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_FOG, GL_POLYGON_OFFSET_FILL};
  for (size_t i = 0; i < state.enabled.size(); ++i) state.enabled[i] = glIsEnabled(switches[i]);
  return state;
}

// What each model-level drawing leaves behind, drawn into the pixel grid on a reset state.
std::vector<LeftState> statesLeftByEachDrawing(const Model& model) {
  std::vector<LeftState> states;
  for (int drawing = 0; drawing < 3; ++drawing) {
    resetGlState(width, height);
    usePixelOrtho(width, height);
    glEnable(GL_FOG);  // the wireframe pass's, switched off by the bone lines and on again
    if (drawing == 0) drawModelSolid(model, glOf(model));
    if (drawing == 1) drawModelWireframe(model, glOf(model));
    if (drawing == 2) drawModelGeometry(model, glOf(model));
    states.push_back(leftState());
  }
  return states;
}

class DrawListsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    resetGlState(width, height);
  }
  void TearDown() override {
    for (Model& model : session().models) releaseDrawLists(glOf(model));
    RenderTest::TearDown();
  }

  // Every scene through the lists against the same scene drawn per primitive.
  void expectEveryScene(Model& model) {
    for (const Scene& scene : scenes) {
      SCOPED_TRACE(scene.name);
      releaseDrawLists(glOf(model));
      const std::vector<uint8_t> immediate = renderScene(scene);
      ASSERT_TRUE(buildDrawLists(model, glOf(model)));
      const std::vector<uint8_t> listed = renderScene(scene);
      EXPECT_TRUE(sameImage(listed, immediate));
    }
    releaseDrawLists(glOf(model));
    const std::vector<LeftState> immediate = statesLeftByEachDrawing(model);
    ASSERT_TRUE(buildDrawLists(model, glOf(model)));
    EXPECT_EQ(statesLeftByEachDrawing(model), immediate) << "solid, wireframe, geometry";
  }

  // The sample character with its textures as the current model, an arm posed so that the
  // lists are placed by the walk and not by the bind pose alone.
  void loadPosedSample() {
    std::string error;
    ASSERT_TRUE(buildSceneModelWithTextures(session().models, session().sceneGl, writeArchive(sampleCharacter()), error))
        << error;
    Model& model = session().models.front();
    session().interaction.currentModel = &model;
    session().interaction.selectedBone = &model.bone(0);
    model.bone(model.boneCount() / 2).orientation = Quaternion::axisAngle(Vector3(0.0, 0.0, 1.0), 0.7);
  }
};

TEST_F(DrawListsTest, SampleCharacterLooksTheSameThroughTheListsInEveryScene) {
  ASSERT_NO_FATAL_FAILURE(loadPosedSample());
  Model& model = session().models.front();
  expectEveryScene(model);
  for (GLuint texture : glOf(model).textures) glDeleteTextures(1, &texture);
}

// The outlines are joined into runs of polygon-mode triangles in the lists: every edge of every
// primitive is still drawn as its own glBegin draws it, from the front, the side, above, close
// up and from behind below.
TEST_F(DrawListsTest, SampleOutlinesLookTheSameThroughTheListsFromEveryView) {
  ASSERT_NO_FATAL_FAILURE(loadPosedSample());
  Model& model = session().models.front();
  const View views[] = {{0.0, 0.0, 500.0}, {-60.0, 35.0, 350.0}, {150.0, -10.0, 250.0}, {200.0, 45.0, 300.0}};
  const Scene outlineScenes[] = {scenes[2], scenes[3]};
  for (const View& view : views) {
    for (const Scene& scene : outlineScenes) {
      SCOPED_TRACE(std::string(scene.name) + " from yaw " + std::to_string(view.yaw) + ", pitch " +
                   std::to_string(view.pitch) + ", distance " + std::to_string(view.distance));
      releaseDrawLists(glOf(model));
      const std::vector<uint8_t> immediate = renderScene(scene, view);
      ASSERT_TRUE(buildDrawLists(model, glOf(model)));
      EXPECT_TRUE(sameImage(renderScene(scene, view), immediate));
    }
  }
  for (GLuint texture : glOf(model).textures) glDeleteTextures(1, &texture);
}

// One bone with every kind of record in runs the batching joins and splits: opaque triangles
// around a quad, translucent triangles next to each other, cut-outs whose page changes and
// returns, unknown codes between them; a child bone of length 0 with a scale.
TEST_F(DrawListsTest, EveryKindOfRecordInRunsLooksTheSameThroughTheLists) {
  const std::vector<GLuint> textures = {makeTexture(2, 1, {255, 255, 255, 0, 40, 200, 40, 255}),
                                        makeTexture(1, 1, {200, 60, 200, 255})};
  FixtureBone root;
  root.length = 60.0;
  root.orientation = Quaternion::axisAngle(Vector3(1.0, 0.0, 0.0), 0.3);
  for (int i = 0; i < 6; ++i) {
    const int x = -300 + 100 * i;
    root.vertices.push_back(vertexAt(x, -80, 0));
    root.vertices.push_back(vertexAt(x + 90, -80, 20));
    root.vertices.push_back(vertexAt(x, 80, -20));
    root.vertices.push_back(vertexAt(x + 90, 80, 10));
  }
  root.primitives = {
      coloredPrimitive('0', {0, 1, 2}, {red, green, blue}),
      coloredPrimitive('8', {4, 5, 6, 7}, {yellow, blue, red, green}),
      coloredPrimitive('0', {1, 3, 2}, {green, green, blue}),
      coloredPrimitive('2', {8, 9, 10}, {blue, blue, red}),
      coloredPrimitive('2', {9, 11, 10}, {red, yellow, red}),
      coloredPrimitive('7', {0, 5, 10}, {red, red, red}),
      texturedTriangle(0x00, {12, 13, 14}, {{{0, 0}, {2, 0}, {0, 1}}}),
      texturedTriangle(0x10, {13, 15, 14}, {{{2, 0}, {2, 1}, {0, 1}}}),
      texturedTriangle(0x40, {16, 17, 18}, {{{0, 0}, {1, 0}, {0, 1}}}),
      coloredPrimitive('8', {20, 21, 22, 23}, {red, red, blue, blue}),
      texturedTriangle(0x3F, {17, 19, 18}, {{{1, 0}, {2, 1}, {0, 1}}}),
      coloredPrimitive('2', {21, 23, 22}, {green, green, green}),
  };
  FixtureBone child = root;
  child.parent = 0;
  child.length = 0.0;
  child.scale = 0.5;
  child.orientation = Quaternion::axisAngle(Vector3(0.0, 0.0, 1.0), 1.6);
  FixtureBone grandchild = root;
  grandchild.parent = 1;
  grandchild.length = 30.0;
  grandchild.orientation = identity;
  grandchild.primitives = {root.primitives[3], root.primitives[4]};
  Model& model = makeSceneModel({root, child, grandchild});
  model.position = Vector3(0.0, -250.0, -300.0);
  glOf(model).textures.assign(textures.begin(), textures.end());
  model.uScale = 0.5;
  model.vScale = 1.0;
  expectEveryScene(model);
  glDeleteTextures(2, textures.data());
}

// The pick pass draws the surfaces and cut-outs through the same lists: every pixel names the
// bone it names without them.
TEST_F(DrawListsTest, PickPassNamesTheSameBonesThroughTheLists) {
  std::string error;
  ASSERT_TRUE(buildSceneModelWithTextures(session().models, session().sceneGl, writeArchive(sampleCharacter()), error))
      << error;
  Model& model = session().models.front();
  session().interaction.cameraPitch = 10.0;
  useFrameCamera(width, height);
  std::vector<int> immediate;
  std::vector<int> listed;
  for (bool lists : {false, true}) {
    if (lists) {
      ASSERT_TRUE(buildDrawLists(model, glOf(model)));
    }
    std::vector<int>& picked = lists ? listed : immediate;
    for (int y = 2; y < height; y += 9) {
      for (int x = 100; x < 220; x += 5) picked.push_back(pickBone(session().models, session().sceneGl, model, x, y));
    }
  }
  EXPECT_EQ(listed, immediate);
  EXPECT_GT(std::set<int>(immediate.begin(), immediate.end()).size(), 10u) << "many bones are hit";
  for (GLuint texture : glOf(model).textures) glDeleteTextures(1, &texture);
}

TEST_F(DrawListsTest, ListsAreMadeAndDeletedWithTheModel) {
  FixtureBone root;
  root.vertices = {vertexAt(0, 0, 0), vertexAt(10, 0, 0), vertexAt(0, 10, 0)};
  root.primitives = {coloredPrimitive('0', {0, 1, 2}, {red, red, red})};
  FixtureBone empty;
  empty.parent = 0;
  Model& model = makeSceneModel({root, empty});
  ASSERT_TRUE(buildDrawLists(model, glOf(model)));
  std::vector<GLuint> lists;
  for (const Bone& bone : model.bones) {
    ASSERT_NE(boneListsOf(model, glOf(model), bone), 0u);
    for (int content = 0; content < boneContentCount; ++content)
      lists.push_back(boneListsOf(model, glOf(model), bone) + content);
  }
  for (GLuint list : lists) EXPECT_TRUE(glIsList(list)) << list;
  // Building again replaces the lists instead of adding to them.
  ASSERT_TRUE(buildDrawLists(model, glOf(model)));
  std::set<GLuint> rebuilt;
  for (const Bone& bone : model.bones) {
    for (int content = 0; content < boneContentCount; ++content)
      rebuilt.insert(boneListsOf(model, glOf(model), bone) + content);
  }
  for (GLuint list : rebuilt) EXPECT_TRUE(glIsList(list)) << list;
  for (GLuint list : lists) EXPECT_EQ(glIsList(list) == GL_TRUE, rebuilt.contains(list)) << list;
  lists.clear();
  for (const Bone& bone : model.bones) lists.push_back(boneListsOf(model, glOf(model), bone));
  releaseDrawLists(glOf(model));
  for (GLuint list : lists) EXPECT_FALSE(glIsList(list)) << list;
  for (const Bone& bone : model.bones) EXPECT_EQ(boneListsOf(model, glOf(model), bone), 0u);
  // Released, the model is drawn per primitive again.
  usePixelOrtho(width, height);
  drawModelSolid(model, glOf(model));
  EXPECT_TRUE(colorNear(pixelAt(2, 2), red, 0));
}

}  // namespace
