#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "state/SceneViewport.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "render/ScenePasses.h"
#include "render/Supersampled.h"
#include "support/OffscreenGl.h"

namespace {

constexpr GLfloat axisFlip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

// A scene of one white triangle standing above the shadow plane, seen from slightly above
// so that its black shadow shows too: long slanted edges between flat areas of three
// colours on the grey background.
class SupersampledRender : public ::testing::Test {
 protected:
  void SetUp() override {
    window = &offscreenGl(640, 480);
    session().interaction = InteractionState{};
    savedModels.swap(session().models);
    savedWindow = session().window;
    savedWidth = session().viewportWidth;
    savedHeight = session().viewportHeight;
    session().window = nullptr;

    Model& model = session().models.emplace_back();
    model.name = "Triangle";
    model.bones.resize(1);
    model.bones[0].name = "root";
    setWhiteMesh({{-260, -40, 0, 0}, {240, -90, 0, 0}, {-30, -330, 0, 0}}, opaqueTriangleCode);
  }

  // Gives the root bone one white primitive of the given code over these vertices, in order.
  void setWhiteMesh(std::vector<MeshVertex> vertices, int code) {
    Primitive primitive;
    primitive.code = code;
    for (size_t corner = 0; corner < vertices.size(); ++corner) {
      primitive.vertexOffsets[corner] = static_cast<int16_t>(8 * corner);
      for (int channel = 0; channel < 3; ++channel) primitive.colors[corner][channel] = 255;
    }
    Bone& root = session().models.front().bones[0];
    root.vertices = std::move(vertices);
    root.primitives = {primitive};
  }

  void TearDown() override {
    session().models.swap(savedModels);
    session().window = savedWindow;
    session().viewportWidth = savedWidth;
    session().viewportHeight = savedHeight;
    session().interaction = InteractionState{};
    // Put back the GL defaults the render changes, for the other tests on this context.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DITHER);
    glViewport(0, 0, 640, 480);
  }

  // What the frame sets up before its passes, with its camera, for a width × height viewport.
  void setUpFrame(int width, int height) {
    setUpViewport(width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / height, 0.5, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glScalef(0.0078125f, 0.0078125f, 0.0078125f);
    glRotatef(20.0f, 1.0f, 0.0f, 0.0f);
    glMultMatrixf(axisFlip);
    glTranslated(0.0, 0.0, 500.0);
  }

  // A projection in which one unit is one pixel, shifted so that the mesh's integer corners
  // lie a quarter pixel right of and above the pixel boundaries.
  void setUpPixelFrame(int width, int height) {
    setUpViewport(width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.75, 0.25, 0.0);
  }

  void setUpViewport(int width, int height) {
    glViewport(0, 0, width, height);
    session().viewportWidth = width;
    session().viewportHeight = height;
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }

  // The scene drawn once, as the frame draws it without supersampling.
  std::vector<uint8_t> renderNormally(int width, int height) {
    setUpFrame(width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawShadowPass(session().models, session().sceneGl, session().interaction);
    drawModelPass(session().models, session().sceneGl, session().interaction);
    return readPixels(width, height);
  }

  std::vector<uint8_t> renderSupersampledImage(int width, int height) {
    setUpFrame(width, height);
    renderSupersampled(session().models, session().sceneGl, session().interaction, sceneViewport(session()));
    return readPixels(width, height);
  }

  platform::Window* window = nullptr;
  std::vector<Model> savedModels;
  platform::Window* savedWindow = nullptr;
  int savedWidth = 0;
  int savedHeight = 0;
};

using Rgb = std::array<uint8_t, 3>;

Rgb rgbAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
  const size_t at = 4 * (static_cast<size_t>(y) * width + x);
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

std::array<double, 16> currentMatrix(GLenum which) {
  std::array<double, 16> matrix{};
  glGetDoublev(which, matrix.data());
  return matrix;
}

GLint integerState(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// The number of texture names in use among the first few thousand.
int textureNamesInUse() {
  int count = 0;
  for (GLuint name = 1; name < 4096; ++name) {
    if (glIsTexture(name) == GL_TRUE) ++count;
  }
  return count;
}

// Away from every edge (two pixels, for the thin tips of sharp corners that fall between
// pixel centres) the 64 jittered samples of a pixel all see the same colour, so the
// average equals the normal image there; along the edges it blends the colours on either
// side into many intermediate levels. A wrongly placed tile or row shows as flat areas that
// do not match. The odd width checks the padding pixel of each read-back row.
TEST_F(SupersampledRender, MatchesFlatAreasAndSmoothsEdges) {
  const std::pair<int, int> sizes[] = {{640, 480}, {321, 240}};
  for (const auto& [width, height] : sizes) {
    const std::vector<uint8_t> normal = renderNormally(width, height);
    const std::vector<uint8_t> smoothed = renderSupersampledImage(width, height);

    std::set<Rgb> normalLevels;
    std::set<Rgb> smoothedLevels;
    int flatPixels = 0;
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb colour = rgbAt(normal, width, x, y);
        normalLevels.insert(colour);
        smoothedLevels.insert(rgbAt(smoothed, width, x, y));
        if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) continue;
        bool flat = true;
        for (int dy = -2; dy <= 2 && flat; ++dy) {
          for (int dx = -2; dx <= 2 && flat; ++dx) flat = rgbAt(normal, width, x + dx, y + dy) == colour;
        }
        if (!flat) continue;
        ++flatPixels;
        if (rgbAt(smoothed, width, x, y) != colour) ++mismatches;
      }
    }
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    EXPECT_GT(flatPixels, width * height / 2);
    EXPECT_EQ(mismatches, 0);
    EXPECT_LE(normalLevels.size(), 3u);  // background, shadow, triangle
    EXPECT_GE(smoothedLevels.size(), normalLevels.size() + 20);
  }
}

// A white quadrant x >= 255.75, y >= 200.25 (pixels) on the grey background. The samples
// shift the image by jx/16 and jy/16 of a pixel, jx and jy = -7, -5 .. 7. The centre of pixel
// column 255 is inside for the 2 shifts jx < -4, that of row 200 for the 6 shifts jy < 4;
// the columns and rows beyond are always inside and those before never. Every pixel's
// average is thus known exactly, rounding included: with n of 64 samples white it is
// (n × 255 + (64 - n) × 128 + 32) >> 6, for example 160 for n = 16, where truncation gives 159.
// The vertical edge lies at the last column of the first tile column.
TEST_F(SupersampledRender, AveragesAnEightByEightGridOfSubpixelShifts) {
  setWhiteMesh({{255, 200, 0, 0}, {2000, 200, 0, 0}, {255, 2000, 0, 0}, {2000, 2000, 0, 0}}, opaqueQuadCode);

  // Of the 8 shifts along one axis, how many put the pixel's centre inside the quadrant.
  const auto insideShifts = [](int pixel, int edgePixel, int atEdge) {
    return pixel < edgePixel ? 0 : pixel == edgePixel ? atEdge : 8;
  };
  const std::pair<int, int> sizes[] = {{640, 480}, {321, 240}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    setUpPixelFrame(width, height);
    renderSupersampled(session().models, session().sceneGl, session().interaction, sceneViewport(session()));
    const std::vector<uint8_t> pixels = readPixels(width, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int inside = insideShifts(x, 255, 2) * insideShifts(y, 200, 6);
        const auto expected = static_cast<uint8_t>((inside * 255 + (64 - inside) * 128 + 32) >> 6);
        const Rgb actual = rgbAt(pixels, width, x, y);
        if (actual != Rgb{expected, expected, expected} && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int{actual[0]} << " instead of " << int{expected};
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The matrices as found and the state a whole render leaves, for a 641 pixels wide viewport.
void expectStateOfAWholeRender(const std::array<double, 16>& modelview, const std::array<double, 16>& projection) {
  EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_EQ(currentMatrix(GL_MODELVIEW_MATRIX), modelview);
  EXPECT_EQ(currentMatrix(GL_PROJECTION_MATRIX), projection);
  EXPECT_EQ(integerState(GL_PACK_ALIGNMENT), 8);
  EXPECT_EQ(integerState(GL_PACK_ROW_LENGTH), 0);
  EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 8);
  EXPECT_EQ(integerState(GL_UNPACK_ROW_LENGTH), 641);
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(tileTexture));
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
  EXPECT_EQ(integerState(GL_DEPTH_WRITEMASK), GL_TRUE);
  for (GLenum disabled : {GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DITHER}) {
    EXPECT_EQ(glIsEnabled(disabled), GL_FALSE) << "capability 0x" << std::hex << disabled;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SupersampledRender, LeavesMatricesAndStateAsDescribed) {
  setUpFrame(641, 400);
  const std::array<double, 16> modelview = currentMatrix(GL_MODELVIEW_MATRIX);
  const std::array<double, 16> projection = currentMatrix(GL_PROJECTION_MATRIX);
  renderSupersampled(session().models, session().sceneGl, session().interaction, sceneViewport(session()));
  expectStateOfAWholeRender(modelview, projection);
}

// How often the render asked whether to give way, and at which ask the answer is yes.
int giveWayAsks = 0;
int giveWayAtAsk = 0;

bool giveWayAtTheChosenAsk() { return ++giveWayAsks == giveWayAtAsk; }

// Asked before every sample but the first, the check gives the render up at once: no title,
// and the matrices and the state as a whole render leaves them.
TEST_F(SupersampledRender, GivesWayBeforeAnySampleButTheFirst) {
  struct Case {
    int yesAtAsk;
    int expectedAsks;
  };
  const Case cases[] = {{1, 1}, {40, 40}, {63, 63}, {0, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yes at ask " << c.yesAtAsk);
    giveWayAsks = 0;
    giveWayAtAsk = c.yesAtAsk;
    setUpFrame(641, 400);
    glEnable(GL_DITHER);
    const std::array<double, 16> modelview = currentMatrix(GL_MODELVIEW_MATRIX);
    const std::array<double, 16> projection = currentMatrix(GL_PROJECTION_MATRIX);
    const std::optional<std::string> title = renderSupersampled(session().models, session().sceneGl,
                                                                session().interaction, sceneViewport(session()),
                                                                giveWayAtTheChosenAsk);
    EXPECT_EQ(giveWayAsks, c.expectedAsks);
    EXPECT_EQ(title.has_value(), c.yesAtAsk == 0);
    expectStateOfAWholeRender(modelview, projection);
  }
}

TEST_F(SupersampledRender, CreatesTheTileTextureOnceAndReusesIt) {
  setUpFrame(640, 480);
  tileTexture = 0;  // as at start-up; the name an earlier test made stays allocated
  const int namesBefore = textureNamesInUse();
  renderSupersampled(session().models, session().sceneGl, session().interaction, sceneViewport(session()));
  const uint32_t created = tileTexture;
  ASSERT_NE(created, 0u);
  EXPECT_EQ(glIsTexture(created), GL_TRUE);
  EXPECT_EQ(textureNamesInUse(), namesBefore + 1);

  for (int call = 0; call < 2; ++call) {
    setUpFrame(640, 480);
    renderSupersampled(session().models, session().sceneGl, session().interaction, sceneViewport(session()));
    EXPECT_EQ(tileTexture, created);
    EXPECT_EQ(textureNamesInUse(), namesBefore + 1);
  }
}

TEST_F(SupersampledRender, ReportsTheTimesAsTheWindowTitle) {
  setUpFrame(640, 480);
  const std::string title =
      renderSupersampled(session().models, session().sceneGl, session().interaction, sceneViewport(session()))
          .value_or("");
  EXPECT_TRUE(std::regex_match(title, std::regex("read [0-9]+ ms, write [0-9]+ ms\n"))) << title;
}

// An empty viewport reads nothing back and draws no tile, but still reports and restores.
TEST_F(SupersampledRender, EmptyViewportStillReportsTheTimes) {
  const std::pair<int, int> sizes[] = {{0, 480}, {640, 0}, {0, 0}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    setUpFrame(640, 480);
    session().viewportWidth = width;
    session().viewportHeight = height;
    const std::array<double, 16> projection = currentMatrix(GL_PROJECTION_MATRIX);
    EXPECT_TRUE(std::regex_match(renderSupersampled(session().models, session().sceneGl, session().interaction,
                                                    sceneViewport(session()))
                                     .value_or(""),
                                 std::regex("read [0-9]+ ms, write [0-9]+ ms\n")));
    EXPECT_EQ(currentMatrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
