#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Matrix4.h"
#include "model/RgbaImage.h"

struct Model;

// Most bones one vertex of a skinned mesh follows.
inline constexpr int skinInfluences = 4;

// How a run of a skinned mesh's triangles is drawn, as the archive's kinds of primitive are:
// coloured and opaque, coloured at alpha 0.5 and blended, or a textured cut-out.
enum class SkinnedKind { Opaque, Translucent, Textured };

// Triangles of one kind (and texture) that one bone carries most of the weight of: a run of
// the mesh's indices.
struct SkinnedRange {
  SkinnedKind kind = SkinnedKind::Opaque;
  int texture = 0;       // Textured: index into the skin's textures
  int bone = 0;          // the bone the triangles' corners are weighted to most, all corners summed
  uint32_t first = 0;    // first index of the run
  uint32_t count = 0;    // indices in the run, three a triangle
  uint32_t lowest = 0;   // the least vertex index the run names
  uint32_t highest = 0;  // the greatest vertex index the run names
};

// How a textured run shows one of the skin's images: each texel's colour tinted, and drawn
// whole or not at all.
struct SkinTexture {
  int image = 0;                                // index into the skin's images
  std::array<float, 3> tint{1.0f, 1.0f, 1.0f};  // linear factor on the image's colours
  bool cutOut = false;                          // texels whose alpha is below cutoff are not drawn; else all are opaque
  float cutoff = 0.5f;                          // 0 .. 1
};

// The posed vertices of a skinned mesh and the bone matrices they were posed with.
struct SkinnedPose {
  std::vector<float> positions;  // x, y, z per vertex, in the model's frame
  // Per bone index: columns x, y, z, translation; the turn since the rest pose.
  std::vector<std::array<float, 12>> matrices;
};

// A character's own triangles, drawn by linear blend skinning from its bones' pose in place of
// per-bone mesh parts. Every vertex is in the model's frame (that of the bones' meshes: y down,
// the character facing -z) as the rest pose places it.
struct SkinnedMesh {
  std::vector<float> positions;  // x, y, z per vertex
  // x, y, z per vertex: the file's own unit normal (the mean of those of the corners the vertex
  // stands for); empty when the file gives none for some corner
  std::vector<float> normals;
  std::vector<float> colors;     // r, g, b, a per vertex as shown (sRGB); white for cut-outs
  std::vector<float> texCoords;  // s, t per vertex across its run's image (repeating); 0 for coloured ones
  std::vector<std::array<uint8_t, skinInfluences>> bones;  // per vertex: indices into the model's bones
  std::vector<std::array<float, skinInfluences>> weights;  // per vertex: summing to 1, unused ones 0
  std::vector<uint32_t> indices;                           // three a triangle, in the order of ranges
  // In drawing order: opaque, translucent, then cut-outs by texture; within a kind by bone.
  std::vector<SkinnedRange> ranges;
  std::vector<RgbaImage> images;      // the character's own pictures, as its file holds them
  std::vector<SkinTexture> textures;  // what the textured runs show of them
  // Per bone: from the model's frame to the bone's mesh frame in the rest pose, the pose the
  // positions are in (set by attachSkin).
  std::vector<Matrix4> restInverse;
  // Per bone: the vertices that follow it with some weight, in index order (set by attachSkin),
  // so that a turn of a few bones poses their vertices alone.
  std::vector<std::vector<uint32_t>> followers;
  // Written by the drawing whenever the bones' pose has changed since it last posed them.
  SkinnedPose posed;

  size_t vertexCount() const { return positions.size() / 3; }
};

// Gives model the skinned mesh, which takes the place of its bones' mesh parts: those are
// emptied, so that everything that draws or measures the parts sees the skin alone. The skin's
// positions are taken to be in the bones' rest orientations (restOrientation).
void attachSkin(Model& model, std::shared_ptr<SkinnedMesh> skin);
