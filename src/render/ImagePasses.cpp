// The passes of a rendered image set beyond the frame itself: the camera-space normals with
// their depth, and the read-backs that turn the buffers into top-down pictures.

#include "render/ImagePasses.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "state/ModelGl.h"
#include "render/PosedTriangles.h"
#include "render/FlatPassState.h"
#include "render/SkinnedDrawing.h"
#include "render/SmoothNormals.h"

namespace {

// One corner of the normal pass's triangles: eye-space position, colour and texel.
struct NormalVertex {
  float position[3] = {};
  uint8_t rgba[4] = {0, 0, 0, 255};
  float texCoord[2] = {};
};

// The pass's triangles, kept between views so a view allocates nothing once the first has
// sized them: the colour-only surfaces, and the cut-outs by texture.
struct NormalTriangles {
  std::vector<NormalVertex> surfaces;
  std::vector<std::vector<NormalVertex>> cutOuts;
  std::vector<GLuint> cutOutTextures;
};

NormalTriangles normalTriangles;

Vector3 eyePoint(const Matrix4& modelview, const Vector3& p) {
  const Vector4 e = transformPoint(modelview, p.x, p.y, p.z);
  return {e.x, e.y, e.z};
}

uint8_t normalByte(double component) {
  const long value = std::lround((component + 1.0) * 0.5 * 255.0);
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

Vector3 eyeDirection(const Matrix4& modelview, const Vector3& d) {
  return eyePoint(modelview, d) - eyePoint(modelview, {0.0, 0.0, 0.0});
}

// A triangle of the pass before its corners' normals are known: how it is drawn.
struct PendingTriangle {
  bool cutOut = false;
  GLuint texture = 0;
  float texCoords[3][2] = {};
};

// The pass's triangles as collected, kept between views as normalTriangles is.
struct CollectedTriangles {
  std::vector<ShadedTriangle> shaded;
  std::vector<PendingTriangle> pending;
  std::vector<Vector3> cornerNormals;
};

CollectedTriangles collected;

std::vector<NormalVertex>& cutOutBucket(GLuint texture) {
  for (size_t i = 0; i < normalTriangles.cutOutTextures.size(); ++i) {
    if (normalTriangles.cutOutTextures[i] == texture) return normalTriangles.cutOuts[i];
  }
  normalTriangles.cutOutTextures.push_back(texture);
  if (normalTriangles.cutOuts.size() < normalTriangles.cutOutTextures.size()) normalTriangles.cutOuts.emplace_back();
  return normalTriangles.cutOuts[normalTriangles.cutOutTextures.size() - 1];
}

// The nearest and farthest eye distance of the triangles collected (along the view axis).
struct DepthRange {
  double nearest = 0.0;
  double farthest = 0.0;
  bool empty = true;

  void add(double distance) {
    nearest = empty ? distance : std::min(nearest, distance);
    farthest = empty ? distance : std::max(farthest, distance);
    empty = false;
  }
};

// The GL texture a cut-out is drawn with in gl: 0 for none, or one not uploaded.
GLuint cutOutTextureName(const ModelGl& gl, const PosedTriangle& triangle) {
  const std::vector<uint32_t>& names = triangle.skinned ? gl.skinTextures : gl.textures;
  const auto index = static_cast<size_t>(triangle.texture);
  return triangle.texture >= 0 && index < names.size() ? names[index] : 0;
}

// Collects the scene's triangles in eye space, the parts' corners grouped by bone and the
// skinned meshes' by model, with the skinned meshes' own normals where they have them.
DepthRange collectShadedTriangles(const std::vector<Model>& scene, const std::vector<ModelGl>& caches,
                                  const Matrix4& modelview) {
  DepthRange range;
  collected.shaded.clear();
  collected.pending.clear();
  int group = -1;
  const void* lastOwner = nullptr;
  for (size_t m = 0; m < scene.size(); ++m) {
    const ModelGl& gl = modelGlAt(caches, m);
    const SkinnedMesh* skin = scene[m].skin.get();
    visitPosedTriangles(scene[m], [&](const PosedTriangle& triangle) {
      ShadedTriangle& shaded = collected.shaded.emplace_back();
      const void* owner = triangle.skinned ? static_cast<const void*>(skin) : static_cast<const void*>(triangle.bone);
      if (group < 0 || owner != lastOwner) ++group;
      lastOwner = owner;
      shaded.group = group;
      shaded.orientByVolume = !triangle.skinned;
      PendingTriangle& pending = collected.pending.emplace_back();
      pending.cutOut = triangle.cutOut;
      if (triangle.cutOut) pending.texture = cutOutTextureName(gl, triangle);
      for (int i = 0; i < 3; ++i) {
        shaded.corners[i] = eyePoint(modelview, triangle.corners[i]);
        range.add(-shaded.corners[i].z);
        if (triangle.skinned && skin != nullptr) {
          shaded.given[i] = eyeDirection(modelview, posedSkinNormal(*skin, triangle.skinVertices[i]));
        }
        pending.texCoords[i][0] = static_cast<float>(triangle.texCoords[i][0]);
        pending.texCoords[i][1] = static_cast<float>(triangle.texCoords[i][1]);
      }
    });
  }
  return range;
}

// The colour of a camera-space normal as the normal-map models read it: red for a surface
// facing left, green facing up, blue facing the viewer.
void setNormalColour(const Vector3& n, uint8_t rgba[4]) {
  rgba[0] = normalByte(-n.x);
  rgba[1] = normalByte(n.y);
  rgba[2] = normalByte(n.z);
}

// Fills the pass's vertex lists from the collected triangles, each corner coloured by its
// smooth normal: the colour-only surfaces, and the cut-outs by texture.
DepthRange collectNormalTriangles(const std::vector<Model>& scene, const std::vector<ModelGl>& caches,
                                  const Matrix4& modelview) {
  const DepthRange range = collectShadedTriangles(scene, caches, modelview);
  smoothNormals(collected.shaded, collected.cornerNormals);
  normalTriangles.surfaces.clear();
  normalTriangles.cutOutTextures.clear();
  for (std::vector<NormalVertex>& bucket : normalTriangles.cutOuts) bucket.clear();
  for (size_t t = 0; t < collected.shaded.size(); ++t) {
    const PendingTriangle& pending = collected.pending[t];
    std::vector<NormalVertex>& out = pending.cutOut ? cutOutBucket(pending.texture) : normalTriangles.surfaces;
    for (int i = 0; i < 3; ++i) {
      NormalVertex& v = out.emplace_back();
      const Vector3& eye = collected.shaded[t].corners[i];
      v.position[0] = static_cast<float>(eye.x);
      v.position[1] = static_cast<float>(eye.y);
      v.position[2] = static_cast<float>(eye.z);
      setNormalColour(collected.cornerNormals[t * 3 + static_cast<size_t>(i)], v.rgba);
      if (!pending.cutOut) continue;
      v.texCoord[0] = pending.texCoords[i][0];
      v.texCoord[1] = pending.texCoords[i][1];
    }
  }
  return range;
}

// The perspective projection with its near and far planes moved in to the range, never past
// the projection's own (so nothing is clipped that it would draw): x and y map as before.
Matrix4 narrowedProjection(const Matrix4& projection, const DepthRange& range) {
  const double p10 = projection.m[10];
  const double p14 = projection.m[14];
  // p10 = -(f + n) / (f - n) and p14 = -2 f n / (f - n) give n and f back.
  const double near = p14 / (p10 - 1.0);
  const double far = p14 / (p10 + 1.0);
  if (range.empty || !(near > 0.0) || !(far > near)) return projection;
  const double n = std::clamp(range.nearest * 0.999, near, far);
  const double f = std::clamp(range.farthest * 1.001, near, far);
  if (!(f > n)) return projection;
  Matrix4 narrowed = projection;
  narrowed.m[10] = -(f + n) / (f - n);
  narrowed.m[14] = -2.0 * f * n / (f - n);
  return narrowed;
}

void drawNormalVertices(const std::vector<NormalVertex>& vertices, bool textured) {
  if (vertices.empty()) return;
  glVertexPointer(3, GL_FLOAT, sizeof(NormalVertex), vertices[0].position);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(NormalVertex), vertices[0].rgba);
  if (textured) glTexCoordPointer(2, GL_FLOAT, sizeof(NormalVertex), vertices[0].texCoord);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

void setNormalPassState() {
  setFlatPassState();
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Reads the buffer drawn into with the pixel store packed tight.
void readDrawBuffer(int width, int height, GLenum format, GLenum type, void* pixels) {
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glReadBuffer(static_cast<GLenum>(drawBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glReadPixels(0, 0, width, height, format, type, pixels);
  glPopClientAttrib();
}

// The read-backs, kept between views so that a job allocates them once.
std::vector<uint8_t> bottomUpPixels;
std::vector<float> bottomUpDepth;

}  // namespace

void bottomUpRgbaToRgb(const std::vector<uint8_t>& bottomUpRgba, int width, int height, std::vector<uint8_t>& rgb) {
  const size_t w = static_cast<size_t>(width);
  rgb.resize(w * static_cast<size_t>(height) * 3);
  for (int row = 0; row < height; ++row) {
    const uint8_t* source = bottomUpRgba.data() + w * 4 * static_cast<size_t>(height - 1 - row);
    uint8_t* target = rgb.data() + w * 3 * static_cast<size_t>(row);
    // Each pixel's four bytes in one copy, the fourth overwritten by the next pixel's red; the
    // row's last pixel copies three, so nothing past the row is written.
    for (size_t x = 0; x + 1 < w; ++x) std::memcpy(target + x * 3, source + x * 4, 4);
    if (w > 0) std::memcpy(target + (w - 1) * 3, source + (w - 1) * 4, 3);
  }
}

void readColorRgb(int width, int height, std::vector<uint8_t>& rgb) {
  bottomUpPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  readDrawBuffer(width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUpPixels.data());
  bottomUpRgbaToRgb(bottomUpPixels, width, height, rgb);
}

Matrix4 drawNormalPass(const std::vector<Model>& scene, const std::vector<ModelGl>& caches) {
  Matrix4 modelview;
  Matrix4 projection;
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview.m);
  glGetDoublev(GL_PROJECTION_MATRIX, projection.m);
  const Matrix4 narrowed = narrowedProjection(projection, collectNormalTriangles(scene, caches, modelview));
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixd(narrowed.m);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  setNormalPassState();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  drawNormalVertices(normalTriangles.surfaces, false);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.0f, -1.0f);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (size_t i = 0; i < normalTriangles.cutOutTextures.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, normalTriangles.cutOutTextures[i]);
    drawNormalVertices(normalTriangles.cutOuts[i], true);
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopClientAttrib();
  glPopAttrib();
  return narrowed;
}

void readEyeDepth(int width, int height, const Matrix4& projection, std::vector<float>& depth) {
  const size_t w = static_cast<size_t>(width);
  bottomUpDepth.resize(w * static_cast<size_t>(height));
  readDrawBuffer(width, height, GL_DEPTH_COMPONENT, GL_FLOAT, bottomUpDepth.data());
  depth.resize(bottomUpDepth.size());
  // Clip z = p10 ze + p14 and clip w = -ze, so window depth d gives ze = -p14 / (2d - 1 + p10).
  const double p10 = projection.m[10];
  const double p14 = projection.m[14];
  for (int row = 0; row < height; ++row) {
    const float* source = bottomUpDepth.data() + w * static_cast<size_t>(height - 1 - row);
    float* target = depth.data() + w * static_cast<size_t>(row);
    for (size_t x = 0; x < w; ++x) {
      const double d = source[x];
      // The background, most of the picture, is cleared to the far plane: no division for it.
      if (!(d < 1.0)) {
        target[x] = 0.0f;
        continue;
      }
      const double denominator = 2.0 * d - 1.0 + p10;
      const double distance = denominator != 0.0 ? p14 / denominator : 0.0;
      target[x] = std::isfinite(distance) && distance > 0.0 ? static_cast<float>(distance) : 0.0f;
    }
  }
}
