// A skinned mesh posed on the processor into one vertex array and drawn with a few
// glDrawRangeElements a pass (the range spares GL a scan of the indices). The bones' matrices
// are worked out on every call (a few dozen matrix products), and only the vertices that follow
// a bone whose matrix changed are posed again, so the 128 soft-shadow passes of a frame pose
// once and a turned finger poses the finger's vertices alone. Nothing here allocates once the first pose has sized the array.

#include "render/SkinnedDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "model/BoneFrames.h"
#include "state/ModelGl.h"

namespace {

using BoneMatrix = std::array<float, 12>;

constexpr BoneMatrix unmoved{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
// One matrix for every index a vertex's byte can hold, so that no index reads past them: one
// naming a bone the model or its rest frames lack stays where the rest pose put it.
constexpr size_t boneIndexCount = 256;

// The columns x, y, z and the translation of an affine matrix, in single precision.
BoneMatrix boneMatrixOf(const Matrix4& m) {
  BoneMatrix out{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 3; ++row)
      out[static_cast<size_t>(column * 3 + row)] = static_cast<float>(m.m[column * 4 + row]);
  }
  return out;
}

// Per bone index: whether its matrix changed since the vertices were last posed.
using MovedBones = std::array<bool, boneIndexCount>;

// Each bone's turn from the rest pose to now, in the model's frame; moved says which changed.
// True when one did.
bool updateBoneMatrices(const Model& model, SkinnedMesh& skin, MovedBones& moved) {
  const size_t count = std::min(skin.restInverse.size(), boneIndexCount);
  const bool sized = skin.posed.matrices.size() == boneIndexCount;
  moved.fill(!sized);
  skin.posed.matrices.resize(boneIndexCount, unmoved);
  bool changed = !sized;
  const Matrix4 unplaced = translationMatrix(-model.position.x, -model.position.y, -model.position.z);
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& meshFrame) {
    const auto index = static_cast<size_t>(&bone - model.bones.data());
    if (index >= count) return;
    const BoneMatrix matrix = boneMatrixOf(unplaced * meshFrame * skin.restInverse[index]);
    if (matrix == skin.posed.matrices[index]) return;
    changed = true;
    moved[index] = true;
    skin.posed.matrices[index] = matrix;
  });
  return changed;
}

void poseVertex(SkinnedMesh& skin, size_t v) {
  const float* in = skin.positions.data() + 3 * v;
  const BoneMatrix* matrices = skin.posed.matrices.data();
  float px = 0.0f;
  float py = 0.0f;
  float pz = 0.0f;
  for (size_t k = 0; k < skinInfluences; ++k) {
    const float w = skin.weights[v][k];
    const float* m = matrices[skin.bones[v][k]].data();
    px += w * (m[0] * in[0] + m[3] * in[1] + m[6] * in[2] + m[9]);
    py += w * (m[1] * in[0] + m[4] * in[1] + m[7] * in[2] + m[10]);
    pz += w * (m[2] * in[0] + m[5] * in[1] + m[8] * in[2] + m[11]);
  }
  float* out = skin.posed.positions.data() + 3 * v;
  out[0] = px;
  out[1] = py;
  out[2] = pz;
}

// Poses the vertices that follow a moved bone: every vertex when all is set or when the moved
// bones' followers are most of the mesh, else those followers alone (a vertex of two moved bones
// twice, to the same place). The others would come out where they are, so a hand shape poses
// the fingers' vertices alone.
void poseVertices(SkinnedMesh& skin, const MovedBones& moved, bool all) {
  const size_t count = skin.vertexCount();
  skin.posed.positions.resize(count * 3);
  size_t following = 0;
  for (size_t bone = 0; bone < skin.followers.size(); ++bone) {
    if (moved[bone]) following += skin.followers[bone].size();
  }
  if (all || skin.followers.empty() || following >= count / 2) {
    for (size_t v = 0; v < count; ++v) poseVertex(skin, v);
    return;
  }
  for (size_t bone = 0; bone < skin.followers.size(); ++bone) {
    if (!moved[bone]) continue;
    for (const uint32_t v : skin.followers[bone]) poseVertex(skin, v);
  }
}

// What a content sends per vertex besides the position.
enum class Attributes { None, Colors, TexCoords };

void enableArrays(const SkinnedMesh& skin, Attributes attributes) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, skin.posed.positions.data());
  if (attributes == Attributes::Colors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, skin.colors.data());
  } else if (attributes == Attributes::TexCoords) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, skin.texCoords.data());
  }
}

void disableArrays() {
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

bool hasKind(const SkinnedMesh& skin, SkinnedKind kind) {
  return std::any_of(skin.ranges.begin(), skin.ranges.end(), [kind](const SkinnedRange& r) { return r.kind == kind; });
}

// Draws the runs of one kind. Without boneColor neighbouring runs of one texture share one
// glDrawElements; cut-outs bind their texture whenever it changes.
void drawKind(const Model& model, const ModelGl& gl, const SkinnedMesh& skin, SkinnedKind kind,
              const std::function<void(int)>& boneColor) {
  const std::vector<SkinnedRange>& ranges = skin.ranges;
  int boundTexture = -1;
  size_t i = 0;
  while (i < ranges.size()) {
    const SkinnedRange& start = ranges[i++];
    if (start.kind != kind) continue;
    uint32_t count = start.count;
    uint32_t lowest = start.lowest;
    uint32_t highest = start.highest;
    while (!boneColor && i < ranges.size() && ranges[i].kind == kind && ranges[i].texture == start.texture) {
      lowest = std::min(lowest, ranges[i].lowest);
      highest = std::max(highest, ranges[i].highest);
      count += ranges[i++].count;
    }
    if (start.bone >= model.boneCount()) continue;
    if (kind == SkinnedKind::Textured) {
      if (start.texture < 0 || static_cast<size_t>(start.texture) >= gl.skinTextures.size()) continue;
      if (start.texture != boundTexture)
        glBindTexture(GL_TEXTURE_2D, gl.skinTextures[static_cast<size_t>(start.texture)]);
      boundTexture = start.texture;
    }
    if (boneColor) boneColor(start.bone);
    glDrawRangeElements(GL_TRIANGLES, lowest, highest, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                        skin.indices.data() + start.first);
  }
}

void enableAlphaBlending() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawTranslucent(const Model& model, const ModelGl& gl, const SkinnedMesh& skin,
                     const std::function<void(int)>& boneColor) {
  if (!hasKind(skin, SkinnedKind::Translucent)) return;
  enableAlphaBlending();
  drawKind(model, gl, skin, SkinnedKind::Translucent, boneColor);
  glDisable(GL_BLEND);
}

void drawCutOuts(const Model& model, const ModelGl& gl, const SkinnedMesh& skin,
                 const std::function<void(int)>& boneColor) {
  if (!hasKind(skin, SkinnedKind::Textured)) return;
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawKind(model, gl, skin, SkinnedKind::Textured, boneColor);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
}

void drawOutlines(const Model& model, const ModelGl& gl, const SkinnedMesh& skin) {
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawKind(model, gl, skin, SkinnedKind::Opaque, {});
  drawKind(model, gl, skin, SkinnedKind::Textured, {});
  if (!hasKind(skin, SkinnedKind::Translucent)) return;
  glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
  drawTranslucent(model, gl, skin, {});
}

}  // namespace

void poseSkinnedMesh(const Model& model) {
  SkinnedMesh* skin = model.skin.get();
  if (skin == nullptr) return;
  const bool sized = skin->posed.positions.size() == skin->positions.size();
  MovedBones moved;
  if (updateBoneMatrices(model, *skin, moved) || !sized) poseVertices(*skin, moved, !sized);
}

Vector3 posedSkinNormal(const SkinnedMesh& skin, uint32_t vertex) {
  const size_t v = vertex;
  if (skin.normals.size() < (v + 1) * 3 || v >= skin.weights.size()) return {};
  const float* n = skin.normals.data() + v * 3;
  Vector3 turned;
  for (size_t k = 0; k < skinInfluences; ++k) {
    const size_t bone = skin.bones[v][k];
    if (bone >= skin.posed.matrices.size()) continue;
    const float* m = skin.posed.matrices[bone].data();
    const double w = skin.weights[v][k];
    turned = turned + Vector3(m[0] * n[0] + m[3] * n[1] + m[6] * n[2], m[1] * n[0] + m[4] * n[1] + m[7] * n[2],
                              m[2] * n[0] + m[5] * n[1] + m[8] * n[2]) *
                          w;
  }
  return turned;
}

void drawSkinnedContent(const Model& model, const ModelGl& gl, BoneContent content,
                        const std::function<void(int bone)>& boneColor) {
  const SkinnedMesh* skin = model.skin.get();
  if (skin == nullptr || skin->indices.empty()) return;
  poseSkinnedMesh(model);
  switch (content) {
    case BoneContent::Untextured:
      enableArrays(*skin, Attributes::Colors);
      drawKind(model, gl, *skin, SkinnedKind::Opaque, boneColor);
      drawTranslucent(model, gl, *skin, boneColor);
      break;
    case BoneContent::Textured:
      enableArrays(*skin, Attributes::TexCoords);
      drawCutOuts(model, gl, *skin, boneColor);
      break;
    case BoneContent::Wireframe:
      enableArrays(*skin, Attributes::None);
      drawOutlines(model, gl, *skin);
      break;
    case BoneContent::Geometry:
      enableArrays(*skin, Attributes::None);
      glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(skin->vertexCount() - 1),
                          static_cast<GLsizei>(skin->indices.size()), GL_UNSIGNED_INT, skin->indices.data());
      break;
    case BoneContent::CutOuts:
      enableArrays(*skin, Attributes::TexCoords);
      drawKind(model, gl, *skin, SkinnedKind::Textured, boneColor);
      break;
    case BoneContent::Surfaces:
      enableArrays(*skin, Attributes::None);
      drawKind(model, gl, *skin, SkinnedKind::Opaque, boneColor);
      drawKind(model, gl, *skin, SkinnedKind::Translucent, boneColor);
      break;
  }
  disableArrays();
}

void addSkinnedCorners(const Model& model, std::vector<Vector3>& corners) {
  const SkinnedMesh* skin = model.skin.get();
  if (skin == nullptr || skin->positions.empty()) return;
  poseSkinnedMesh(model);
  const std::vector<float>& p = skin->posed.positions;
  std::array<float, 3> low{p[0], p[1], p[2]};
  std::array<float, 3> high = low;
  for (size_t i = 0; i < p.size(); ++i) {
    low[i % 3] = std::min(low[i % 3], p[i]);
    high[i % 3] = std::max(high[i % 3], p[i]);
  }
  for (int corner = 0; corner < 8; ++corner) {
    corners.emplace_back(model.position.x + ((corner & 1) != 0 ? high[0] : low[0]),
                         model.position.y + ((corner & 2) != 0 ? high[1] : low[1]),
                         model.position.z + ((corner & 4) != 0 ? high[2] : low[2]));
  }
}
