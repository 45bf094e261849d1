#pragma once

#include <cstdint>
#include <vector>

struct Model;

// One corner of the one-draw floor's triangles, in scene coordinates.
struct FloorVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint8_t rgba[4] = {255, 255, 255, 255};
};

// Every primitive of the model as posed now, as triangles: a quad's strip as its two triangles,
// colour-only corners with their colours (translucent ones at half alpha), cut-outs white;
// then its skinned mesh's triangles as posed, with their colours.
std::vector<FloorVertex> posedTriangles(const Model& model);

// The triangles in one vertex array with one glDrawArrays under the current matrices, with
// their colours or (for depth-only passes) without.
void drawFloorTriangles(const std::vector<FloorVertex>& triangles, bool withColours);
