// Tests of the whole frame: camera, selection marker, orientation marker and status lines.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "archive/ArchiveWriter.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "platform/GuiFont.h"
#include "posing/TwoBoneIk.h"
#include "posing/ViewProjection.h"
#include "render/Camera.h"
#include "render/SceneView.h"
#include "render/DrawLists.h"
#include "render/RenderFixture.h"
#include "support/OffscreenGl.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 255, 0};
constexpr Rgb blue{0, 0, 255};

bool isDisc(const Rgb& pixel) { return pixel.r > 150 && pixel.g > 150 && pixel.b < 100; }

// A chain of three bones along the model's -y (up on the screen), 100 units each, named
// "root", "middle" and "end"; a red square of 40 units at the root's joint, far from the
// chain's other joints. The end bone is selected and the chain set up for the two-bone mode.
Model& makeChainModel() {
  const Quaternion zUp = Quaternion::axisAngle(Vector3(1.0, 0.0, 0.0), 1.5707963267948966);  // +z to -y
  FixtureBone root;
  root.orientation = zUp;
  root.length = 100.0;
  // The turn takes the local point (x, 0, z) to (x, -z, 0), facing the camera.
  root.vertices = {vertexAt(-20, 0, -20), vertexAt(20, 0, -20), vertexAt(-20, 0, 20), vertexAt(20, 0, 20)};
  root.primitives = {coloredPrimitive('8', {0, 1, 2, 3}, {red, red, red, red})};
  FixtureBone middle;
  middle.parent = 0;
  middle.length = 100.0;
  FixtureBone end;
  end.parent = 1;
  end.length = 100.0;
  Model& model = makeSceneModel({root, middle, end}, "Chain");
  model.bones[0].name = "root";
  model.bones[1].name = "middle";
  model.bones[2].name = "end";
  session().interaction.selectedBone = &model.bones[2];
  session().interaction.selectedBoneIndex = 2;
  session().ikChain.rootBone = &model.bones[0];
  session().ikChain.middleBone = &model.bones[1];
  session().ikChain.endBone = &model.bones[2];
  session().ikChain.axis = Vector3(1.0, 0.0, 0.0);
  return model;
}

// The frame's perspective, as the viewport's resize sets it.
void setFrameProjection(int width = 640, int height = 480) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(width) / height, 0.5, 200.0);
  glMatrixMode(GL_MODELVIEW);
}

class FrameTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    setFrameProjection();
  }

  // The window position of a point of the current model's frame under the frame's camera.
  Vector3 onScreen(const Vector3& point) {
    glPushMatrix();
    loadViewMatrix(interactionCamera(session().interaction));
    const Vector3 window = windowPosition(point + session().interaction.currentModel->position);
    glPopMatrix();
    return window;
  }
};

TEST_F(FrameTest, CameraPutsTheSceneOriginThirteenPointNineUnitsAhead) {
  loadViewMatrix(interactionCamera(session().interaction));
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_NEAR(m[12], 0.0, 1e-6);
  EXPECT_NEAR(m[13], 0.0, 1e-6);
  EXPECT_NEAR(m[14], -13.90625, 1e-5);
  // Model +y points down the screen, +z away from the viewer.
  EXPECT_NEAR(m[5], -0.0078125, 1e-9);
  EXPECT_NEAR(m[10], -0.0078125, 1e-9);
  session().interaction.cameraDistance = 628.0;
  loadViewMatrix(interactionCamera(session().interaction));
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_NEAR(m[14], -14.90625, 1e-5) << "a larger distance moves the scene away";
}

TEST_F(FrameTest, FrameDrawsTheModelAndTheSelectedBonesDiscAtItsJoint) {
  Model& model = makeChainModel();
  model.position = Vector3(-50.0, 0.0, 0.0);
  session().interaction.dragMode = Heading;
  session().interaction.selectedBone = &model.bones[1];
  renderFrame(session());
  const Vector3 square = onScreen({10.0, 10.0, 0.0});
  EXPECT_TRUE(colorNear(pixelAt(static_cast<int>(square.x), static_cast<int>(square.y)), red, 1));
  // The middle bone's joint is at (0, -100, 0); its heading disc, in the bone's xz plane,
  // faces the camera with its gap along +x.
  // Sampled off the axes' lines.
  const Vector3 disc = onScreen({20.0, -120.0, 0.0});
  EXPECT_TRUE(isDisc(pixelAt(static_cast<int>(disc.x), static_cast<int>(disc.y))));
  const Vector3 elsewhere = onScreen({20.0, -220.0, 0.0});
  EXPECT_FALSE(isDisc(pixelAt(static_cast<int>(elsewhere.x), static_cast<int>(elsewhere.y))));
}

TEST_F(FrameTest, TwoBoneModeMarksTheChainsJointsInsteadOfTheSelectedBone) {
  makeChainModel();
  session().interaction.dragMode = TwoBoneIK;
  renderFrame(session());
  // With the hinge axis +x the chain's discs lie in the model's yz plane, edge-on to the
  // start camera: nothing yellow shows, and the end bone, selected, has no disc of its own.
  const Vector3 endJoint = onScreen({0.0, -230.0, 0.0});
  EXPECT_FALSE(isDisc(pixelAt(static_cast<int>(endJoint.x), static_cast<int>(endJoint.y))));
  // Under a camera from the side (yaw 90) they show at the middle and root joints, their gaps
  // along the chain; sampled off the axes' lines.
  session().interaction.cameraYaw = 90.0;
  renderFrame(session());
  for (double jointY : {0.0, -100.0}) {
    const Vector3 disc = onScreen({0.0, jointY + 20.0, 20.0});
    EXPECT_TRUE(isDisc(pixelAt(static_cast<int>(disc.x), static_cast<int>(disc.y)))) << jointY;
  }
  const Vector3 end = onScreen({0.0, -180.0, 20.0});
  EXPECT_FALSE(isDisc(pixelAt(static_cast<int>(end.x), static_cast<int>(end.y))));
}

struct MarkerLineCase {
  double yaw;
  double pitch;
  int x;
  int y;
  Rgb color;
};

TEST_F(FrameTest, OrientationMarkerShowsTheModelAxesAsTheCameraSeesThem) {
  const MarkerLineCase cases[] = {
      // Start camera: red from (64, 64) to (112, 64), green from (64, 64) down to (64, 16).
      {0, 0, 88, 64, red},
      {0, 0, 108, 64, red},
      {0, 0, 64, 40, green},
      {0, 0, 64, 20, green},
      {0, 0, 120, 64, backgroundGrey},
      {0, 0, 64, 88, backgroundGrey},
      {0, 0, 64, 8, backgroundGrey},
      // From the side the blue z axis points left and red has no length.
      {90, 0, 40, 64, blue},
      {90, 0, 88, 64, backgroundGrey},
      // From above the blue axis points up and green has no length.
      {0, 90, 64, 88, blue},
      {0, 90, 64, 40, backgroundGrey},
  };
  makeChainModel();
  for (const MarkerLineCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << ", pitch " << c.pitch << " at " << c.x << ", " << c.y);
    session().interaction.cameraYaw = c.yaw;
    session().interaction.cameraPitch = c.pitch;
    renderFrame(session());
    // A line on a pixel boundary may light the pixel on either side.
    EXPECT_TRUE(colorNear(strongestAround(c.x, c.y, 1), c.color, 1));
  }
}

struct StatusCase {
  const char* name;
  bool moveModelMode;
  bool clipPlaneMode;
  DragMode dragMode;
  const char* statusMessage;
  std::vector<StatusLine> expected;
};

void expectLines(const std::vector<StatusLine>& actual, const std::vector<StatusLine>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].y, expected[i].y) << i;
    EXPECT_EQ(actual[i].text, expected[i].text) << i;
  }
}

TEST_F(FrameTest, StatusLinesFollowTheTogglesAndTheMode) {
  const StatusCase cases[] = {
      {"start state",
       false,
       false,
       Heading,
       "",
       {{208, "Current model: Chain"}, {192, "Current bone: end"}, {176, "Current mode: heading"}}},
      {"pitch mode",
       false,
       false,
       Pitch,
       "",
       {{208, "Current model: Chain"}, {192, "Current bone: end"}, {176, "Current mode: pitch"}}},
      {"moving the model",
       true,
       false,
       Heading,
       "",
       {{208, "Current model: Chain"}, {192, "Current position: 1.50, -2.25, 3.00"}}},
      {"clip plane",
       false,
       true,
       Roll,
       "",
       {{208, "Current model: Chain"}, {192, "Current clip plane position: 0.00, 0.00, -400.00"}}},
      {"both toggles: the position wins",
       true,
       true,
       Heading,
       "",
       {{208, "Current model: Chain"}, {192, "Current position: 1.50, -2.25, 3.00"}}},
      {"two-bone IK",
       false,
       false,
       TwoBoneIK,
       "angle: 0.5\n",
       {{208, "Current model: Chain"},
        {192, "Current bone: end"},
        {176, "Current mode: two-bone IK"},
        {160, "IK distance: 12.50"},
        {144, "angle: 0.5\n"}}},
      {"two-bone IK with the clip plane",
       false,
       true,
       TwoBoneIK,
       "angle: 0.5\n",
       {{208, "Current model: Chain"},
        {192, "Current clip plane position: 0.00, 0.00, -400.00"},
        {160, "IK distance: 12.50"},
        {144, "angle: 0.5\n"}}},
      {"message kept after leaving the mode",
       false,
       false,
       Heading,
       "angle: 0.25\n",
       {{208, "Current model: Chain"},
        {192, "Current bone: end"},
        {176, "Current mode: heading"},
        {144, "angle: 0.25\n"}}},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model& model = makeChainModel();
    model.position = Vector3(1.5, -2.25, 3.0);
    session().interaction.moveModelMode = c.moveModelMode;
    session().interaction.clipPlaneMode = c.clipPlaneMode;
    session().interaction.dragMode = c.dragMode;
    session().interaction.ikDistance = 12.5;
    std::strcpy(session().interaction.statusMessage, c.statusMessage);
    renderFrame(session());
    expectLines(lastStatusLines(), c.expected);
    session().interaction = InteractionState{};
  }
}

TEST_F(FrameTest, OneMoreStatusLineNamesThePosingSwitchesThatAreOn) {
  struct SwitchCase {
    bool orbit;
    bool pinned;
    bool limits;
    const char* expected;  // the line at y 128, or null for none
  };
  const SwitchCase cases[] = {
      {false, false, false, nullptr},
      {true, false, false, "Switched on: orbit the character"},
      {false, true, false, "Switched on: pinned feet"},
      {false, false, true, "Switched on: joint limits"},
      {true, true, true, "Switched on: orbit the character, pinned feet, joint limits"},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.expected != nullptr ? c.expected : "none");
    makeChainModel();
    session().interaction.orbitCharacter = c.orbit;
    session().interaction.feetPinned = c.pinned;
    session().interaction.jointLimits = c.limits;
    // Move-model mode is named by its own line, as it always was, not by this one.
    session().interaction.moveModelMode = true;
    std::strcpy(session().interaction.statusMessage, "angle: 1\n");
    renderFrame(session());
    std::vector<StatusLine> expected = {{208, "Current model: Chain"},
                                        {192, "Current position: 0.00, 0.00, 0.00"},
                                        {144, "angle: 1\n"}};
    if (c.expected != nullptr) expected.push_back({128, c.expected});
    expectLines(lastStatusLines(), expected);
    session().interaction = InteractionState{};
  }
}

// Draws text at (16, y) under the overlay's projection as the glyphs were drawn one by one:
// one glBitmap per character that has a glyph, in black, from one raster position.
void drawTextPerGlyph(const BitmapFont& font, int y, const std::string& text) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, session().viewportWidth, 0.0, session().viewportHeight, 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(0.0f, 0.0f, 0.0f);
  glRasterPos2i(16, y);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (char c : text) {
    const int index = static_cast<unsigned char>(c) - font.firstCharacter;
    if (index < 0 || index >= static_cast<int>(font.glyphs.size())) continue;
    const platform::GlyphBitmap& glyph = font.glyphs[static_cast<size_t>(index)];
    const bool hasPixels = glyph.width > 0 && glyph.height > 0;
    glBitmap(hasPixels ? glyph.width : 0, hasPixels ? glyph.height : 0, glyph.originX, glyph.originY, glyph.advance,
             0.0f, hasPixels ? glyph.rows.data() : nullptr);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

// Every kind of status line, the longest ones included, drawn as one bitmap a line sets the
// pixels the glyphs set one by one, over the scene and the orientation marker alike.
TEST_F(FrameTest, StatusLinesSetThePixelsTheirGlyphsSetOneByOne) {
  BitmapFont font{32, {}};
  std::string error;
  ASSERT_TRUE(platform::rasterizeGuiFont(32, 95, font.glyphs, error)) << error;
  std::string everyByte;
  for (int i = 0; i < 1023; ++i) everyByte.push_back(static_cast<char>(1 + i % 255));
  struct LinesCase {
    const char* name;
    bool moveModelMode;
    bool clipPlaneMode;
    DragMode dragMode;
    std::string modelName;
    std::string message;
  };
  const LinesCase cases[] = {
      {"start state", false, false, Heading, "Chain", ""},
      {"moving the model", true, false, Pitch, "Chain", ""},
      {"two-bone IK with the clip plane", false, true, TwoBoneIK, "Chain", "angle: 0.5\n"},
      {"longest lines", false, false, TwoBoneIK, std::string(1000, 'W'), everyByte},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model& model = makeChainModel();
    model.name = c.modelName;
    model.bones[2].name = std::string(c.modelName.size(), '@');
    model.position = Vector3(-12345.675, 0.5, 99999.995);
    session().interaction.moveModelMode = c.moveModelMode;
    session().interaction.clipPlaneMode = c.clipPlaneMode;
    session().interaction.dragMode = c.dragMode;
    session().interaction.ikDistance = -1234567.5;
    std::memcpy(session().interaction.statusMessage, c.message.c_str(), c.message.size() + 1);

    setStatusFont(font);
    renderFrame(session());
    const std::vector<uint8_t> composed = readPixels(640, 480);
    const std::vector<StatusLine> lines = lastStatusLines();
    setStatusFont({});
    renderFrame(session());
    const std::vector<uint8_t> textless = readPixels(640, 480);
    for (const StatusLine& line : lines) drawTextPerGlyph(font, line.y, line.text);
    const std::vector<uint8_t> perGlyph = readPixels(640, 480);

    EXPECT_NE(perGlyph, textless) << "the text shows";
    EXPECT_TRUE(composed == perGlyph) << "the text differs from the glyphs drawn one by one";
    session().interaction = InteractionState{};
  }
}

// The scene's start-up gives the status text its font: the top line shows dark pixels.
TEST_F(FrameTest, SceneStartUpGivesTheStatusTextItsFont) {
  session().archiveBytes = writeArchive(sampleCharacter());
  std::string error;
  ASSERT_TRUE(initScene(session(), 640, 480, error)) << error;
  resizeViewport(session(), 640, 480);
  renderFrame(session());
  int dark = 0;
  for (int x = 16; x < 200; ++x) {
    for (int y = 200; y < 222; ++y) dark += pixelAt(x, y).r < 64 ? 1 : 0;
  }
  EXPECT_GT(dark, 20);
  releaseDrawLists(glOf(session().models.front()));
  for (GLuint texture : glOf(session().models.front()).textures) glDeleteTextures(1, &texture);
  setStatusFont({});
  session().archiveBytes.clear();
}

TEST_F(FrameTest, LongNamesAreCutToTheLineBuffer) {
  Model& model = makeChainModel();
  model.name = std::string(1000, 'n');
  model.bones[2].name = std::string(600, 'b');
  renderFrame(session());
  const std::vector<StatusLine>& lines = lastStatusLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Current model: " + std::string(255 - 15, 'n'));
  EXPECT_EQ(lines[1].text, "Current bone: " + std::string(255 - 14, 'b'));
  EXPECT_EQ(lines[2].text, "Current mode: heading");
}

TEST_F(FrameTest, LinesAboveASmallViewportAreNotDrawn) {
  resetGlState(640, 150);
  setFrameProjection(640, 150);
  makeChainModel();
  std::strcpy(session().interaction.statusMessage, "angle: 1\n");
  renderFrame(session());
  expectLines(lastStatusLines(), {{144, "angle: 1\n"}});
}

TEST_F(FrameTest, WithoutAModelOnlyTheBackgroundIsDrawn) {
  session().interaction.currentModel = nullptr;
  session().interaction.selectedBone = nullptr;
  renderFrame(session());
  for (int y : {5, 64, 240, 470}) {
    for (int x : {5, 64, 88, 320, 630}) EXPECT_TRUE(colorNear(pixelAt(x, y), backgroundGrey, 0)) << x << ", " << y;
  }
  EXPECT_TRUE(lastStatusLines().empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameTest, WithoutASelectedBoneTheMarkerIsLeftOut) {
  makeChainModel();
  session().interaction.selectedBone = nullptr;
  renderFrame(session());
  expectLines(lastStatusLines(),
              {{208, "Current model: Chain"}, {192, "Current bone: "}, {176, "Current mode: heading"}});
}

TEST_F(FrameTest, FrameLeavesTheProjectionAndTheMatrixModeAsFound) {
  makeChainModel();
  GLdouble before[16];
  glGetDoublev(GL_PROJECTION_MATRIX, before);
  for (bool clipPlane : {false, true}) {
    session().interaction.clipPlaneMode = clipPlane;
    session().interaction.softShadows = clipPlane;
    renderFrame(session());
  }
  GLdouble after[16];
  glGetDoublev(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLint depth = 0;
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameTest, SupersampledFrameDrawsNoOverlay) {
  makeChainModel();
  renderFrame(session());
  ASSERT_FALSE(lastStatusLines().empty());
  session().interaction.supersampling = true;
  renderFrame(session());
  EXPECT_TRUE(lastStatusLines().empty());
  EXPECT_TRUE(colorNear(strongestAround(88, 64, 1), backgroundGrey, 0)) << "no orientation marker";
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

}  // namespace

// The camera computed on the processor (what a keypoint fit projects with) is the one the
// renderer loads, for turned and pitched views at any distance and field of view.
TEST_F(FrameTest, ProcessorCameraMatchesTheLoadedOne) {
  struct CameraCase {
    ViewCamera camera;
    ViewImage image;
  };
  for (const CameraCase& row :
       {CameraCase{{0.0, 0.0, 500.0}, {640, 480, 45.0}}, CameraCase{{35.0, -20.0, 128.0}, {512, 512, 30.0}},
        CameraCase{{-160.0, 75.0, -300.0}, {300, 700, 70.0}}}) {
    Camera camera;
    camera.yaw = row.camera.yaw;
    camera.pitch = row.camera.pitch;
    camera.distance = row.camera.distance;
    loadProjection(row.image.width, row.image.height, row.image.fieldOfView);
    loadViewMatrix(camera);
    const CameraMatrices loaded = currentCameraMatrices();
    const Matrix4 view = viewMatrix(row.camera);
    const Matrix4 projection = projectionMatrix(row.image);
    for (int i = 0; i < 16; ++i) {
      // The GL matrices hold single-precision numbers.
      EXPECT_NEAR(loaded.modelview.m[i], view.m[i], 1e-6) << i;
      EXPECT_NEAR(loaded.projection.m[i], projection.m[i], 1e-6 * std::max(1.0, std::fabs(projection.m[i]))) << i;
    }
  }
}
