#pragma once

#include <string>

struct Model;

// Uploads the textures of model's skin, one GL texture each with its mipmap chain (filtered
// linearly between levels, repeating), into model.skinTextures (needs a current context).
// An image wider or taller than GL allows is drawn from the first level that fits. Returns ""
// or a line per texture that was scaled down, could not be made or drew a GL error; a texture
// that could not be made is left clear, so its triangles are not drawn.
std::string uploadSkinTextures(Model& model);

// Deletes the textures uploadSkinTextures made for model (with their context current).
void releaseSkinTextures(Model& model);
