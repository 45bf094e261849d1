// Tests of the shadow and model passes under the frame's perspective and camera.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "render/RenderFixture.h"
#include "render/ScenePasses.h"

namespace {

constexpr Rgb red{255, 0, 0};
constexpr double halfPi = 1.5707963267948966;

// The point where the line through p along light meets the plane y = 0.
Vector3 shadowOf(const Vector3& p, const Vector3& light = shadowLightDirection) { return p - light * (p.y / light.y); }

struct ProjectionCase {
  Vector3 normal;
  double offset;
  Vector3 light;
  Vector3 point;
};

class ScenePassesTest : public RenderTest {};

TEST_F(ScenePassesTest, ShadowProjectionMapsEveryPointAlongTheLightOntoThePlane) {
  const ProjectionCase cases[] = {
      {{0.0, 1.0, 0.0}, 0.0, {1.0, -1.0, 2.0}, {10.0, -50.0, 30.0}},
      {{0.0, 1.0, 0.0}, 0.0, {1.0, -1.0, 2.0}, {-7.0, 80.0, 0.5}},
      {{0.0, 0.0, 1.0}, -5.0, {0.0, 1.0, -1.0}, {3.0, 4.0, 20.0}},
      {{0.6, 0.8, 0.0}, 2.0, {-1.0, -2.0, 0.5}, {9.0, -3.0, 1.0}},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "point " << c.point.x << ", " << c.point.y << ", " << c.point.z);
    // The matrix as the GL matrix stack holds it (in single precision).
    GLdouble m[16];
    glLoadIdentity();
    applyShadowProjection(c.normal, c.offset, c.light);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const Vector3& p = c.point;
    const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const double z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    const double s = c.normal.dot(c.light);
    EXPECT_NEAR(w, -s, 1e-6) << "the homogeneous coordinate is -n.L";
    const Vector3 expected = p - c.light * ((c.normal.dot(p) + c.offset) / s);
    EXPECT_NEAR(x / w, expected.x, 1e-4);
    EXPECT_NEAR(y / w, expected.y, 1e-4);
    EXPECT_NEAR(z / w, expected.z, 1e-4);
    EXPECT_NEAR(c.normal.dot(Vector3(x, y, z) * (1.0 / w)) + c.offset, 0.0, 1e-4) << "lies on the plane";
  }
}

TEST(SoftShadowConstants, KeepFactorsRiseFromAlmostOneTo098) {
  EXPECT_EQ(softShadowAlpha(0), 1.0f) << "the first pass changes nothing";
  EXPECT_EQ(softShadowAlpha(127), 0.98015625f);
  for (int k = 0; k < softShadowPassCount; ++k) EXPECT_NEAR(1.0 - softShadowAlpha(k), k / 6400.0, 1e-7) << k;
}

TEST(SoftShadowConstants, LightDirectionsSpiralAroundTheLight) {
  const Vector3 light = shadowLightDirection.normalized();
  const Vector3& first = softShadowLightDirection(0);
  EXPECT_NEAR(first.x, light.x, 1e-15);
  EXPECT_NEAR(first.y, light.y, 1e-15);
  EXPECT_NEAR(first.z, light.z, 1e-15);
  // The direction of the tilt away from the light, in the plane perpendicular to it.
  const auto tiltDirection = [&](int k) {
    const Vector3& d = softShadowLightDirection(k);
    return (d - light * d.dot(light)).normalized();
  };
  for (int k = 1; k < softShadowPassCount; ++k) {
    const Vector3& d = softShadowLightDirection(k);
    EXPECT_NEAR(d.length(), 1.0, 1e-12) << k;
    EXPECT_NEAR(std::acos(std::clamp(d.dot(light), -1.0, 1.0)), k * 0.0005, 1e-9) << k;
  }
  // The tilt axis starts at A = (1, 2, 1) x L = (5, -1, -3), so after whole turns of the axis
  // the light leans towards A x L = (-5, -13, -4).
  const Vector3 firstLean = Vector3(-5.0, -13.0, -4.0).normalized();
  EXPECT_NEAR(tiltDirection(32).dot(firstLean), 1.0, 1e-9);
  EXPECT_NEAR(tiltDirection(96).dot(firstLean), 1.0, 1e-9);
  // The tilt axis turns pi/16 per pass: once around every 32 passes, half around in 16.
  EXPECT_NEAR(tiltDirection(8).dot(tiltDirection(40)), 1.0, 1e-9);
  EXPECT_NEAR(tiltDirection(8).dot(tiltDirection(24)), -1.0, 1e-9);
  EXPECT_NEAR(tiltDirection(8).dot(tiltDirection(16)), 0.0, 1e-9);
  EXPECT_NEAR(tiltDirection(1).dot(tiltDirection(2)), std::cos(0.19634954084936207), 1e-9);
}

// A red square plate 120 units wide, level at y = -100 above the shadow plane, seen from
// 30 degrees above so that the plane shows.
void makeFloatingPlate() {
  FixtureBone plate;
  plate.vertices = {vertexAt(-60, -100, -60), vertexAt(60, -100, -60), vertexAt(-60, -100, 60), vertexAt(60, -100, 60)};
  plate.primitives = {coloredPrimitive('8', {0, 1, 2, 3}, {red, red, red, red})};
  makeSceneModel({plate});
  session().interaction.cameraPitch = 30.0;
  useFrameCamera();
}

TEST_F(ScenePassesTest, HardShadowIsBlackWhereTheProjectionFalls) {
  makeFloatingPlate();
  drawShadowPass(session().models, session().sceneGl, session().interaction);
  EXPECT_TRUE(colorNear(pixelAtPoint(shadowOf({0.0, -100.0, 0.0})), {0, 0, 0}, 0));
  EXPECT_TRUE(colorNear(pixelAtPoint(shadowOf({50.0, -100.0, -50.0})), {0, 0, 0}, 0)) << "no gradient";
  EXPECT_TRUE(colorNear(pixelAtPoint(shadowOf({200.0, -100.0, 0.0})), backgroundGrey, 0));
  EXPECT_TRUE(colorNear(pixelAtPoint({0.0, -100.0, 0.0}), backgroundGrey, 0)) << "the plate itself is not drawn";
}

TEST_F(ScenePassesTest, SoftShadowDarkensTowardsAThirdOfTheGreyAndLeavesTheDepthCleared) {
  makeFloatingPlate();
  session().interaction.softShadows = true;
  drawShadowPass(session().models, session().sceneGl, session().interaction);

  // Under all 128 shadows 0.5 goes to 0.25 + 0.25 * 0.27845, about 0.32 (82 of 255); the
  // 8-bit framebuffer rounds every pass, so allow a few levels.
  const Vector3 centre = shadowOf({0.0, -100.0, 0.0});
  const Rgb umbra = pixelAtPoint(centre);
  EXPECT_TRUE(colorNear(umbra, {82, 82, 82}, 6));
  EXPECT_TRUE(colorNear(pixelAtPoint(shadowOf({200.0, -100.0, 0.0})), backgroundGrey, 0)) << "no shadow, no change";
  // At the plate's edge only some of the jittered shadows fall: a lighter grey.
  const Rgb penumbra = pixelAtPoint(shadowOf({60.0, -100.0, 0.0}));
  EXPECT_GT(penumbra.r, umbra.r + 5);
  EXPECT_LT(penumbra.r, backgroundGrey.r);

  const Vector3 window = windowPosition(centre);
  EXPECT_EQ(depthAt(static_cast<int>(window.x), static_cast<int>(window.y)), 1.0f);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint depthFunction = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  EXPECT_EQ(depthFunction, GL_LESS);
  GLboolean colorWrites[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, colorWrites);
  EXPECT_TRUE(colorWrites[0] && colorWrites[1] && colorWrites[2] && colorWrites[3]);
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
}

TEST_F(ScenePassesTest, SoftShadowWithNoModelsChangesNothing) {
  makeFloatingPlate();
  session().models.clear();
  session().interaction.currentModel = nullptr;
  session().interaction.softShadows = true;
  drawShadowPass(session().models, session().sceneGl, session().interaction);
  EXPECT_TRUE(colorNear(pixelAt(320, 240), backgroundGrey, 0));
  EXPECT_TRUE(colorNear(pixelAt(10, 10), backgroundGrey, 0));
}

// The eye-space distance of a scene point at depth z under the start camera.
double eyeDistance(double z) { return 10.0 + (z + 500.0) / 128.0; }

// What linear fog from 6 to 14 towards (0.2, 0.5, 1.0) makes of white at that distance.
Rgb foggedWhite(double distance) {
  const double f = std::clamp((14.0 - distance) / 8.0, 0.0, 1.0);
  const auto mix = [f](double fog) { return static_cast<int>(std::lround(255.0 * (f + (1.0 - f) * fog))); };
  return {mix(0.2), mix(0.5), mix(1.0)};
}

TEST_F(ScenePassesTest, WireframeFadesWithDepthWhileBoneLinesStayYellow) {
  for (double z : {-500.0, -244.0, 0.0}) {
    SCOPED_TRACE(z);
    resetGlState();
    // A triangle facing the camera at depth z; its root turned so that the bone line runs
    // along scene +x.
    FixtureBone root;
    root.orientation = Quaternion::axisAngle(Vector3(0.0, 1.0, 0.0), halfPi);
    root.length = 100.0;
    // Under that turn the local point (a, b, c) lands at (c, b, -a).
    const int zi = static_cast<int>(z);
    root.vertices = {vertexAt(-zi, -50, -50), vertexAt(-zi, -50, 50), vertexAt(-zi, 50, -50)};
    root.primitives = {coloredPrimitive('0', {0, 1, 2}, {red, red, red})};
    Model& model = makeSceneModel({root});
    model.position = Vector3(0.0, 80.0, 0.0);  // moves the bone line off the triangle
    useFrameCamera();
    drawWireframePass(session().models, session().sceneGl);

    const Vector3 edge = windowPosition({0.0, 30.0, z});  // middle of the triangle's lower edge on screen
    EXPECT_TRUE(colorNear(strongestAround(static_cast<int>(edge.x), static_cast<int>(edge.y), 1),
                          foggedWhite(eyeDistance(z)), 4));
    const Vector3 inside = windowPosition({-30.0, 60.0, z});
    EXPECT_TRUE(colorNear(pixelAt(static_cast<int>(inside.x), static_cast<int>(inside.y)), backgroundGrey, 0))
        << "outlines only";
    // The root's bone line from (0, 80, 0) to (100, 80, 0) in the model's turned frame: along
    // scene +x at height 80, at depth z... of the root's joint, which is z = 0 here.
    const Vector3 line = windowPosition({50.0, 80.0, 0.0});
    EXPECT_TRUE(colorNear(strongestAround(static_cast<int>(line.x), static_cast<int>(line.y), 1), {255, 255, 0}, 1));

    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLint polygonModes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    EXPECT_EQ(polygonModes[0], GL_FILL);
  }
}

// A red square facing the camera at z = 0, from -100 to 100 in x and y.
void makeFacingSquare() {
  FixtureBone square;
  square.vertices = {vertexAt(-100, -100, 0), vertexAt(100, -100, 0), vertexAt(-100, 100, 0), vertexAt(100, 100, 0)};
  square.primitives = {coloredPrimitive('8', {0, 1, 2, 3}, {red, red, red, red})};
  makeSceneModel({square});
  useFrameCamera();
}

struct ClipCase {
  const char* name;
  double angleX;
  double angleZ;
  Vector3 position;
  std::vector<Vector3> solidPoints;
  std::vector<Vector3> wireframePoints;
};

TEST_F(ScenePassesTest, ClipPlaneShowsWireframeOnTheNormalsSideAndSolidOnTheOther) {
  const ClipCase cases[] = {
      {"start pose: the plane y = 0",
       0.0,
       0.0,
       {0.0, 0.0, -400.0},
       {{60, -30, 0}, {-60, -30, 0}},
       {{60, 30, 0}, {-60, 30, 0}}},
      {"moved to y = 30", 0.0, 0.0, {0.0, 30.0, -400.0}, {{60, -30, 0}, {60, 20, 0}}, {{60, 40, 0}}},
      {"turned about z: normal +x",
       0.0,
       halfPi,
       {0.0, 0.0, -400.0},
       {{-30, 60, 0}, {-30, -60, 0}},
       {{30, 60, 0}, {30, -60, 0}}},
      {"turned about x: normal +z", halfPi, 0.0, {0.0, 0.0, -400.0}, {}, {{60, 30, 0}, {-60, -30, 0}}},
  };
  for (const ClipCase& c : cases) {
    for (bool wireframeToggle : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (wireframeToggle ? ", wireframe toggle on" : ""));
      resetGlState();
      makeFacingSquare();
      session().interaction.clipPlaneMode = true;
      session().interaction.wireframe = wireframeToggle;
      session().interaction.clipPlaneAngleX = c.angleX;
      session().interaction.clipPlaneAngleZ = c.angleZ;
      session().interaction.clipPlanePosition = c.position;
      drawModelPass(session().models, session().sceneGl, session().interaction);
      for (const Vector3& p : c.solidPoints) EXPECT_TRUE(colorNear(pixelAtPoint(p), red, 1)) << p.x << ", " << p.y;
      for (const Vector3& p : c.wireframePoints) {
        EXPECT_TRUE(colorNear(pixelAtPoint(p), backgroundGrey, 0)) << p.x << ", " << p.y;
      }
      EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    }
  }
}

TEST_F(ScenePassesTest, ClipPlaneWireframeHalfIsOutlinedAndItsAxesShowTheNormal) {
  for (bool supersampling : {false, true}) {
    SCOPED_TRACE(supersampling ? "supersampling" : "normal frame");
    resetGlState();
    makeFacingSquare();
    session().interaction.clipPlaneMode = true;
    session().interaction.supersampling = supersampling;
    drawModelPass(session().models, session().sceneGl, session().interaction);
    const Vector3 edge = windowPosition({100.0, 50.0, 0.0});
    const Rgb outline = strongestAround(static_cast<int>(edge.x), static_cast<int>(edge.y), 1);
    EXPECT_TRUE(colorNear(outline, foggedWhite(eyeDistance(0.0)), 4)) << "fogged outline of the wireframe half";
    // The plane's axes at (0, 0, -400), in front of the square: green along the normal +y,
    // over the wireframe half.
    const Vector3 normalAxis = windowPosition({0.0, 30.0, -400.0});
    const Rgb green = strongestAround(static_cast<int>(normalAxis.x), static_cast<int>(normalAxis.y), 1);
    if (supersampling) {
      EXPECT_TRUE(colorNear(green, backgroundGrey, 0)) << "no axes in a supersampled frame";
    } else {
      EXPECT_TRUE(colorNear(green, {0, 255, 0}, 1));
    }
  }
}

TEST_F(ScenePassesTest, ModelPassIsSolidOrWireframeByTheToggle) {
  for (bool wireframe : {false, true}) {
    SCOPED_TRACE(wireframe ? "wireframe" : "solid");
    resetGlState();
    makeFacingSquare();
    session().interaction.wireframe = wireframe;
    drawModelPass(session().models, session().sceneGl, session().interaction);
    EXPECT_TRUE(colorNear(pixelAtPoint({20.0, 20.0, 0.0}), wireframe ? backgroundGrey : red, 1));
  }
}

TEST_F(ScenePassesTest, PassesLeaveTheModelviewMatrixAsFound) {
  makeFloatingPlate();
  GLdouble before[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, before);
  for (bool soft : {false, true}) {
    session().interaction.softShadows = soft;
    drawShadowPass(session().models, session().sceneGl, session().interaction);
  }
  session().interaction.clipPlaneMode = true;
  drawModelPass(session().models, session().sceneGl, session().interaction);
  session().interaction.clipPlaneMode = false;
  drawModelPass(session().models, session().sceneGl, session().interaction);
  GLdouble after[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
