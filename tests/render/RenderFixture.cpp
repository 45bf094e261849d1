/*
 * Builds small models in memory, puts GL into a known state and reads colours and depths back, for
 * tests that draw offscreen. Models live in the shared session, and each one's GL cache sits at
 * the same index in sceneGl. A test sets the camera, loads the matrices, draws, and then finds
 * pixels by projecting points through whatever matrices are current. So camera settings must
 * precede useFrameCamera, and that call must precede windowPosition and pixelAtPoint. RenderTest
 * resets session and GL on both sides of each test.
 */
#include "render/Camera.h"
#include "render/RenderFixture.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>

#include "app/Frame.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "render/SceneView.h"
#include "render/TextureUpload.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "posing/TwoBoneIk.h"
#include "support/OffscreenGl.h"

namespace {

uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Primitives address corners by byte offset at eight bytes a vertex, so index 3 becomes 24. The
// largest index whose offset fits 16 bits is 4095, at 32760.
int16_t byteOffset(int vertexIndex) { return static_cast<int16_t>(vertexIndex * 8); }

}  // namespace

// Fills corners in list order. The lists are not checked against the primitive's arrays, so
// neither may be longer than those; corners without an entry keep their defaults.
Primitive coloredPrimitive(int code, std::initializer_list<int> vertexIndices, std::initializer_list<Rgb> colors) {
  Primitive primitive;
  primitive.code = code;
  int corner = 0;
  for (int index : vertexIndices) primitive.vertexOffsets[corner++] = byteOffset(index);
  corner = 0;
  for (const Rgb& color : colors) {
    primitive.colors[corner][0] = channel(color.r);
    primitive.colors[corner][1] = channel(color.g);
    primitive.colors[corner][2] = channel(color.b);
    ++corner;
  }
  return primitive;
}

// Stores texel coordinates as given; the model's uScale and vScale are not applied here.
Primitive texturedTriangle(int texturePage, std::array<int, 3> vertexIndices,
                           std::array<std::array<int, 2>, 3> texels) {
  Primitive primitive;
  primitive.code = texturedTriangleCode;
  primitive.texturePage = texturePage;
  for (int corner = 0; corner < 3; ++corner) {
    primitive.vertexOffsets[corner] = byteOffset(vertexIndices[static_cast<size_t>(corner)]);
    primitive.texCoords[corner][0] = texels[static_cast<size_t>(corner)][0];
    primitive.texCoords[corner][1] = texels[static_cast<size_t>(corner)][1];
  }
  return primitive;
}

// Coordinates are narrowed to 16 bits, so they must lie within -32768 to 32767.
MeshVertex vertexAt(int x, int y, int z) {
  return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), 0};
}

// Finds the index by pointer distance from the start of the session's models, so it needs the
// model itself and not a copy. Growing sceneGl can move the caches, which ends references returned
// earlier.
ModelGl& glOf(const Model& model) {
  const auto index = static_cast<size_t>(&model - session().models.data());
  EXPECT_LT(index, session().models.size()) << "a model of the scene";
  if (session().sceneGl.size() < session().models.size()) session().sceneGl.resize(session().models.size());
  return session().sceneGl[index];
}

Model& makeSceneModel(const std::vector<FixtureBone>& bones, const std::string& name) {
  session().models.clear();
  session().sceneGl.clear();
  Model& model = session().models.emplace_back();
  model.name = name;
  // Sized once up front: links and the selected bone refer to elements of this vector, and growing
  // it later would move them.
  model.bones.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    Bone& bone = model.bones[i];
    const FixtureBone& wanted = bones[i];
    // setParent takes the length along with the link; a root has no link, so its length is set
    // directly.
    if (wanted.parent >= 0) {
      bone.setParent(model.bones[static_cast<size_t>(wanted.parent)], wanted.length);
    } else {
      bone.length = wanted.length;
    }
    bone.orientation = wanted.orientation;
    bone.scale = wanted.scale;
    bone.vertices = wanted.vertices;
    bone.primitives = wanted.primitives;
  }
  // This pointer and the next lead into the session's models and their bones, so they hold only
  // while those vectors do not reallocate.
  session().interaction.currentModel = &model;
  session().interaction.selectedBone = model.bones.empty() ? nullptr : &model.bones[0];
  return model;
}

GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows in rgba follow each other without padding, so width * height * 4 bytes are read: 8 for a
  // 2 by 1 texture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's default minifying filter wants mipmaps, and with level 0 alone the texture would be
  // incomplete. Nearest also keeps neighbouring texels unmixed, so a cut-out has a hard edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

void resetGlState(int width, int height) {
  // Comes first because the GL calls below need a context.
  offscreenGl(width, height);
  session().viewportWidth = width;
  session().viewportHeight = height;
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glShadeModel(GL_SMOOTH);
  glAlphaFunc(GL_GREATER, 0.0f);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (GLenum capability : {GL_BLEND, GL_FOG, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_CLIP_PLANE0, GL_POLYGON_OFFSET_FILL,
                            GL_CULL_FACE, GL_LIGHTING}) {
    glDisable(capability);
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glPolygonOffset(0.0f, 0.0f);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  // Clearing obeys the write masks and clear values, so it has to follow the lines that set them.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void usePixelOrtho(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The half-pixel shift puts coordinate 0 at window position 0.5, the centre of the first pixel.
  // z = 1000 gets depth 0 and z = -1000 depth 1.
  glOrtho(-0.5, width - 0.5, -0.5, height - 0.5, -1000.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Takes the camera as the session holds it now; a later change of yaw, pitch or distance needs
// another call.
void useFrameCamera(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The cast keeps the division out of integers, where 640 / 480 would be 1 instead of 1.333.
  gluPerspective(45.0, static_cast<double>(width) / height, 0.5, 200.0);
  glMatrixMode(GL_MODELVIEW);
  loadViewMatrix(interactionCamera(session().interaction));
}

// Reads the matrices and viewport back from GL, so the point is in the coordinates the current
// modelview expects, and y counts from the bottom.
Vector3 windowPosition(const Vector3& point) {
  GLdouble modelview[16];
  GLdouble projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  Vector3 window;
  gluProject(point.x, point.y, point.z, modelview, projection, viewport, &window.x, &window.y, &window.z);
  return window;
}

Rgb pixelAt(int x, int y) {
  const std::array<uint8_t, 4> pixel = readPixel(x, y);
  return {pixel[0], pixel[1], pixel[2]};
}

Rgb pixelAtPoint(const Vector3& point) {
  const Vector3 window = windowPosition(point);
  return pixelAt(static_cast<int>(window.x), static_cast<int>(window.y));
}

// Meant for thin lines, which can land a pixel beside the computed place. The difference is summed
// over the channels: yellow (255, 255, 0) against the grey gives 127 + 127 + 128 = 382. On a tie
// the first pixel scanned stays.
Rgb strongestAround(int x, int y, int radius) {
  Rgb strongest = pixelAt(x, y);
  int strongestDifference = -1;
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const Rgb pixel = pixelAt(x + dx, y + dy);
      const int difference = std::abs(pixel.r - backgroundGrey.r) + std::abs(pixel.g - backgroundGrey.g) +
                             std::abs(pixel.b - backgroundGrey.b);
      if (difference > strongestDifference) {
        strongest = pixel;
        strongestDifference = difference;
      }
    }
  }
  return strongest;
}

::testing::AssertionResult colorNear(const Rgb& actual, const Rgb& expected, int tolerance) {
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b
                                       << ") is not within " << tolerance << " of (" << expected.r << ", " << expected.g
                                       << ", " << expected.b << ")";
}

float depthAt(int x, int y) {
  float depth = 0.0f;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

void RenderTest::SetUp() {
  // The session goes first, because resetGlState writes the viewport size into it.
  resetSession();
  session().window = nullptr;
  resetGlState();
}

void RenderTest::TearDown() {
  // Leave the context as the next test program's fixtures expect to find it.
  resetGlState();
  // Last here, so that the session ends in its start state after resetGlState has written to it.
  resetSession();
}

bool buildSceneModelWithTextures(std::vector<Model>& built, std::vector<ModelGl>& caches,
                                 const std::vector<uint8_t>& bytes, std::string& error) {
  // Emptied before the build, so a refused archive leaves no caches from an earlier call.
  caches.clear();
  if (!buildSceneModel(built, bytes, error)) return false;
  // uploadTextures returns its error text, and an empty one means success. After a failed upload
  // the new cache stays in the list although the result is false.
  error = uploadTextures(caches.emplace_back().textures, ModelArchive{bytes.data()}.section(textureSectionIndex));
  return error.empty();
}
