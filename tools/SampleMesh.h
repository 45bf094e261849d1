#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/MeshPart.h"
#include "tools/SampleSurface.h"

// An 8-bit colour.
struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

// A grid over part of a surface's (u, v) square.
struct Patch {
  double u0 = 0.0;
  double u1 = 1.0;
  int uSteps = 1;
  double v0 = 0.0;
  double v1 = 1.0;
  int vSteps = 1;
};

// A rectangle of the texture image, in texels from its top-left corner.
struct TexelArea {
  int u = 0;
  int v = 0;
  int width = 0;
  int height = 0;
};

// How a patch is textured: the patch's u0 .. u1 runs across the area left to right (right to
// left when mirrored) and v0 .. v1 from its bottom row up (top down when flipped). The area's
// outermost texels are only half shown.
struct Decal {
  TexelArea area;
  int palette = 0;  // 0 .. 3
  bool mirrored = false;
  bool flipped = false;
};

// Builds one bone's mesh part from surface patches: vertices shared by position, opaque and
// translucent corners coloured by a fixed light falling on the bind pose, textured cut-outs.
struct SampleMesh {
  // boneToModel: the bone's bind-pose orientation in the model's frame, for the lighting.
  explicit SampleMesh(const Quaternion& boneToModel);

  // Covers the patch with opaque quadrilaterals (triangles where a cell closes at a pole).
  void paint(const Surface& surface, const Patch& patch, Rgb colour);
  // Paints the whole tube, uSteps around and one band between each pair of rings.
  void paintTube(const Tube& tube, int uSteps, Rgb colour);
  // Covers the patch with half-transparent triangles.
  void glaze(const Surface& surface, const Patch& patch, Rgb colour);
  // Covers the patch with textured triangles.
  void decal(const Surface& surface, const Patch& patch, const Decal& decal);
  // One flat opaque triangle.
  void triangle(const std::array<Vector3, 3>& corners, Rgb colour);

  // The lit colour of base on a surface whose outward normal, in the bone's frame, is normal.
  Rgb lit(Rgb base, const Vector3& normal) const;

  std::vector<MeshVertex> vertices;
  std::vector<Primitive> primitives;

 private:
  struct GridPoint {
    int16_t offset;  // byte offset of the vertex
    Vector3 normal;
  };
  std::vector<GridPoint> grid(const Surface& surface, const Patch& patch);
  int16_t vertexOffset(const Vector3& position);
  void addColoured(int code, const std::array<int16_t, 4>& offsets, const std::array<Rgb, 4>& colours);

  Quaternion boneToModel;
  std::map<std::tuple<int, int, int>, int16_t> offsetsByPosition;
};
