#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct Model;
struct ModelGl;

// The bone of model drawn at window pixel (x, y) (x from the left, y from the bottom), or -1
// when the pixel shows background, another model, or lies outside the viewport. Draws every
// model of scene (caches: their GL caches, index for index) solid, each bone in one flat colour
// of its own (no texture colour, blend, fog or clip plane; textured cut-outs only where their
// texel is not transparent), into the current draw buffer at that one pixel, and reads it
// back. Uses the current projection, viewport and modelview, which must hold the frame's
// camera transform; restores every GL state it changes and never presents. model must be one
// of scene's models.
int pickBone(const std::vector<Model>& scene, const std::vector<ModelGl>& caches, const Model& model, int x, int y);
// The pick pass over the whole viewport, whose origin must be (0, 0) and size width × height:
// every pixel read back into bottomUpRgba (bottom row first, four bytes a pixel), each bone
// of model in its pick colour, everything else 0; with model null, the bones of every model
// numbered one after another in the scene's order (the first bone of the second model
// follows the last of the first, as pickColorOfBone counts them). Same state rules as pickBone.
void readPickImage(const std::vector<Model>& scene, const std::vector<ModelGl>& caches, const Model* model, int width,
                   int height, std::vector<uint8_t>& bottomUpRgba);
// The red, green and blue bytes readPickImage gives bone boneIndex of the picked model on the
// current context, or 0, 0, 0 for an index the pass cannot number.
std::array<uint8_t, 3> pickColorOfBone(int boneIndex);
