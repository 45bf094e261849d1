// The tests' own painted character opened skinned, as the program opens a glTF model: its cut-
// outs drawn with its own images, whose colours a magnified view shows as the images hold them,
// and whose see-through texels it does not draw.

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowProc.h"
#include "gltf/SkinnedImport.h"
#include "model/Model.h"
#include "model/SkinTexels.h"
#include "model/SkinnedMesh.h"
#include "render/DrawLists.h"
#include "render/PoseThumbnail.h"
#include "render/ModelDrawing.h"
#include "render/RenderFixture.h"
#include "render/SkinTextureUpload.h"
#include "render/SkinnedDrawing.h"
#include "support/TestSession.h"
#include "support/ColorDifference.h"
#include "support/GltfTestModels.h"
#include "support/OffscreenGl.h"

namespace {

constexpr int leftForearm = 12;  // l_arm_lower: a textured box of the test humanoid
constexpr int width = 640;
constexpr int height = 480;

// What a pixel of the coordinate pass says of the surface in front: the texture it shows (-1
// for none) and where in it.
struct SurfacePixel {
  int texture = -1;
  double s = 0.0;
  double t = 0.0;
};

class SkinnedTexture : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    gltftest::ModelOptions options;
    options.textured = true;
    options.painted = true;
    const std::vector<uint8_t> glb =
        gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(gltftest::blenderNames), options));
    path = std::filesystem::temp_directory_path() / ("painted-" + std::to_string(::getpid()) + ".glb");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    std::string error;
    ImportReport report;
    auto skin = std::make_shared<SkinnedMesh>();
    ASSERT_TRUE(openGltfCharacter(path.string(), {}, session().archiveBytes, *skin, report, error)) << error;
    session().startModel.skin = skin;
    ASSERT_TRUE(initScene(session(), width, height, error)) << error;
    model = &session().models.front();
    ASSERT_EQ(glOf(*model).skinTextures.size(), skin->textures.size());
    useForearmView();
  }

  void TearDown() override {
    if (!session().models.empty()) {
      releaseDrawLists(glOf(session().models.front()));
      releaseSkinTextures(glOf(session().models.front()));
    }
    std::filesystem::remove(path);
    RenderTest::TearDown();
  }

  // A view from the front onto the left forearm's textured box, magnified so that a texel
  // covers several pixels.
  void useForearmView() {
    poseSkinnedMesh(*model);
    const SkinnedMesh& skin = *model->skin;
    Vector3 low{1e30, 1e30, 1e30};
    Vector3 high{-1e30, -1e30, -1e30};
    for (const SkinnedRange& range : skin.ranges) {
      if (range.kind != SkinnedKind::Textured || range.bone != leftForearm) continue;
      for (uint32_t i = range.first; i < range.first + range.count; ++i) {
        const Vector3 p = posedVertex(skin.indices[i]);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
      }
    }
    ASSERT_LE(low.x, high.x) << "the forearm carries textured triangles";
    const double half = std::min(high.x - low.x, high.y - low.y) * 0.5;
    const double depth = high.z - low.z + 1000.0;
    const Vector3 centre = (low + high) * 0.5;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The model's y runs down and its front faces -z: the view turns half a turn about x.
    const double aspect = static_cast<double>(width) / height;
    glOrtho(centre.x - half * aspect, centre.x + half * aspect, -centre.y - half, -centre.y + half, centre.z - depth,
            centre.z + depth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(1.0, -1.0, -1.0);
  }

  // Vertex v of the skin as posed, in the scene.
  Vector3 posedVertex(uint32_t v) const {
    const std::vector<float>& p = model->skin->posed.positions;
    return Vector3(p[3 * v], p[3 * v + 1], p[3 * v + 2]) + model->position;
  }

  // The model as the frame's solid pass draws it, on black.
  std::vector<uint8_t> drawnPixels() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawModelSolid(*model, glOf(*model));
    return readPixels(width, height);
  }

  // Per pixel, which texture the frontmost triangle shows and where: every triangle drawn
  // untextured, a textured one with its coordinates as red and green and its texture in blue.
  std::vector<SurfacePixel> surfacePixels() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const SkinnedMesh& skin = *model->skin;
    glBegin(GL_TRIANGLES);
    for (const SkinnedRange& range : skin.ranges) {
      const bool textured = range.kind == SkinnedKind::Textured;
      for (uint32_t i = range.first; i < range.first + range.count; ++i) {
        const uint32_t v = skin.indices[i];
        if (textured) {
          glColor3d(skin.texCoords[2 * v], skin.texCoords[2 * v + 1], (range.texture + 1) / 4.0);
        } else {
          glColor3d(0.0, 0.0, 0.0);
        }
        const Vector3 p = posedVertex(v);
        glVertex3d(p.x, p.y, p.z);
      }
    }
    glEnd();
    const std::vector<uint8_t> pixels = readPixels(width, height);
    std::vector<SurfacePixel> surface(static_cast<size_t>(width * height));
    for (size_t i = 0; i < surface.size(); ++i) {
      const int texture = static_cast<int>(std::lround(pixels[4 * i + 2] * 4.0 / 255.0)) - 1;
      surface[i] = {texture, pixels[4 * i] / 255.0, pixels[4 * i + 1] / 255.0};
    }
    return surface;
  }

  // The pixels that any triangle of another bone than the forearm covers, in front or behind.
  std::vector<bool> otherBonesCover() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3d(1.0, 1.0, 1.0);
    const SkinnedMesh& skin = *model->skin;
    glBegin(GL_TRIANGLES);
    for (const SkinnedRange& range : skin.ranges) {
      if (range.bone == leftForearm) continue;
      for (uint32_t i = range.first; i < range.first + range.count; ++i) {
        const Vector3 p = posedVertex(skin.indices[i]);
        glVertex3d(p.x, p.y, p.z);
      }
    }
    glEnd();
    glEnable(GL_DEPTH_TEST);
    const std::vector<uint8_t> pixels = readPixels(width, height);
    std::vector<bool> covered(static_cast<size_t>(width * height));
    for (size_t i = 0; i < covered.size(); ++i) covered[i] = pixels[4 * i] > 0;
    return covered;
  }

  std::filesystem::path path;
  Model* model = nullptr;
};

// The depth buffer, a value per pixel, bottom row first.
std::vector<float> readDepths() {
  std::vector<float> depths(static_cast<size_t>(width * height));
  glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  return depths;
}

// The shown texel at column x, row y (repeating), as RGBA.
std::array<uint8_t, 4> texelAt(const RgbaImage& image, int x, int y) {
  x = ((x % image.width) + image.width) % image.width;
  y = ((y % image.height) + image.height) % image.height;
  const uint8_t* p =
      &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Magnified, each pixel of the forearm's cut-outs (where no other bone's triangles lie) shows the linear blend of the four texels around its
// coordinates, as the image holds them: the mean colour difference over the wholly opaque
// texels is a fraction of what the archive's 16-colour palettes give (a mean of about 5),
// and where all four texels are see-through the front surface is not drawn: what lies behind
// it shows.
TEST_F(SkinnedTexture, ShowsTheImagesOwnColoursAndNothingWhereTheyAreSeeThrough) {
  const std::vector<uint8_t> drawn = drawnPixels();
  const std::vector<float> drawnDepths = readDepths();
  const std::vector<SurfacePixel> surface = surfacePixels();
  const std::vector<float> frontDepths = readDepths();
  const std::vector<bool> others = otherBonesCover();
  const SkinnedMesh& skin = *model->skin;
  std::vector<RgbaImage> shown;
  for (const SkinTexture& texture : skin.textures) shown.push_back(shownTexels(skin, texture));
  double total = 0.0;
  size_t opaque = 0;
  size_t clear = 0;
  size_t clearDrawn = 0;
  for (int y = 1; y + 1 < height; ++y) {
    for (int x = 1; x + 1 < width; ++x) {
      const auto at = static_cast<size_t>(y * width + x);
      const SurfacePixel& here = surface[at];
      if (here.texture < 0 || static_cast<size_t>(here.texture) >= shown.size() || others[at]) continue;
      // Away from the triangles' edges, where the two passes may cover pixels differently, and
      // on a surface seen magnified (the coordinates change by at most two 255ths a pixel), not
      // one seen edge-on, which mipmapping rightly blurs.
      bool inside = true;
      for (const size_t next : {at - 1, at + 1, at - width, at + width}) {
        const SurfacePixel& n = surface[next];
        inside = inside && n.texture == here.texture && std::fabs(n.s - here.s) < 2.5 / 255.0 &&
                 std::fabs(n.t - here.t) < 2.5 / 255.0;
      }
      if (!inside) continue;
      const RgbaImage& image = shown[static_cast<size_t>(here.texture)];
      const double u = here.s * image.width - 0.5;
      const double v = here.t * image.height - 0.5;
      const int x0 = static_cast<int>(std::floor(u));
      const int y0 = static_cast<int>(std::floor(v));
      const double fu = u - x0;
      const double fv = v - y0;
      std::array<double, 3> blend{};
      int alphaSum = 0;
      for (int k = 0; k < 4; ++k) {
        const std::array<uint8_t, 4> texel = texelAt(image, x0 + k % 2, y0 + k / 2);
        const double w = (k % 2 == 0 ? 1.0 - fu : fu) * (k / 2 == 0 ? 1.0 - fv : fv);
        for (size_t c = 0; c < 3; ++c) blend[c] += w * texel[c];
        alphaSum += texel[3];
      }
      // The coordinates are read to a 255th: clear only a texel away from any opaque one.
      for (int dy = -1; dy <= 2 && alphaSum == 0; ++dy) {
        for (int dx = -1; dx <= 2; ++dx) alphaSum += texelAt(image, x0 + dx, y0 + dy)[3];
      }
      const uint8_t* p = &drawn[4 * at];
      if (alphaSum == 4 * 255) {
        const std::array<uint8_t, 3> expected{static_cast<uint8_t>(std::lround(blend[0])),
                                              static_cast<uint8_t>(std::lround(blend[1])),
                                              static_cast<uint8_t>(std::lround(blend[2]))};
        total += gltftest::labDifference({p[0], p[1], p[2]}, expected);
        ++opaque;
      } else if (alphaSum == 0) {
        ++clear;
        // Drawn: the front surface's depth, not that of what lies behind it.
        clearDrawn += drawnDepths[at] <= frontDepths[at] + 1e-5f ? 1 : 0;
      }
    }
  }
  ASSERT_GT(opaque, 10000u) << "the forearm's painted texels fill much of the view";
  const double mean = total / static_cast<double>(opaque);
  RecordProperty("meanDeltaE", std::to_string(mean));
  EXPECT_LT(mean, 1.5) << "mean colour difference from the image over " << opaque << " pixels";
  ASSERT_GT(clear, 1000u) << "the view shows the hole in the forearm's image";
  EXPECT_EQ(clearDrawn, 0u) << "see-through texels drawn over " << clear << " pixels";
}

// The pose library's thumbnail of the character frames its skin: its bones hold no vertices
// of their own to measure.
TEST_F(SkinnedTexture, APoseThumbnailShowsTheSkinnedCharacter) {
  std::vector<Quaternion> rest;
  for (const Bone& bone : model->bones) rest.push_back(bone.orientation);
  const uint32_t texture = renderPoseThumbnail(*model, glOf(*model), rest);
  ASSERT_NE(texture, 0u);
  std::vector<uint8_t> rgb(static_cast<size_t>(poseThumbnailSize * poseThumbnailSize * 3));
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  deletePoseThumbnail(texture);
  size_t figure = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (std::abs(rgb[i] - 128) > 8 || std::abs(rgb[i + 1] - 128) > 8 || std::abs(rgb[i + 2] - 128) > 8) ++figure;
  }
  EXPECT_GT(figure, rgb.size() / 3 / 40) << "the character, arms out, covers a fortieth of the thumbnail at least";
}

}  // namespace
