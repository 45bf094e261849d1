// Tests of the scissored soft shadow: the rectangle each pass may touch, and the image, which
// is the one the unscissored passes make.

#include "render/ShadowScissor.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "render/ModelDrawing.h"
#include "render/RenderFixture.h"
#include "render/ScenePasses.h"
#include "support/OffscreenGl.h"
#include "archive/ArchiveWriter.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr int viewport[4] = {10, 20, 300, 200};

// Clip coordinates equal to window pixels of the viewport above for points with w = 1:
// x from 10 to 310 and y from 20 to 220 map to -1 .. 1.
Matrix4 pixelClip(double w = 1.0) {
  Matrix4 m = identityMatrix;
  m.m[0] = 2.0 / 300.0;
  m.m[5] = 2.0 / 200.0;
  m.m[12] = -1.0 - 10.0 * 2.0 / 300.0;
  m.m[13] = -1.0 - 20.0 * 2.0 / 200.0;
  m.m[15] = w;
  return m;
}

TEST(CoveredRect, BoundsThePointsWithAPixelToSpareWithinTheViewport) {
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    Matrix4 clip;
    WindowRect expected;
  };
  const Case cases[] = {
      {"inside", {{50.2, 60.0, 0.0}, {80.0, 70.7, 0.5}}, pixelClip(), {49, 59, 32, 13}},
      {"clamped to the viewport", {{-500.0, 100.0, 0.0}, {100.0, 9000.0, 0.0}}, pixelClip(), {10, 99, 92, 121}},
      {"all outside", {{-500.0, -500.0, 0.0}, {-400.0, -300.0, 0.0}}, pixelClip(), {10, 20, 0, 0}},
      {"behind the eye", {{50.0, 60.0, 0.0}}, pixelClip(-1.0), {10, 20, 300, 200}},
      {"no points", {}, pixelClip(), {10, 20, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(coveredRect(c.points, c.clip, viewport), c.expected);
  }
}

TEST(CoveredRect, APointAtInfinityGivesTheWholeViewport) {
  EXPECT_EQ(coveredRect({{1e308 * 10.0, 0.0, 0.0}}, pixelClip(), viewport), (WindowRect{10, 20, 300, 200}));
}

class ShadowScissorTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::string error;
    ASSERT_TRUE(buildSceneModel(session().models, writeArchive(sampleCharacter()), error)) << error;
    session().interaction.currentModel = &session().models.front();
  }
};

// The soft shadow as 128 unscissored passes, each over the whole window.
void drawUnscissoredSoftShadow() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
  for (int k = 0; k < softShadowPassCount; ++k) {
    glColor4f(0.25f, 0.25f, 0.25f, softShadowAlpha(k));
    glPushMatrix();
    applyShadowProjection(shadowPlaneNormal, 0.0, softShadowLightDirection(k));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    for (const Model& model : session().models) drawModelGeometry(model, glOf(model));
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    drawDarkeningQuad();
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
}

// The soft shadow of the scene under the frame's camera gives the image of the unscissored
// passes and leaves the depth buffer cleared.
void expectTheUnscissoredImage() {
  useFrameCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  drawUnscissoredSoftShadow();
  const std::vector<uint8_t> expected = readPixels(640, 480);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  drawShadowPass(session().models, session().sceneGl, session().interaction);
  EXPECT_TRUE(readPixels(640, 480) == expected);
  EXPECT_NE(expected, std::vector<uint8_t>(expected.size(), 128)) << "a shadow shows";
  EXPECT_EQ(depthAt(320, 100), 1.0f);
}

// From above, from the side, from below the plane, from inside the character (points behind
// the eye), with the character partly out of the window, and posed.
TEST_F(ShadowScissorTest, SoftShadowIsTheImageOfTheUnscissoredPasses) {
  struct Camera {
    const char* name;
    double pitch;
    double yaw;
    double distance;
    Vector3 position;
  };
  const Camera cameras[] = {
      {"pitched 20 degrees", 20.0, 30.0, 500.0, {}},
      {"from above", 85.0, 0.0, 500.0, {}},
      {"from below the plane", -25.0, 140.0, 500.0, {}},
      {"inside the character", 10.0, 0.0, -200.0, {0.0, -150.0, 0.0}},
      {"partly out of the window", 30.0, -60.0, 300.0, {420.0, 0.0, 0.0}},
  };
  for (const Camera& camera : cameras) {
    SCOPED_TRACE(camera.name);
    session().interaction.cameraPitch = camera.pitch;
    session().interaction.cameraYaw = camera.yaw;
    session().interaction.cameraDistance = camera.distance;
    session().models.front().position = camera.position;
    session().models.front().bone(7).orientation = Quaternion::axisAngle(Vector3(0.0, 0.0, 1.0), 1.3);
    session().interaction.softShadows = true;

    expectTheUnscissoredImage();
  }
}

// A level plate's shadow reaches the projections of its bounding box's corners, so there the
// rectangles are tight and a rectangle a pixel too small would cut the shadow.
TEST_F(ShadowScissorTest, LevelPlatesShadowFillsItsRectangles) {
  FixtureBone plate;
  plate.vertices = {vertexAt(-60, -100, -60), vertexAt(60, -100, -60), vertexAt(-60, -100, 60), vertexAt(60, -100, 60)};
  plate.primitives = {
      coloredPrimitive('8', {0, 1, 2, 3}, {backgroundGrey, backgroundGrey, backgroundGrey, backgroundGrey})};
  makeSceneModel({plate});
  session().interaction.softShadows = true;
  for (double pitch : {30.0, 70.0}) {
    SCOPED_TRACE(pitch);
    session().interaction.cameraPitch = pitch;
    expectTheUnscissoredImage();
  }
}

// A patch of depth 0.5 in the top right corner, far from the shadow: an unscissored pass would
// darken it and clear its depth; the scissored passes leave colour and depth as they were, and
// the scissor state as they found it.
TEST_F(ShadowScissorTest, PixelsBeyondTheShadowsReachAreNotTouched) {
  session().interaction.cameraPitch = 20.0;
  useFrameCamera();
  glEnable(GL_SCISSOR_TEST);
  glScissor(620, 460, 20, 20);
  glClearDepth(0.5);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  glDisable(GL_SCISSOR_TEST);
  glScissor(1, 2, 3, 4);
  session().interaction.softShadows = true;
  drawShadowPass(session().models, session().sceneGl, session().interaction);
  EXPECT_TRUE(colorNear(pixelAt(630, 470), backgroundGrey, 0));
  EXPECT_NEAR(depthAt(630, 470), 0.5f, 1e-4f);
  EXPECT_EQ(depthAt(610, 450), 1.0f);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 1);
  EXPECT_EQ(box[3], 4);
}

}  // namespace
