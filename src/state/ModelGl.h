#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What one model has on the rendering context (the session's sceneGl holds the scene models'):
// GL names only, made by the uploads and the display-list build with that context current, and
// deleted on it again. A model with an empty cache is drawn per primitive, its cut-outs with
// texture 0 bound.
struct ModelGl {
  std::vector<uint32_t> textures;      // one GL texture name per palette, once uploaded
  std::vector<uint32_t> skinTextures;  // one GL texture name per texture of the skin, once uploaded
  // Per bone, in storage order: the first of the display lists its content was compiled into
  // (see DrawLists.h); empty while the model is drawn per primitive.
  std::vector<uint32_t> boneLists;
};

// caches[index], or an empty cache when caches holds none for that model.
const ModelGl& modelGlAt(const std::vector<ModelGl>& caches, size_t index);
