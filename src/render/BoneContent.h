#pragma once

#include <cstdint>
#include <span>

struct Bone;

// What of one bone's own mesh part a drawing shows: the step of the hierarchy walk at each bone.
enum class BoneContent {
  Untextured,  // the colour-only primitives, translucent ones blended
  Textured,    // the cut-out triangles with their texture, blending, alpha test and white
  Wireframe,   // white outlines of every primitive, then the bone line in unfogged yellow
  Geometry,    // every primitive with no colour or state of its own
  CutOuts,     // the cut-out triangles with their texture bound and no other state
  Surfaces,    // the colour-only primitives with no colour or state of their own
};
inline constexpr int boneContentCount = 6;

// The model's textures and texel scales, as the textured contents use them.
struct ContentTextures {
  std::span<const uint32_t> textures;  // one GL texture name per palette; a page past them binds 0
  double uScale = 0.0;
  double vScale = 0.0;
};

// How the primitives reach GL. PerPrimitive: each primitive sets its state, draws in its own
// glBegin/glEnd and switches its state off again. Batched: state is switched only where it
// changes from one primitive to the next (a texture is bound only when the page changes) and
// off at the end, and the primitives under one state share one glBegin(GL_TRIANGLES), a strip
// as its two triangles in the strip's own order. Both give the same pixels and leave the same
// state behind.
enum class PrimitiveBatching { PerPrimitive, Batched };

// Sends the content of bone in its own frame (no walk, no transform), in primitive order.
void emitBoneContent(const Bone& bone, BoneContent content, const ContentTextures& textures,
                     PrimitiveBatching batching);

// Draws the content of bone in the current frame: through its compiled display lists when
// lists (the first of them, see DrawLists.h) is not 0, which then ignores textures, else per
// primitive.
void drawBoneContent(const Bone& bone, uint32_t lists, BoneContent content, const ContentTextures& textures);
