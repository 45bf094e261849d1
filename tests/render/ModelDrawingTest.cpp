// Pixel tests of the model drawing on small hand-built models, in a pixel-exact orthographic
// view (model units are pixels, z towards the viewer).

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "archive/ArchiveWriter.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "render/ModelDrawing.h"
#include "render/RenderFixture.h"

namespace {

constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 255, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb white{255, 255, 255};

// A right triangle with its right angle at (x, y), legs of size along +x and +y, at depth z.
std::vector<MeshVertex> triangleVertices(int x, int y, int size, int z = 0) {
  return {vertexAt(x, y, z), vertexAt(x + size, y, z), vertexAt(x, y + size, z)};
}

// A square with its lower left corner at (x, y), corners in strip order.
std::vector<MeshVertex> squareVertices(int x, int y, int size, int z = 0) {
  return {vertexAt(x, y, z), vertexAt(x + size, y, z), vertexAt(x, y + size, z), vertexAt(x + size, y + size, z)};
}

FixtureBone meshBone(std::vector<MeshVertex> vertices, std::vector<Primitive> primitives) {
  FixtureBone bone;
  bone.vertices = std::move(vertices);
  bone.primitives = std::move(primitives);
  return bone;
}

class ModelDrawingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    usePixelOrtho();
  }
};

TEST_F(ModelDrawingTest, SolidTriangleShowsItsCornerColoursInterpolated) {
  const Model& model = makeSceneModel(
      {meshBone(triangleVertices(100, 100, 300), {coloredPrimitive('0', {0, 1, 2}, {red, green, blue})})});
  drawModelSolid(model, glOf(model));

  EXPECT_TRUE(colorNear(pixelAt(101, 101), red, 4));
  EXPECT_TRUE(colorNear(pixelAt(398, 101), green, 4));
  EXPECT_TRUE(colorNear(pixelAt(101, 398), blue, 4));
  EXPECT_TRUE(colorNear(pixelAt(200, 200), {85, 85, 85}, 4));
  EXPECT_TRUE(colorNear(pixelAt(250, 101), {128, 127, 0}, 4));
  EXPECT_TRUE(colorNear(pixelAt(300, 300), backgroundGrey, 0)) << "outside the hypotenuse";
}

TEST_F(ModelDrawingTest, ColourBytesAreScaledByOneOver255) {
  const Rgb corner{255, 128, 0};
  const Model& model = makeSceneModel(
      {meshBone(triangleVertices(100, 100, 200), {coloredPrimitive('0', {0, 1, 2}, {corner, corner, corner})})});
  drawModelSolid(model, glOf(model));
  EXPECT_TRUE(colorNear(pixelAt(150, 150), corner, 1));
}

TEST_F(ModelDrawingTest, TranslucentTriangleIsDrawnAtHalfOpacity) {
  const Model& model = makeSceneModel(
      {meshBone(triangleVertices(100, 100, 200), {coloredPrimitive('2', {0, 1, 2}, {white, white, white})})});
  drawModelSolid(model, glOf(model));
  EXPECT_TRUE(colorNear(pixelAt(150, 150), {192, 192, 192}, 3));

  GLint source = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  EXPECT_EQ(source, GL_SRC_ALPHA) << "the blend function is left as the translucent triangle set it";
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(ModelDrawingTest, QuadCornersFormTheStripTriangles012And123) {
  const Model& model = makeSceneModel(
      {meshBone(squareVertices(100, 100, 200), {coloredPrimitive('8', {0, 1, 2, 3}, {red, red, red, blue})})});
  drawModelSolid(model, glOf(model));
  EXPECT_TRUE(colorNear(pixelAt(110, 110), red, 4)) << "triangle 0, 1, 2";
  // (290, 200) lies only in triangle 1, 2, 3 (not in 0, 2, 3 of a fan), 0.45 of the way to corner 3.
  EXPECT_TRUE(colorNear(pixelAt(290, 200), {140, 0, 115}, 4)) << "triangle 1, 2, 3";
}

TEST_F(ModelDrawingTest, VertexIndexIsTheByteOffsetOverEight) {
  // The triangle's corners are vertices 3, 4 and 5; vertices 0 to 2 lie elsewhere.
  std::vector<MeshVertex> vertices = triangleVertices(400, 300, 100);
  for (const MeshVertex& vertex : triangleVertices(100, 100, 100)) vertices.push_back(vertex);
  const Model& model = makeSceneModel({meshBone(vertices, {coloredPrimitive('0', {3, 4, 5}, {red, red, red})})});
  drawModelSolid(model, glOf(model));
  EXPECT_TRUE(colorNear(pixelAt(120, 120), red, 1));
  EXPECT_TRUE(colorNear(pixelAt(420, 320), backgroundGrey, 0));
}

// Which of a '0' triangle (left), an 'x' triangle (middle) and a record with an unknown code
// (right) each way of drawing shows.
struct VariantCase {
  const char* name;
  BoneContent content;
  bool showsColored;
  bool showsTextured;
};

TEST_F(ModelDrawingTest, EachVariantDrawsOnlyItsKindsOfRecord) {
  const VariantCase cases[] = {
      {"untextured pass", BoneContent::Untextured, true, false},
      {"textured pass", BoneContent::Textured, false, true},
      {"wireframe", BoneContent::Wireframe, true, true},
      {"bare geometry", BoneContent::Geometry, true, true},
  };
  const GLuint texture = makeTexture(1, 1, {0, 0, 255, 255});
  std::vector<MeshVertex> vertices = triangleVertices(50, 100, 100);
  for (const MeshVertex& vertex : triangleVertices(250, 100, 100)) vertices.push_back(vertex);
  for (const MeshVertex& vertex : triangleVertices(450, 100, 100)) vertices.push_back(vertex);
  Primitive unknown = coloredPrimitive('5', {6, 7, 8}, {red, red, red});
  for (const VariantCase& variantCase : cases) {
    SCOPED_TRACE(variantCase.name);
    resetGlState();
    usePixelOrtho();
    Model& model = makeSceneModel({meshBone(vertices, {coloredPrimitive('0', {0, 1, 2}, {red, red, red}),
                                                       texturedTriangle(0, {3, 4, 5}, {}), unknown})});
    glOf(model).textures = {texture};
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawBoneTree(model, glOf(model), model.bones[0], variantCase.content);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The lower legs of the triangles are outlined in every variant that draws them.
    const bool coloredShown = !colorNear(strongestAround(100, 100, 1), backgroundGrey, 0);
    const bool texturedShown = !colorNear(strongestAround(300, 100, 1), backgroundGrey, 0);
    const bool unknownShown = !colorNear(strongestAround(500, 100, 1), backgroundGrey, 0);
    EXPECT_EQ(coloredShown, variantCase.showsColored);
    EXPECT_EQ(texturedShown, variantCase.showsTextured);
    EXPECT_FALSE(unknownShown);
  }
  glDeleteTextures(1, &texture);
}

TEST_F(ModelDrawingTest, TexturedCutOutDiscardsClearTexelsAndWinsOverCoplanarSolid) {
  // A 2 by 1 texture: the left texel is clear (white with alpha 0, as palette index 0 decodes
  // to a clear texel), the right one opaque green. The textured triangle lies exactly on a red
  // solid square; its left half samples the clear texel.
  const GLuint texture = makeTexture(2, 1, {255, 255, 255, 0, 0, 255, 0, 255});
  std::vector<MeshVertex> vertices = squareVertices(100, 100, 200);
  Model& model = makeSceneModel({meshBone(vertices, {coloredPrimitive('8', {0, 1, 2, 3}, {red, red, red, red}),
                                                     texturedTriangle(0x00, {0, 1, 2}, {{{0, 0}, {2, 0}, {0, 0}}})})});
  glOf(model).textures = {texture};
  model.uScale = 0.5;
  model.vScale = 1.0;
  drawModelSolid(model, glOf(model));

  EXPECT_TRUE(colorNear(pixelAt(130, 120), red, 1)) << "the clear texel is discarded, not blended";
  EXPECT_TRUE(colorNear(pixelAt(230, 120), green, 1)) << "the polygon offset lets the coplanar texel win";
  EXPECT_TRUE(colorNear(pixelAt(280, 280), red, 1)) << "outside the textured triangle";
}

TEST_F(ModelDrawingTest, TexturedCutOutFromAnArchiveDiscardsPaletteIndexZero) {
  // An 8 by 1 image: texels 0 to 3 of index 0, 4 to 7 of index 1 (green); index 0 is clear
  // whatever its palette entry (here white). The textured triangle's u runs from 1 to 7 over
  // screen x 100 to 300, so with linear filtering x < 183 samples only clear texels and
  // x > 217 only green ones; beneath it lies a red square.
  ArchiveDescription description;
  description.bones.resize(2);
  BoneDescription& part = description.bones[1];
  part.parent = 0;
  part.hasMesh = true;
  part.vertices = squareVertices(100, 100, 200);
  Primitive square = coloredPrimitive('8', {0, 1, 2, 3}, {red, red, red, red});
  Primitive cutOut = texturedTriangle(0x00, {0, 1, 2}, {{{1, 0}, {7, 0}, {1, 0}}});
  part.groups = {{square, cutOut}};
  description.palettes.resize(1);
  description.palettes[0].fill(0);
  description.palettes[0][0] = 0x7FFF;
  description.palettes[0][1] = 0x03E0;
  description.imageUnitsWide = 2;
  description.imageRows = 1;
  description.image = {0x00, 0x00, 0x11, 0x11};
  std::string error;
  ASSERT_TRUE(buildSceneModelWithTextures(session().models, session().sceneGl, writeArchive(description), error))
      << error;
  usePixelOrtho();
  drawModelSolid(session().models[0], glOf(session().models[0]));

  EXPECT_TRUE(colorNear(pixelAt(130, 120), red, 1)) << "index 0 is discarded";
  EXPECT_TRUE(colorNear(pixelAt(260, 120), {0, 248, 0}, 1)) << "index 1 wins over the coplanar square";
  EXPECT_TRUE(colorNear(pixelAt(280, 280), red, 1));
}

TEST_F(ModelDrawingTest, TexturePageSelectsTheTextureByItsTopTwoBits) {
  std::vector<GLuint> textures;
  const uint8_t shades[4] = {40, 90, 160, 230};
  for (uint8_t shade : shades) textures.push_back(makeTexture(1, 1, {shade, shade, shade, 255}));
  std::vector<MeshVertex> vertices;
  const int pages[4] = {0x3F, 0x40, 0x80, 0xC0};
  std::vector<Primitive> primitives;
  for (int i = 0; i < 4; ++i) {
    for (const MeshVertex& vertex : triangleVertices(50 + 150 * i, 100, 100)) vertices.push_back(vertex);
    primitives.push_back(texturedTriangle(pages[i], {3 * i, 3 * i + 1, 3 * i + 2}, {}));
  }
  Model& model = makeSceneModel({meshBone(vertices, primitives)});
  glOf(model).textures.assign(textures.begin(), textures.end());
  model.uScale = 1.0;
  model.vScale = 1.0;
  drawModelSolid(model, glOf(model));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(pages[i]);
    EXPECT_TRUE(colorNear(pixelAt(60 + 150 * i, 110), {shades[i], shades[i], shades[i]}, 1));
  }
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), textures[3]) << "the last texture stays bound";
  glDeleteTextures(4, textures.data());
}

TEST_F(ModelDrawingTest, ModelIsDrawnAtItsPosition) {
  Model& model =
      makeSceneModel({meshBone(triangleVertices(0, 0, 50), {coloredPrimitive('0', {0, 1, 2}, {red, red, red})})});
  model.position = Vector3(300.0, 200.0, 0.0);
  drawModelSolid(model, glOf(model));
  EXPECT_TRUE(colorNear(pixelAt(310, 210), red, 1));
  EXPECT_TRUE(colorNear(pixelAt(10, 10), backgroundGrey, 0));
}

// Under a root turned by +90 degrees about y (local z along screen +x), the local point
// (0, y, x) lands at screen (x, y); depth is -local x.
MeshVertex facingAfterTurn(int x, int y, int nearer = 0) { return vertexAt(-nearer, y, x); }

const Quaternion zAlongScreenX = Quaternion::axisAngle(Vector3(0.0, 1.0, 0.0), 90.0 * degreesToRadians);

// The turned root with a red triangle at its joint, and one child with a green triangle at
// its own joint, one unit nearer the viewer.
std::vector<FixtureBone> rootAndChild(double rootLength, double rootScale) {
  FixtureBone root = meshBone({facingAfterTurn(0, 0), facingAfterTurn(20, 0), facingAfterTurn(0, 20)},
                              {coloredPrimitive('0', {0, 1, 2}, {red, red, red})});
  root.orientation = zAlongScreenX;
  root.length = rootLength;
  root.scale = rootScale;
  FixtureBone child = meshBone({facingAfterTurn(0, 0, 1), facingAfterTurn(20, 0, 1), facingAfterTurn(0, 20, 1)},
                               {coloredPrimitive('0', {0, 1, 2}, {green, green, green})});
  child.parent = 0;
  return {root, child};
}

struct HierarchyCase {
  double rootLength;
  double rootScale;
  int childJointX;       // screen x of the child's joint (the model's origin is at x = 100)
  int rootTriangleSize;  // the root's triangle legs on screen
};

TEST_F(ModelDrawingTest, ChildrenSitAtTheScaledTipAndOnlyTheBoneItselfIsScaled) {
  const HierarchyCase cases[] = {{200.0, 1.0, 300, 20}, {100.0, 2.0, 300, 40}, {0.0, 1.0, 100, 20}};
  for (const HierarchyCase& hierarchyCase : cases) {
    SCOPED_TRACE(::testing::Message() << "length " << hierarchyCase.rootLength << ", scale "
                                      << hierarchyCase.rootScale);
    resetGlState();
    usePixelOrtho();
    Model& model = makeSceneModel(rootAndChild(hierarchyCase.rootLength, hierarchyCase.rootScale));
    model.position = Vector3(100.0, 200.0, 0.0);
    drawModelSolid(model, glOf(model));
    const int x = hierarchyCase.childJointX;
    EXPECT_TRUE(colorNear(pixelAt(x + 3, 203), green, 1)) << "the child's triangle at its joint";
    EXPECT_TRUE(colorNear(pixelAt(x + 15, 215), backgroundGrey, 0)) << "the child's mesh is not scaled";
    if (x != 100) {
      const int size = hierarchyCase.rootTriangleSize;
      EXPECT_TRUE(colorNear(pixelAt(101, 200 + size - 4), red, 1)) << "the root's mesh is scaled";
      EXPECT_TRUE(colorNear(pixelAt(101, 200 + size + 3), backgroundGrey, 0));
    }
  }
}

TEST_F(ModelDrawingTest, SiblingsAreDrawnInTheOrderOfTheirParentsChildren) {
  // Two translucent siblings on the same spot, the second one unit nearer: drawn in the wrong
  // order, the second would hide the first by the depth test.
  FixtureBone root;
  FixtureBone first = meshBone(triangleVertices(100, 100, 200), {coloredPrimitive('2', {0, 1, 2}, {red, red, red})});
  first.parent = 0;
  FixtureBone second =
      meshBone(triangleVertices(100, 100, 200, 1), {coloredPrimitive('2', {0, 1, 2}, {blue, blue, blue})});
  second.parent = 0;
  const Model& model = makeSceneModel({root, first, second});
  drawModelSolid(model, glOf(model));
  // Red over grey, then blue over that: (0.5 * (0.5 red + 0.5 grey)) + 0.5 blue.
  EXPECT_TRUE(colorNear(pixelAt(150, 150), {96, 32, 160}, 3));
}

TEST_F(ModelDrawingTest, WireframeOutlinesAreWhiteAndBoneLinesUnfoggedYellow) {
  // Fog that turns everything it touches pure blue.
  const GLfloat fogBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, -2.0f);
  glFogf(GL_FOG_END, -1.0f);
  glFogfv(GL_FOG_COLOR, fogBlue);

  // The turned root's bone line runs along screen +x from (0, 20) to (150, 20).
  FixtureBone root = meshBone({facingAfterTurn(100, 100), facingAfterTurn(300, 100), facingAfterTurn(100, 300)},
                              {coloredPrimitive('0', {0, 1, 2}, {red, red, red})});
  root.orientation = zAlongScreenX;
  root.length = 150.0;
  FixtureBone translucent = meshBone({facingAfterTurn(0, 330), facingAfterTurn(200, 330), facingAfterTurn(0, 430)},
                                     {coloredPrimitive('2', {0, 1, 2}, {red, red, red})});
  translucent.parent = 0;
  Model& model = makeSceneModel({root, translucent});
  model.position = Vector3(0.0, 20.0, 0.0);

  for (bool fogged : {false, true}) {
    SCOPED_TRACE(fogged ? "with fog" : "without fog");
    resetGlState();
    usePixelOrtho();
    if (fogged) glEnable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawModelWireframe(model, glOf(model));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_TRUE(colorNear(pixelAt(200, 120), fogged ? Rgb{0, 0, 255} : white, 2)) << "opaque outline";
    EXPECT_TRUE(colorNear(pixelAt(150, 170), backgroundGrey, 0)) << "no fill";
    // The child comes after the root's bone line, which switches fog on whatever it was.
    EXPECT_TRUE(colorNear(pixelAt(250, 350), {64, 64, 192}, 3)) << "half-transparent outline, fogged";
    EXPECT_TRUE(colorNear(pixelAt(75, 20), {255, 255, 0}, 1)) << "the bone line from the joint to the tip";
    EXPECT_TRUE(colorNear(pixelAt(155, 20), backgroundGrey, 0)) << "the bone line ends at the tip";
    EXPECT_TRUE(glIsEnabled(GL_FOG)) << "fog is on again after the bone line";
  }
}

TEST_F(ModelDrawingTest, BareGeometryTakesTheCallersColourForEveryKind) {
  std::vector<MeshVertex> vertices;
  for (int i = 0; i < 3; ++i) {
    for (const MeshVertex& vertex : triangleVertices(50 + 150 * i, 100, 100)) vertices.push_back(vertex);
  }
  for (const MeshVertex& vertex : squareVertices(500, 100, 100)) vertices.push_back(vertex);
  const GLuint texture = makeTexture(1, 1, {0, 0, 255, 0});
  Model& model = makeSceneModel(
      {meshBone(vertices,
                {coloredPrimitive('0', {0, 1, 2}, {red, red, red}), coloredPrimitive('2', {3, 4, 5}, {red, red, red}),
                 texturedTriangle(0, {6, 7, 8}, {}), coloredPrimitive('8', {9, 10, 11, 12}, {red, red, red, red})})});
  glOf(model).textures = {texture};
  glColor3f(0.2f, 0.4f, 0.6f);
  drawModelGeometry(model, glOf(model));
  const Rgb callerColour{51, 102, 153};
  for (int x : {60, 210, 360, 590}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(colorNear(pixelAt(x, 110), callerColour, 1));
  }
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.2f);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glDeleteTextures(1, &texture);
}

TEST_F(ModelDrawingTest, DrawingLeavesTheMatrixAndSwitchesAsDocumented) {
  const GLuint texture = makeTexture(1, 1, {255, 0, 0, 255});
  FixtureBone root = meshBone(triangleVertices(0, 0, 50),
                              {coloredPrimitive('2', {0, 1, 2}, {red, red, red}), texturedTriangle(0, {0, 1, 2}, {})});
  root.orientation = Quaternion::axisAngle(Vector3(1.0, 0.0, 0.0), 0.3);
  root.length = 40.0;
  FixtureBone child = root;
  child.parent = 0;
  Model& model = makeSceneModel({root, child});
  glOf(model).textures = {texture};
  model.position = Vector3(10.0, 20.0, 30.0);
  glTranslated(5.0, 6.0, 7.0);
  GLdouble before[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, before);
  GLint depthBefore = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

  drawModelSolid(model, glOf(model));
  GLint source = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  EXPECT_EQ(source, GL_ONE) << "the textured pass sets the blend function last";
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f) << "white after the textured pass";
  GLfloat offsetFactor = 1.0f;
  GLfloat offsetUnits = 1.0f;
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offsetFactor);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offsetUnits);
  EXPECT_EQ(offsetFactor, 0.0f);
  EXPECT_EQ(offsetUnits, 0.0f);
  for (GLenum capability : {GL_POLYGON_OFFSET_FILL, GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D}) {
    EXPECT_FALSE(glIsEnabled(capability)) << capability;
  }

  drawModelWireframe(model, glOf(model));
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f);
  EXPECT_EQ(colour[1], 1.0f);
  EXPECT_EQ(colour[2], 0.0f) << "yellow after the bone lines";
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  drawModelGeometry(model, glOf(model));

  GLdouble after[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, after);
  GLint depthAfter = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(depthAfter, depthBefore);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &texture);
}

}  // namespace
