// Pixel tests of the axes, the rotation disc and the selected bone's marker per drag mode, in
// a pixel-exact orthographic view looking down -z with the marked model at the centre.

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "state/InteractionState.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "render/BoneMarkers.h"
#include "render/ModelDrawing.h"
#include "render/RenderFixture.h"
#include "support/TestSession.h"

namespace {

constexpr int centreX = 320;
constexpr int centreY = 240;
constexpr double noGap = -1.0;  // the disc is seen edge-on

Quaternion turn(double x, double y, double z, double degrees) {
  return Quaternion::axisAngle(Vector3(x, y, z).normalized(), degrees * degreesToRadians);
}

// Half-transparent yellow over the grey background (either wedge shade).
bool isDisc(const Rgb& pixel) {
  return pixel.r > 150 && pixel.g > 150 && pixel.b < 100 && std::abs(pixel.r - pixel.g) < 4;
}

Rgb pixelAtPolar(int x, int y, double radius, double degrees) {
  const double angle = degrees * degreesToRadians;
  return pixelAt(x + static_cast<int>(std::lround(radius * std::cos(angle))),
                 y + static_cast<int>(std::lround(radius * std::sin(angle))));
}

class BoneMarkersTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    usePixelOrtho();
    glTranslated(centreX, centreY, 0.0);
  }
};

TEST_F(BoneMarkersTest, AxesAreSixtyUnitLinesInRedGreenAndBlue) {
  drawAxes();
  EXPECT_TRUE(colorNear(pixelAt(centreX + 30, centreY), {255, 0, 0}, 0));
  EXPECT_TRUE(colorNear(pixelAt(centreX + 59, centreY), {255, 0, 0}, 0));
  EXPECT_TRUE(colorNear(pixelAt(centreX + 62, centreY), backgroundGrey, 0));
  EXPECT_TRUE(colorNear(pixelAt(centreX, centreY + 30), {0, 255, 0}, 0));
  EXPECT_TRUE(colorNear(pixelAt(centreX, centreY + 62), backgroundGrey, 0));
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[2], 1.0f) << "blue is the last colour";
}

TEST_F(BoneMarkersTest, DiscHasAGapAboutPlusXAndAlternatingWedges) {
  drawRotationDisc();
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 45.0, 0.0), backgroundGrey, 0)) << "the gap";
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 45.0, 15.0), backgroundGrey, 0)) << "the gap";
  // Flat shading: each wedge takes its later rim point's shade, dark (0.8) from 22.5 to 45
  // degrees, bright at 315 to 337.5 degrees; both half-transparent over the grey.
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 40.0, 33.75), {166, 166, 64}, 2));
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 40.0, 56.25), {192, 192, 64}, 2));
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 40.0, 326.25), {192, 192, 64}, 2));
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 58.0, 190.0), {192, 192, 64}, 2)) << "radius 60";
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 62.0, 190.0), backgroundGrey, 0));

  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f);
  EXPECT_EQ(colour[1], 1.0f);
  EXPECT_EQ(colour[2], 0.0f);
  EXPECT_EQ(colour[3], 0.5f);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint source = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
  GLint shading = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shading);
  EXPECT_EQ(shading, GL_SMOOTH);
}

// The readable marker over an opaque square filling the disc: along each ray from the joint
// the square's pixels stay as they were but where the one-pixel rim crosses it in opaque
// yellow; the gap shows the square, its edges are yellow too.
TEST_F(BoneMarkersTest, RingOutlinesTheDiscAndLeavesWhatIsBehindItInSight) {
  const Rgb blue{0, 0, 255};
  const Rgb yellow{255, 255, 0};
  FixtureBone root;
  root.vertices = {vertexAt(-70, -70, -10), vertexAt(70, -70, -10), vertexAt(70, 70, -10), vertexAt(-70, 70, -10)};
  root.primitives = {coloredPrimitive('0', {0, 1, 2}, {blue, blue, blue}),
                     coloredPrimitive('0', {0, 2, 3}, {blue, blue, blue})};
  const Model& model = makeSceneModel({root});
  drawModelSolid(model, glOf(model));
  drawRotationRing();
  for (double degrees : {40.0, 100.0, 190.0, 300.0}) {
    SCOPED_TRACE(degrees);
    int rim = 0;
    for (double radius = 6.0; radius <= 68.0; radius += 0.5) {
      const Rgb pixel = pixelAtPolar(centreX, centreY, radius, degrees);
      const bool onRim = colorNear(pixel, yellow, 0);
      EXPECT_TRUE(onRim || colorNear(pixel, blue, 0)) << radius;
      if (onRim) {
        EXPECT_GT(radius, 56.0);
        EXPECT_LT(radius, 62.0);
        ++rim;
      }
    }
    EXPECT_GT(rim, 0);
  }
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 45.0, 0.0), blue, 0)) << "the gap";
  bool gapEdge = false;
  for (double degrees = 20.0; degrees <= 25.0; degrees += 0.5) {
    gapEdge = gapEdge || colorNear(pixelAtPolar(centreX, centreY, 30.0, degrees), yellow, 0);
  }
  EXPECT_TRUE(gapEdge) << "the gap's edge";
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
}

TEST_F(BoneMarkersTest, DiscIsHiddenBehindNearerGeometryAndWritesNoDepth) {
  // An opaque triangle 10 units in front of the disc, over its upper left quarter.
  FixtureBone root;
  root.vertices = {vertexAt(-5, 5, 10), vertexAt(-70, 5, 10), vertexAt(-5, 70, 10)};
  root.primitives = {coloredPrimitive('0', {0, 1, 2}, {{0, 0, 255}, {0, 0, 255}, {0, 0, 255}})};
  const Model& model = makeSceneModel({root});
  drawModelSolid(model, glOf(model));
  session().interaction.dragMode = Roll;
  drawBoneMarker(model.bones[0], session().interaction, false);
  EXPECT_TRUE(colorNear(pixelAtPolar(centreX, centreY, 25.0, 135.0), {0, 0, 255}, 0)) << "hidden by the triangle";
  EXPECT_TRUE(isDisc(pixelAtPolar(centreX, centreY, 40.0, 250.0)));
  EXPECT_EQ(depthAt(centreX + static_cast<int>(40.0 * std::cos(250.0 * degreesToRadians)),
                    centreY + static_cast<int>(40.0 * std::sin(250.0 * degreesToRadians))),
            1.0f)
      << "the disc leaves the depth buffer as it was";
}

// The marked bone is the child of a root turned so that the root's +z runs along screen +x
// with length 100: the child's joint is 100 pixels right of the centre. The child's own
// orientation is chosen so that its world orientation is `world`.
struct MarkerCase {
  const char* name;
  DragMode mode;
  Quaternion world;
  double cameraYaw;
  double cameraPitch;
  double gapDegrees;  // screen direction of the disc's gap, or noGap when seen edge-on
  // Screen direction of the dark wedge from 22.5 to 45 degrees of the disc's own frame, whose
  // mirror image about the gap is bright: it tells a disc from its mirror image.
  double darkWedgeDegrees;
};

TEST_F(BoneMarkersTest, DiscLiesInThePlaneOfTheDragMode) {
  const Quaternion rootTurn = turn(0, 1, 0, 90);
  const MarkerCase cases[] = {
      // Roll: the disc is perpendicular to the bone's z, its gap along the bone's +x.
      {"roll, bone x pointing down", Roll, turn(0, 0, 1, -90), 0, 0, 270, 303.75},
      {"roll, bone z across the screen", Roll, turn(1, 0, 0, 90), 0, 0, noGap, 0},
      // Heading: the disc is in the bone's xz plane, its gap along the bone's +x.
      {"heading, bone y towards the viewer and x up", Heading, turn(0, 0, 1, 90) * turn(1, 0, 0, 90), 0, 0, 90, 56.25},
      {"heading, bone y up", Heading, identity, 0, 0, noGap, 0},
      // Pitch: the disc is in the bone's yz plane, its gap along the bone's -z.
      {"pitch, bone x towards the viewer and z right", Pitch, turn(0, 0, 1, 180) * turn(0, 1, 0, -90), 0, 0, 180,
       213.75},
      {"pitch, bone x across the screen", Pitch, identity, 0, 0, noGap, 0},
      // Screen-aligned: only the camera angles count, never the bone's orientation.
      {"screen-aligned, pitch -90", ScreenAligned, identity, 0, -90, 0, 326.25},
      {"screen-aligned, pitch -90, bone turned", ScreenAligned, turn(1, 2, 3, 70), 0, -90, 0, 326.25},
      {"screen-aligned, yaw 90, pitch -90, bone turned", ScreenAligned, turn(-2, 1, 0.5, 140), 90, -90, 90, 56.25},
      {"screen-aligned, start camera", ScreenAligned, turn(1, 2, 3, 70), 0, 0, noGap, 0},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetGlState();
    usePixelOrtho();
    glTranslated(centreX, centreY, 0.0);
    FixtureBone root;
    root.orientation = rootTurn;
    root.length = 100.0;
    FixtureBone child;
    child.parent = 0;
    child.orientation = rootTurn.conjugate() * c.world;
    const Model& model = makeSceneModel({root, child});
    session().interaction.dragMode = c.mode;
    session().interaction.cameraYaw = c.cameraYaw;
    session().interaction.cameraPitch = c.cameraPitch;
    drawBoneMarker(model.bones[1], session().interaction, false);

    const int jointX = centreX + 100;
    if (c.gapDegrees == noGap) {
      for (double degrees : {55.0, 145.0, 235.0, 325.0}) {
        EXPECT_FALSE(isDisc(pixelAtPolar(jointX, centreY, 40.0, degrees))) << degrees;
      }
      continue;
    }
    // Just off the gap's centre line (where an axis may run) and a quarter turn on each way.
    EXPECT_FALSE(isDisc(pixelAtPolar(jointX, centreY, 40.0, c.gapDegrees + 10.0))) << "the gap";
    for (double offset : {100.0, 190.0, 280.0}) {
      EXPECT_TRUE(isDisc(pixelAtPolar(jointX, centreY, 40.0, c.gapDegrees + offset))) << c.gapDegrees + offset;
    }
    EXPECT_TRUE(colorNear(pixelAtPolar(jointX, centreY, 40.0, c.darkWedgeDegrees), {166, 166, 64}, 2));
    EXPECT_TRUE(
        colorNear(pixelAtPolar(jointX, centreY, 40.0, 2.0 * c.gapDegrees - c.darkWedgeDegrees), {192, 192, 64}, 2));
  }
}

TEST_F(BoneMarkersTest, AxesShowTheBonesOwnFrameBeforeTheModeTurn) {
  // Heading with the bone's x up, its y towards the viewer and its z along screen +x: the red
  // axis runs up through the gap, the blue one across the disc to the right. Drawn after the
  // mode's turn, green would run to the right instead.
  FixtureBone root;
  root.orientation = turn(0, 0, 1, 90) * turn(1, 0, 0, 90);
  const Model& model = makeSceneModel({root});
  session().interaction.dragMode = Heading;
  drawBoneMarker(model.bones[0], session().interaction, false);
  EXPECT_TRUE(colorNear(strongestAround(centreX, centreY + 45, 1), {255, 0, 0}, 0));
  const Rgb right = pixelAt(centreX + 45, centreY);
  EXPECT_TRUE(right.g < 150 && right.b > 100)
      << "blue under the disc, not green: " << right.r << ", " << right.g << ", " << right.b;
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
}

}  // namespace
