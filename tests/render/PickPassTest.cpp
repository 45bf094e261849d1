// The pick pass and the click that uses it, on a small model with a mesh on each of four
// bones (one of them a textured cut-out with a hole), seen through the frame's camera.

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/InputControls.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "render/PickPass.h"
#include "render/ModelDrawing.h"
#include "render/RenderFixture.h"
#include "support/OffscreenGl.h"

namespace {

constexpr Rgb red{255, 0, 0};

// Parameterised cases are named by their row's name.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& row) {
  // GoogleTest takes only non-empty names of ASCII letters, digits and underscores, unique within
  // the suite, so rows run their words together.
  return row.param.name;
}

// A square of half size h around (x, y) at depth z, corners in strip order, as one quad.
FixtureBone squareBone(int x, int y, int h, int z = 0) {
  // The parent is bone 0 at length 0, so with the root unposed the vertices are plain model
  // coordinates: squareBone(-150, -100, 30) covers x from -180 to -120 and y from -130 to -70.
  FixtureBone bone;
  bone.parent = 0;
  bone.vertices = {vertexAt(x - h, y - h, z), vertexAt(x + h, y - h, z), vertexAt(x - h, y + h, z),
                   vertexAt(x + h, y + h, z)};
  bone.primitives = {coloredPrimitive('8', {0, 1, 2, 3}, {red, red, red, red})};
  return bone;
}

// A cut-out triangle in front of bone 2 (50 units nearer the camera), whose texture is
// transparent wherever x < 0: a hole over the left half of bone 2's square.
FixtureBone cutoutBone() {
  // The texel coordinate u runs from 0 at x = -120 to 2 at x = 120, so it passes 1, the border
  // between the two texels, at x = 0. At x = 15 it is 135 / 120 = 1.125, in the opaque texel; at x
  // = -15 it is 0.875, in the transparent one.
  FixtureBone bone;
  bone.parent = 0;
  bone.vertices = {vertexAt(-120, -220, -50), vertexAt(120, -220, -50), vertexAt(-120, 60, -50)};
  // Texture page 0 is the entry that makePickModel puts first in the model's textures.
  bone.primitives = {texturedTriangle(0, {0, 1, 2}, {{{0, 0}, {2, 0}, {0, 0}}})};
  return bone;
}

// An index into the bone list of makePickModel; the two have to change together.
constexpr int turnedBone = 4;

// Bones: 0 root (no mesh), 1 and 2 squares side by side, 3 the cut-out, 4 a square that the
// posed cases turn by 90 degrees about z. Model y points down the screen, z away from it.
Model& makePickModel() {
  // The model lives in the session's list, which makeSceneModel clears first, so a second call
  // ends the life of the model returned by the first.
  Model& model = makeSceneModel(
      {FixtureBone{}, squareBone(-150, -100, 30), squareBone(0, -100, 30), cutoutBone(), squareBone(150, -100, 30)});
  // Texel 0 transparent, texel 1 opaque.
  glOf(model).textures = {makeTexture(2, 1, {255, 255, 255, 0, 255, 255, 255, 255})};
  // One over the texture's width of 2 and, below, over its height of 1, the factors between texel
  // coordinates and the 0 to 1 range of GL.
  model.uScale = 0.5;
  model.vScale = 1.0;
  return model;
}

// The window pixel under a point of the model as the frame's camera shows it.
struct Pixel {
  int x = 0;
  int y = 0;
};

// Loads the frame's matrices from the session's camera and projects the point with them, so the
// camera and the model's position must be set before the call. It leaves those matrices loaded and
// the matrix mode at GL_MODELVIEW. The result counts y from the bottom, as GL does.
Pixel pixelOf(const Model& model, const Vector3& point) {
  useFrameCamera();
  // The camera's matrix knows nothing of where the model stands, so its position is added here.
  const Vector3 window = windowPosition(point + model.position);
  // Pixel n covers n up to n + 1. A plain cast would round -0.5 to pixel 0, inside the window,
  // where floor gives -1.
  return {static_cast<int>(std::floor(window.x)), static_cast<int>(std::floor(window.y))};
}

struct PickCase {
  const char* name;
  double yaw;
  double pitch;
  double distance;
  Vector3 position;
  bool posed;     // bone 4 turned by 90 degrees about z
  // The model's position is not included: pixelOf adds it.
  Vector3 point;  // on the surface to click, in model coordinates
  int expected;   // bone index, -1 for nothing
};

// Defined ahead of pickCases because the table copies both positions while it is initialised, and
// objects in one file are initialised in the order of their definitions.
const Vector3 atOrigin{0.0, 0.0, 0.0};
const Vector3 movedModel{80.0, 40.0, -60.0};

// Each row aims at a point whose visible bone follows from the geometry. The moved background row
// takes the offset off first: (-230, -140, 60) plus (80, 40, -60) is (-150, -100, 0), where the
// first square stands in an unmoved model. The posed rows use the turned centre of bone 4 and then
// its old one.
const PickCase pickCases[] = {
    {"FirstSquare", 0.0, 0.0, 500.0, atOrigin, false, {-150, -100, 0}, 1},
    {"OpaqueCutoutInFrontOfSecondSquare", 0.0, 0.0, 500.0, atOrigin, false, {15, -125, -50}, 3},
    {"HoleInTheCutoutShowsSecondSquare", 0.0, 0.0, 500.0, atOrigin, false, {-15, -115, 0}, 2},
    {"Background", 0.0, 0.0, 500.0, atOrigin, false, {0, 150, 0}, -1},
    {"TurnedCameraFirstSquare", 35.0, 25.0, 420.0, atOrigin, false, {-150, -100, 0}, 1},
    {"TurnedCameraCutout", -30.0, -15.0, 600.0, atOrigin, false, {20, -130, -50}, 3},
    {"TurnedCameraHole", 25.0, 10.0, 450.0, atOrigin, false, {-20, -110, 0}, 2},
    {"MovedModel", -20.0, 5.0, 500.0, movedModel, false, {150, -100, 0}, 4},
    {"MovedModelWhereItWasIsBackground", 0.0, 0.0, 500.0, movedModel, false, {-150 - 80, -100 - 40, 60}, -1},
    {"PosedBoneWhereItTurnedTo", 0.0, 0.0, 500.0, atOrigin, true, {100, 150, 0}, 4},
    {"PosedBoneWhereItWasIsBackground", 0.0, 0.0, 500.0, atOrigin, true, {150, -100, 0}, -1},
};

// RenderTest resets the session and GL around every row, so no row sees the camera, pose or model
// of another.
class PickPass : public RenderTest, public ::testing::WithParamInterface<PickCase> {};

// Sets up camera, position and pose first, then works out the pixel from them, and asks the pick
// for the bone there. The pixel comes from gluProject and not from the pick, so the two check each
// other.
TEST_P(PickPass, PicksTheBoneDrawnUnderThePixel) {
  const PickCase& row = GetParam();
  Model& model = makePickModel();
  session().interaction.cameraYaw = row.yaw;
  session().interaction.cameraPitch = row.pitch;
  session().interaction.cameraDistance = row.distance;
  model.position = row.position;
  // The bone's joint is at the origin, and a quarter turn about z takes (x, y) to (-y, x), so the
  // centre of the square goes from (150, -100) to (100, 150).
  if (row.posed) model.bone(turnedBone).orientation = Quaternion::axisAngle({0.0, 0.0, 1.0}, 90.0 * degreesToRadians);
  const Pixel pixel = pixelOf(model, row.point);
  EXPECT_EQ(pickBone(session().models, session().sceneGl, model, pixel.x, pixel.y), row.expected)
      << "at pixel " << pixel.x << ", " << pixel.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, PickPass, ::testing::ValuesIn(pickCases), caseName<PickCase>);

// A bone beyond the 32 (a finger) is picked where its joint offset puts it, not at its parent's tip.
TEST_F(RenderTest, PickFindsABoneBeyondThe32AtItsJointOffset) {
  std::vector<FixtureBone> bones(40);
  // Every bone but the root needs a parent before makeSceneModel links them; bone 39 gets another
  // one below.
  for (size_t i = 1; i < bones.size(); ++i) bones[i].parent = 0;
  // Puts the tip of bone 1 at (0, 0, 50), apart from the joint offset, so that the two places the
  // square could be drawn at fall on different pixels.
  bones[1].length = 50.0;
  bones[39] = squareBone(0, 0, 30);
  bones[39].parent = 1;
  Model& model = makeSceneModel(bones);
  // FixtureBone has no joint offset, so it is set on the finished model, before the pick draws it.
  model.bone(39).jointOffset = Vector3{-150.0, -100.0, 0.0};
  session().interaction.cameraYaw = 0.0;
  session().interaction.cameraPitch = 0.0;
  session().interaction.cameraDistance = 500.0;
  const Pixel there = pixelOf(model, {-150, -100, 0});
  EXPECT_EQ(pickBone(session().models, session().sceneGl, model, there.x, there.y), 39);
  // The square would be centred here if it hung from its parent's tip, so an empty pixel shows
  // that the offset replaces the tip.
  const Pixel tip = pixelOf(model, {0, 0, 50});
  EXPECT_EQ(pickBone(session().models, session().sceneGl, model, tip.x, tip.y), -1);
}

TEST_F(RenderTest, PickOutsideTheViewportIsNothing) {
  Model& model = makePickModel();
  useFrameCamera();
  // The viewport is 640 by 480, so valid pixels are 0 to 639 and 0 to 479. Each probe is one step
  // outside one edge, with the other coordinate in the middle.
  for (const Pixel pixel : {Pixel{-1, 240}, Pixel{640, 240}, Pixel{320, -1}, Pixel{320, 480}}) {
    EXPECT_EQ(pickBone(session().models, session().sceneGl, model, pixel.x, pixel.y), -1) << pixel.x << ", " << pixel.y;
  }
}

// Another model in front hides the picked model's bone, as it does in the frame.
TEST_F(RenderTest, PickSeesOnlyThePickedModelsBonesButEveryModelHidesWhatIsBehind) {
  makePickModel();
  // Making room can move the model, so the references are taken only afterwards. With room for
  // two, emplace_back moves nothing and hidden stays valid.
  session().models.reserve(2);
  Model& hidden = session().models.front();
  Model& front = session().models.emplace_back();
  // Sized before linking, since setParent is given a bone inside this vector.
  front.bones.resize(2);
  front.bones[1].setParent(front.bones[0], 0.0);
  // Larger than the square it covers (half size 40 against 30) and 80 units nearer the camera.
  front.bones[1].vertices = squareBone(-150, -100, 40, -80).vertices;
  // Primitives name their corners by place in the vertex list and not by position, so those of any
  // squareBone fit these vertices.
  front.bones[1].primitives = squareBone(0, 0, 0).primitives;
  const Pixel pixel = pixelOf(hidden, {-150, -100, 0});
  // The same pixel is asked of both models: the hidden one gets nothing, and the one in front gets
  // its own bone.
  EXPECT_EQ(pickBone(session().models, session().sceneGl, hidden, pixel.x, pixel.y), -1);
  EXPECT_EQ(pickBone(session().models, session().sceneGl, front, pixel.x, pixel.y), 1);
}

// One value the GL holds: an enable flag, numbers from glGetFloatv, or texture environment.
struct GlQuery {
  enum Kind { Enabled, Values, TextureEnv } kind;
  GLenum name;
  // How many floats are kept for comparison, at most the 16 of the buffer in queryAll.
  int count = 1;
};

// Joins the answers into one flat list in query order, so two calls with the same queries can be
// compared as a whole.
std::vector<float> queryAll(const std::vector<GlQuery>& queries) {
  std::vector<float> values;
  for (const GlQuery& query : queries) {
    // GL writes as many values as the state has, whatever count says; 16 holds the largest asked
    // for, a 4 by 4 matrix.
    float buffer[16] = {};
    switch (query.kind) {
      case GlQuery::Enabled: buffer[0] = glIsEnabled(query.name) ? 1.0f : 0.0f; break;
      case GlQuery::Values: glGetFloatv(query.name, buffer); break;
      case GlQuery::TextureEnv: glGetTexEnvfv(GL_TEXTURE_ENV, query.name, buffer); break;
    }
    values.insert(values.end(), buffer, buffer + query.count);
  }
  return values;
}

// Draws a frame and keeps its pixels, sets unusual state, records it, picks, and then compares
// both the state and the pixels.
TEST_F(RenderTest, PickRestoresEveryStateItTouchesAndChangesOnlyItsPixel) {
  Model& model = makePickModel();
  useFrameCamera();
  // The frame's own drawing first, then state unlike what the pick sets.
  drawModelSolid(model, glOf(model));
  // Read before the read buffer and pack settings change below, as those would alter what is read.
  const std::vector<uint8_t> frame = readPixels(640, 480);
  for (GLenum capability : {GL_BLEND, GL_FOG, GL_CLIP_PLANE0, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL}) {
    glEnable(capability);
  }
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  glAlphaFunc(GL_LESS, 0.25f);
  glPolygonOffset(2.0f, 3.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  // Only the box is set; the scissor test stays as it was, and both are among the queries.
  glScissor(10, 20, 30, 40);
  glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
  glClearDepth(0.75);
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  glTexCoord2f(0.25f, 0.75f);
  glBindTexture(GL_TEXTURE_2D, glOf(model).textures[0]);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  glPixelStorei(GL_PACK_SKIP_ROWS, 3);
  glReadBuffer(GL_FRONT);
  glMatrixMode(GL_TEXTURE);

  // The stack depths reveal a push without its pop, which the restored values alone might not
  // show. The combiner settings are asked for too, because GL keeps them even while the mode is
  // GL_DECAL.
  const std::vector<GlQuery> queries = {{GlQuery::Enabled, GL_BLEND},
                                        {GlQuery::Enabled, GL_FOG},
                                        {GlQuery::Enabled, GL_CLIP_PLANE0},
                                        {GlQuery::Enabled, GL_TEXTURE_2D},
                                        {GlQuery::Enabled, GL_ALPHA_TEST},
                                        {GlQuery::Enabled, GL_POLYGON_OFFSET_FILL},
                                        {GlQuery::Enabled, GL_SCISSOR_TEST},
                                        {GlQuery::Enabled, GL_DITHER},
                                        {GlQuery::Enabled, GL_DEPTH_TEST},
                                        {GlQuery::Values, GL_BLEND_SRC},
                                        {GlQuery::Values, GL_BLEND_DST},
                                        {GlQuery::Values, GL_DEPTH_FUNC},
                                        {GlQuery::Values, GL_DEPTH_WRITEMASK},
                                        {GlQuery::Values, GL_COLOR_WRITEMASK, 4},
                                        {GlQuery::Values, GL_ALPHA_TEST_FUNC},
                                        {GlQuery::Values, GL_ALPHA_TEST_REF},
                                        {GlQuery::Values, GL_POLYGON_OFFSET_FACTOR},
                                        {GlQuery::Values, GL_POLYGON_OFFSET_UNITS},
                                        {GlQuery::Values, GL_POLYGON_MODE, 2},
                                        {GlQuery::Values, GL_SHADE_MODEL},
                                        {GlQuery::Values, GL_SCISSOR_BOX, 4},
                                        {GlQuery::Values, GL_COLOR_CLEAR_VALUE, 4},
                                        {GlQuery::Values, GL_DEPTH_CLEAR_VALUE},
                                        {GlQuery::Values, GL_CURRENT_COLOR, 4},
                                        {GlQuery::Values, GL_CURRENT_TEXTURE_COORDS, 4},
                                        {GlQuery::Values, GL_TEXTURE_BINDING_2D},
                                        {GlQuery::Values, GL_PACK_ALIGNMENT},
                                        {GlQuery::Values, GL_PACK_SKIP_ROWS},
                                        {GlQuery::Values, GL_READ_BUFFER},
                                        {GlQuery::Values, GL_MATRIX_MODE},
                                        {GlQuery::Values, GL_MODELVIEW_MATRIX, 16},
                                        {GlQuery::Values, GL_PROJECTION_MATRIX, 16},
                                        {GlQuery::Values, GL_MODELVIEW_STACK_DEPTH},
                                        {GlQuery::Values, GL_ATTRIB_STACK_DEPTH},
                                        {GlQuery::Values, GL_CLIENT_ATTRIB_STACK_DEPTH},
                                        {GlQuery::Values, GL_VIEWPORT, 4},
                                        {GlQuery::TextureEnv, GL_TEXTURE_ENV_MODE},
                                        {GlQuery::TextureEnv, GL_COMBINE_RGB},
                                        {GlQuery::TextureEnv, GL_SOURCE0_RGB},
                                        {GlQuery::TextureEnv, GL_COMBINE_ALPHA},
                                        {GlQuery::TextureEnv, GL_SOURCE0_ALPHA}};
  const std::vector<float> before = queryAll(queries);
  // The camera has not changed, so pixelOf loads the same matrices again and the recorded ones
  // still hold.
  const Pixel pixel = pixelOf(model, {-150, -100, 0});
  // pixelOf left GL_MODELVIEW selected, while the recorded mode is GL_TEXTURE.
  glMatrixMode(GL_TEXTURE);
  EXPECT_EQ(pickBone(session().models, session().sceneGl, model, pixel.x, pixel.y), 1);
  // GL keeps an error until it is read, so this also covers the set-up and the first round of
  // queries.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(queryAll(queries), before);

  // Puts back what would make the second reading differ from the first for reasons other than the
  // pick.
  glMatrixMode(GL_MODELVIEW);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  const std::vector<uint8_t> after = readPixels(640, 480);
  int changed = 0;
  for (size_t i = 0; i < frame.size(); i += 4) {
    // Compares red, green and blue; a change in alpha alone is not counted.
    if (frame[i] != after[i] || frame[i + 1] != after[i + 1] || frame[i + 2] != after[i + 2]) ++changed;
  }
  // No change at all passes too, as the pick may leave the pixel with the colour it had.
  EXPECT_LE(changed, 1);
}

// How the mouse buttons move for one gesture at a pixel.
enum class Gesture { Click, MoveBetween, ReleaseOnePixelOff, RightClick, SecondButtonBetween };

// Every row starts with bone 2 selected, so an expectedBone of 2 means the gesture left the
// selection alone.
struct ClickCase {
  const char* name;
  Gesture gesture;
  DragMode modeBefore;
  bool clipPlaneMode;
  bool moveModelMode;
  Vector3 point;
  int expectedBone;
  DragMode expectedMode;
};

const Vector3 firstSquare{-150, -100, 0};
const Vector3 nothing{0, 150, 0};

// Apart from the gesture, mode or point that a row is about, the aim is at bone 1, so a pick made
// by mistake would show as a changed selection.
const ClickCase clickCases[] = {
    {"ClickSelectsAndKeepsARotationMode", Gesture::Click, Pitch, false, false, firstSquare, 1, Pitch},
    {"ClickLeavesTwoBoneIkForHeading", Gesture::Click, TwoBoneIK, false, false, firstSquare, 1, Heading},
    {"ClickOnBackgroundChangesNothing", Gesture::Click, TwoBoneIK, false, false, nothing, 2, TwoBoneIK},
    {"ClipPlaneModePicksNothing", Gesture::Click, Roll, true, false, firstSquare, 2, Roll},
    {"MoveModelModePicksNothing", Gesture::Click, Roll, false, true, firstSquare, 2, Roll},
    {"AMoveBetweenIsNoClick", Gesture::MoveBetween, Heading, false, false, firstSquare, 2, Heading},
    {"ReleaseElsewhereIsNoClick", Gesture::ReleaseOnePixelOff, Heading, false, false, firstSquare, 2, Heading},
    {"RightClickPicksNothing", Gesture::RightClick, Heading, false, false, firstSquare, 2, Heading},
    {"SecondButtonBetweenIsNoClick", Gesture::SecondButtonBetween, Heading, false, false, firstSquare, 2, Heading},
};

// Takes x and y in mouse coordinates, y counted from the top. The bool given to the button
// handlers is false for the left button and true for the right.
void perform(Gesture gesture, int x, int y) {
  const platform::KeyStates left{true, false, false, false};
  switch (gesture) {
    case Gesture::Click:
      handleButtonDown(session(), false, x, y);
      handleButtonUp(session(), false, x, y);
      break;
    case Gesture::MoveBetween:
      handleButtonDown(session(), false, x, y);
      // The move stays on the same pixel, so the event itself, not a distance, has to cancel the
      // click.
      handleMouseMove(session(), x, y, left);
      handleButtonUp(session(), false, x, y);
      break;
    case Gesture::ReleaseOnePixelOff:
      handleButtonDown(session(), false, x, y);
      // No move is reported in between, so only the comparison of press and release positions can
      // reject this.
      handleButtonUp(session(), false, x + 1, y);
      break;
    case Gesture::RightClick:
      handleButtonDown(session(), true, x, y);
      handleButtonUp(session(), true, x, y);
      break;
    case Gesture::SecondButtonBetween:
      // The left button goes down and up on one pixel with no move; only the right button's press
      // and release inside that span spoil the click.
      handleButtonDown(session(), false, x, y);
      handleButtonDown(session(), true, x, y);
      handleButtonUp(session(), true, x, y);
      handleButtonUp(session(), false, x, y);
      break;
  }
}

class PickClick : public RenderTest, public ::testing::WithParamInterface<ClickCase> {
 protected:
  // The test body points the session at the offscreen context, and this takes it back before the
  // base class resets the rest.
  void TearDown() override {
    session().window = nullptr;
    RenderTest::TearDown();
  }
};

TEST_P(PickClick, SelectsByTheRuleOfTheBoneKeys) {
  const ClickCase& row = GetParam();
  Model& model = makePickModel();
  session().window = &offscreenGl();
  useFrameCamera();  // the projection the window's size message sets
  // Index and pointer describe one selection and must name the same bone; both are checked again
  // after the gesture.
  session().interaction.selectedBoneIndex = 2;
  session().interaction.selectedBone = &model.bone(2);
  session().interaction.dragMode = row.modeBefore;
  session().interaction.clipPlaneMode = row.clipPlaneMode;
  session().interaction.moveModelMode = row.moveModelMode;
  // Set after the matrices were loaded above; pixelOf loads them again with this yaw, so the aim
  // matches the turned camera.
  session().interaction.cameraYaw = 15.0;
  const Pixel pixel = pixelOf(model, row.point);
  // pixelOf counts rows from the bottom and the mouse from the top: in a viewport 480 high, row
  // 300 becomes 479 - 300 = 179.
  perform(row.gesture, pixel.x, session().viewportHeight - 1 - pixel.y);
  EXPECT_EQ(session().interaction.selectedBoneIndex, row.expectedBone);
  EXPECT_EQ(session().interaction.selectedBone, &model.bone(row.expectedBone));
  EXPECT_EQ(session().interaction.dragMode, row.expectedMode);
  // Holds for every gesture, as each one ends with its buttons released.
  EXPECT_FALSE(session().interaction.dragging);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickClick, ::testing::ValuesIn(clickCases), caseName<ClickCase>);

}  // namespace
