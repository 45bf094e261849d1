#pragma once

#include <vector>

struct Model;

// The bone of model drawn at window pixel (x, y) (x from the left, y from the bottom), or -1
// when the pixel shows background, another model, or lies outside the viewport. Draws every
// model of scene solid, each bone in one flat colour of its own (no texture colour, blend,
// fog or clip plane; textured cut-outs only where their texel is not transparent), into the
// current draw buffer at that one pixel, and reads it back. Uses the current projection,
// viewport and modelview, which must hold the frame's camera transform; restores every GL
// state it changes and never presents. model must be one of scene's models.
int pickBone(const std::vector<Model>& scene, const Model& model, int x, int y);
