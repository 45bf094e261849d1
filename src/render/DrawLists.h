#pragma once

#include <cstdint>

#include "render/BoneContent.h"

struct Bone;
struct Model;
struct ModelGl;

// Compiles the contents of every bone of model into display lists on the current context, one
// list per BoneContent, batched, into gl.boneLists, replacing any lists gl had. From then on
// the model's drawing calls the lists, which hold the mesh parts and gl's textures as they are
// now. Returns false, leaving the bones drawn per primitive, when the context gives no lists.
bool buildDrawLists(const Model& model, ModelGl& gl);

// Deletes gl's lists (if it has any) on the current context, which must be the one they were
// built on; its model's bones are drawn per primitive again.
void releaseDrawLists(ModelGl& gl);

// The first of the lists of bone (one of model's bones) in gl, or 0 while it has none.
uint32_t boneListsOf(const Model& model, const ModelGl& gl, const Bone& bone);

// The contents' textures and texel scales of model with gl's textures.
ContentTextures contentTexturesOf(const Model& model, const ModelGl& gl);
