#pragma once

#include <string>

struct Model;
struct ModelGl;

// Uploads the textures of model's skin, one GL texture each with its mipmap chain (filtered
// linearly between levels, repeating), into gl.skinTextures (needs a current context).
// An image wider or taller than GL allows is drawn from the first level that fits. Returns ""
// or a line per texture that was scaled down, could not be made or drew a GL error; a texture
// that could not be made is left clear, so its triangles are not drawn.
std::string uploadSkinTextures(const Model& model, ModelGl& gl);

// Deletes the textures uploadSkinTextures made into gl (with their context current).
void releaseSkinTextures(ModelGl& gl);
