#include "render/Supersampled.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

#include "render/Accumulate.h"
#include "render/BoneHighlight.h"
#include "render/ReferenceDrawing.h"
#include "render/ScenePasses.h"
#include "state/SceneViewport.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#else
#include <chrono>
#endif

uint32_t tileTexture = 0;

namespace {

// Offsets of the 8 × 8 sample grid, in sixteenths of a pixel on each axis.
constexpr int jitterFirst = -7;
constexpr int jitterLast = 7;
constexpr int jitterStep = 2;

// The read-back image layout: four bytes per pixel, rows padded to an even pixel count,
// which the pack and unpack alignment of 8 gives.
constexpr int bytesPerPixel = 4;
constexpr GLint rowAlignment = 8;

void setPixelStore() {
  glPixelStorei(GL_PACK_ALIGNMENT, rowAlignment);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, rowAlignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// One jittered rendering of the scene over the reference image (when given), with the
// projection matrix current on entry and exit.
void renderSample(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                  const InteractionState& interaction, const GLdouble* savedProjection, double offsetX, double offsetY,
                  const SceneViewport& scene, const ReferenceImage* reference) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (reference != nullptr) drawReferenceImage(*reference, scene, scene.x + scene.width, scene.y + scene.height);
  glLoadIdentity();
  glTranslated(offsetX, offsetY, 0.0);
  glMultMatrixd(savedProjection);
  glMatrixMode(GL_MODELVIEW);
  drawShadowPass(models, sceneGl, interaction);
  drawModelPass(models, sceneGl, interaction);
  drawHoveredBone(sceneGl, interaction);
  glMatrixMode(GL_PROJECTION);
}

// Read-back images kept before they are added into the sums in one pass, so that the
// 16-bit sums are read and written once per batch rather than once per sample.
constexpr int samplesPerPass = 4;
constexpr int samplesPerAxis = (jitterLast - jitterFirst) / jitterStep + 1;
static_assert(samplesPerAxis * samplesPerAxis % samplesPerPass == 0, "the samples fill whole batches");

using SampleImages = std::array<std::vector<uint8_t>, samplesPerPass>;

// Renders and reads back all 64 samples of the scene's area, each into the next free image, and adds each full
// batch into the sums; adds the ticks spent reading to readTicks. Before every sample but the
// first asks giveWay (when given), and returns false at once when it says to stop.
bool renderAndAccumulate(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                         const InteractionState& interaction, const GLdouble* savedProjection,
                         const SceneViewport& scene, std::vector<uint16_t>& sums, SampleImages& images,
                         const GiveWayCheck& giveWay, const ReferenceImage* reference, int64_t& readTicks) {
  const int width = std::max(scene.width, 0);
  const int height = std::max(scene.height, 0);
  // One sixteenth of a pixel in normalised device coordinates is 1 / (8 × size); an empty
  // viewport has no pixels to shift.
  const double unitX = width > 0 ? 1.0 / (8.0 * width) : 0.0;
  const double unitY = height > 0 ? 1.0 / (8.0 * height) : 0.0;
  std::array<const uint8_t*, samplesPerPass> batch{};
  for (int slot = 0; slot < samplesPerPass; ++slot) batch[slot] = images[slot].data();
  int filled = 0;
  for (int jy = jitterFirst; jy <= jitterLast; jy += jitterStep) {
    for (int jx = jitterFirst; jx <= jitterLast; jx += jitterStep) {
      const bool first = jy == jitterFirst && jx == jitterFirst;
      if (!first && giveWay != nullptr && giveWay()) return false;
      renderSample(models, sceneGl, interaction, savedProjection, jx * unitX, jy * unitY, scene, reference);
      std::vector<uint8_t>& image = images[filled];
      const uint64_t t0 = readCycleCounter();
      if (!image.empty()) {
        glReadPixels(scene.x, scene.y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, image.data());
      }
      const uint64_t t1 = readCycleCounter();
      readTicks += static_cast<int64_t>(t1 - t0);
      if (++filled == samplesPerPass) {
        accumulateSamples(sums.data(), batch.data(), filled, sums.size());
        filled = 0;
      }
    }
  }
  return true;
}

// What the averaging and display switch off, switched off by a render given up before them,
// so that later frames are drawn under the same state either way.
void leaveDisplayState(int width) {
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DITHER);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  if (tileTexture != 0) glBindTexture(GL_TEXTURE_2D, tileTexture);
}

void createTileTexture() {
  const std::vector<uint8_t> zeros(static_cast<size_t>(tileSize) * tileSize * bytesPerPixel);
  glGenTextures(1, &tileTexture);
  glBindTexture(GL_TEXTURE_2D, tileTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tileSize, tileSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, zeros.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Uploads and draws every tile as a full square of the whole texture; the parts of edge
// tiles beyond the image fall outside the viewport.
void drawTiles(const std::vector<uint8_t>& image, int width, int height) {
  if (tileTexture == 0) {
    createTileTexture();
  }
  glEnable(GL_TEXTURE_2D);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glBindTexture(GL_TEXTURE_2D, tileTexture);
  glColor4d(1.0, 1.0, 1.0, 1.0);
  for (const ImageTile& tile : imageTiles(width, height)) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tile.width, tile.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    image.data() + tile.byteOffset);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2i(0, 0);
    glVertex2i(tile.x, tile.y);
    glTexCoord2i(1, 0);
    glVertex2i(tile.x + tileSize, tile.y);
    glTexCoord2i(0, 1);
    glVertex2i(tile.x, tile.y + tileSize);
    glTexCoord2i(1, 1);
    glVertex2i(tile.x + tileSize, tile.y + tileSize);
    glEnd();
  }
}

// Averages the samples and draws the result pixel for pixel; returns the ticks spent on
// the tile upload and drawing.
int64_t displayAverage(std::vector<uint8_t>& image, const std::vector<uint16_t>& sums, int width, int height) {
  glLoadIdentity();
  if (width > 0 && height > 0) {
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  }
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  averageSamples(image.data(), sums.data(), image.size());

  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DITHER);
  glDepthMask(GL_FALSE);

  const uint64_t t2 = readCycleCounter();
  drawTiles(image, width, height);
  const uint64_t t3 = readCycleCounter();
  return static_cast<int64_t>(t3 - t2);
}

}  // namespace

int paddedRowWidth(int width) { return (width + 1) & ~1; }

std::vector<ImageTile> imageTiles(int width, int height) {
  std::vector<ImageTile> tiles;
  const size_t rowWidth = static_cast<size_t>(paddedRowWidth(width));
  for (int ty = 0; ty < height; ty += tileSize) {
    for (int tx = 0; tx < width; tx += tileSize) {
      ImageTile tile;
      tile.x = tx;
      tile.y = ty;
      tile.width = std::min(tx + tileSize, width) - tx;
      tile.height = std::min(ty + tileSize, height) - ty;
      tile.byteOffset = bytesPerPixel * (static_cast<size_t>(ty) * rowWidth + static_cast<size_t>(tx));
      tiles.push_back(tile);
    }
  }
  return tiles;
}

std::string timingTitle(int64_t readTicks, int64_t writeTicks) {
  char text[64];
  std::snprintf(text, sizeof text, "read %" PRId64 " ms, write %" PRId64 " ms\n", readTicks / cyclesPerMillisecond,
                writeTicks / cyclesPerMillisecond);
  return text;
}

std::optional<std::string> renderSupersampled(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                                              const InteractionState& interaction, const SceneViewport& scene,
                                              GiveWayCheck giveWay, const ReferenceImage* reference) {
  const int width = std::max(scene.width, 0);
  const int height = std::max(scene.height, 0);
  const size_t bytes =
      static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(paddedRowWidth(width)) * static_cast<size_t>(height);
  std::vector<uint16_t> sums(bytes);
  SampleImages images;
  images.fill(std::vector<uint8_t>(bytes));

  setPixelStore();
  glMatrixMode(GL_PROJECTION);
  GLdouble savedProjection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, savedProjection);

  int64_t readTicks = 0;
  if (!renderAndAccumulate(models, sceneGl, interaction, savedProjection, scene, sums, images, giveWay, reference,
                           readTicks)) {
    leaveDisplayState(width);
    glLoadMatrixd(savedProjection);
    glMatrixMode(GL_MODELVIEW);
    return std::nullopt;
  }
  const int64_t writeTicks = displayAverage(images.front(), sums, width, height);

  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(savedProjection);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  return timingTitle(readTicks, writeTicks);
}

uint64_t readCycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  return __rdtsc();
#else
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
#endif
}
