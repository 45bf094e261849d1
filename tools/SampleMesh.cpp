/*
 * Turns parametric surfaces into one bone's vertex and primitive lists. A patch is sampled on a
 * grid, each point is rounded to whole units and entered in the shared vertex list, and the grid's
 * cells then become primitives that name vertices by byte offset. Rounding can bring corners
 * together, so distinct corners are counted before a primitive is added. Light is worked out per
 * corner and stored as plain colour; textured primitives carry texture coordinates instead.
 */
#include "tools/SampleMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the light comes from, in the model's frame: from above (-y), in front (-z) and a
// little from the viewer's left.
const Vector3 towardsLight = Vector3{-0.35, -0.6, -0.72}.normalized();
// A face turned straight down (+y) gets the ambient share alone, 0.38. One turned straight at the
// light gets about 0.38 + 0.52 + 0.13 = 1.03, slightly more than the base colour, which is why
// scaled has to clamp.
constexpr double ambientLight = 0.38;
constexpr double directLight = 0.52;
constexpr double skyLight = 0.16;

uint8_t scaled(uint8_t channel, double factor) {
  return static_cast<uint8_t>(std::clamp(std::lround(channel * factor), 0L, 255L));
}

int16_t rounded(double coordinate) {
  return static_cast<int16_t>(std::clamp(std::lround(coordinate), -32768L, 32767L));
}

// The distinct offsets of a strip's corners, in strip order.
std::vector<int16_t> distinctCorners(const std::array<int16_t, 4>& offsets, int count) {
  std::vector<int16_t> distinct;
  // For triangles count is 3: the fourth slot holds 0, which is also the first vertex's real
  // offset, and must not be taken for a corner.
  for (int k = 0; k < count; ++k) {
    if (std::find(distinct.begin(), distinct.end(), offsets[k]) == distinct.end()) {
      distinct.push_back(offsets[k]);
    }
  }
  return distinct;
}

}  // namespace

SampleMesh::SampleMesh(const Quaternion& orientation) : boneToModel(orientation) {}

Rgb SampleMesh::lit(Rgb base, const Vector3& normal) const {
  const Vector3 n = boneToModel.rotate(normal);
  const double direct = std::max(0.0, n.dot(towardsLight));
  const double sky = 0.5 - 0.5 * n.y;
  const double factor = ambientLight + directLight * direct + skyLight * sky;
  return {scaled(base.r, factor), scaled(base.g, factor), scaled(base.b, factor)};
}

int16_t SampleMesh::vertexOffset(const Vector3& position) {
  const MeshVertex vertex{rounded(position.x), rounded(position.y), rounded(position.z), 0};
  // The key is the rounded position, so 1.6 and 2.4 both find the vertex at 2. Colours and normals
  // are not part of it: patches share vertices even where their shading differs.
  const auto key = std::make_tuple(vertex.x, vertex.y, vertex.z);
  const auto found = offsetsByPosition.find(key);
  if (found != offsetsByPosition.end()) {
    return found->second;
  }
  const auto offset = static_cast<int16_t>(vertices.size() * sizeof(MeshVertex));
  vertices.push_back(vertex);
  offsetsByPosition.emplace(key, offset);
  return offset;
}

// Points are stored row by row in v, so point (i, j) is at j * (uSteps + 1) + i. Both step counts
// must be at least 1, since they are divisors.
std::vector<SampleMesh::GridPoint> SampleMesh::grid(const Surface& surface, const Patch& patch) {
  std::vector<GridPoint> points;
  for (int j = 0; j <= patch.vSteps; ++j) {
    const double v = patch.v0 + (patch.v1 - patch.v0) * j / patch.vSteps;
    for (int i = 0; i <= patch.uSteps; ++i) {
      const double u = patch.u0 + (patch.u1 - patch.u0) * i / patch.uSteps;
      points.push_back({vertexOffset(surface(u, v)), surfaceNormal(surface, u, v)});
    }
  }
  return points;
}

void SampleMesh::addColoured(int code, const std::array<int16_t, 4>& offsets, const std::array<Rgb, 4>& colours) {
  Primitive primitive;
  primitive.code = code;
  for (int k = 0; k < 4; ++k) {
    primitive.vertexOffsets[k] = offsets[k];
    primitive.colors[k][0] = colours[k].r;
    primitive.colors[k][1] = colours[k].g;
    primitive.colors[k][2] = colours[k].b;
  }
  primitives.push_back(primitive);
}

void SampleMesh::paint(const Surface& surface, const Patch& patch, Rgb colour) {
  const std::vector<GridPoint> points = grid(surface, patch);
  const int row = patch.uSteps + 1;
  for (int j = 0; j < patch.vSteps; ++j) {
    for (int i = 0; i < patch.uSteps; ++i) {
      // With uSteps = 4 a row has 5 points, so cell i = 1, j = 2 has base 11 and corners 11, 12,
      // 16 and 17.
      const int base = j * row + i;
      const std::array<int, 4> cell{base, base + 1, base + row, base + row + 1};  // strip order
      std::array<int16_t, 4> offsets{};
      std::array<Rgb, 4> colours{};
      for (int k = 0; k < 4; ++k) {
        const GridPoint& point = points[static_cast<size_t>(cell[k])];
        offsets[k] = point.offset;
        colours[k] = lit(colour, point.normal);
      }
      // At a pole two corners share a vertex: offsets a, a, b, c leave a, b, c and become a
      // triangle. With two or fewer left the cell has no area and adds nothing.
      const std::vector<int16_t> distinct = distinctCorners(offsets, 4);
      if (distinct.size() == 4) {
        addColoured(opaqueQuadCode, offsets, colours);
      } else if (distinct.size() == 3) {
        std::array<int16_t, 4> triangleOffsets{distinct[0], distinct[1], distinct[2], 0};
        std::array<Rgb, 4> triangleColours{};
        for (int k = 0; k < 3; ++k) {
          const auto at = std::find(offsets.begin(), offsets.end(), distinct[static_cast<size_t>(k)]);
          triangleColours[static_cast<size_t>(k)] = colours[static_cast<size_t>(at - offsets.begin())];
        }
        addColoured(opaqueTriangleCode, triangleOffsets, triangleColours);
      }
    }
  }
}

void SampleMesh::paintTube(const Tube& tube, int uSteps, Rgb colour) {
  // One step per band puts the grid rows on the rings themselves: five rings give four steps, at v
  // = 0, 0.25, 0.5, 0.75 and 1. The tube needs at least two rings.
  paint(tube.surface(), {0.0, 1.0, uSteps, 0.0, 1.0, static_cast<int>(tube.rings.size()) - 1}, colour);
}

void SampleMesh::glaze(const Surface& surface, const Patch& patch, Rgb colour) {
  const std::vector<GridPoint> points = grid(surface, patch);
  const int row = patch.uSteps + 1;
  for (int j = 0; j < patch.vSteps; ++j) {
    for (int i = 0; i < patch.uSteps; ++i) {
      const int base = j * row + i;
      // Both triangles share the diagonal from base + 1 to base + row and run round in the same
      // direction. At a pole one of them collapses and is dropped below, while the other still
      // closes the cell.
      for (const std::array<int, 3>& corners :
           {std::array<int, 3>{base, base + 1, base + row}, std::array<int, 3>{base + row, base + 1, base + row + 1}}) {
        std::array<int16_t, 4> offsets{};
        std::array<Rgb, 4> colours{};
        for (int k = 0; k < 3; ++k) {
          const GridPoint& point = points[static_cast<size_t>(corners[static_cast<size_t>(k)])];
          offsets[static_cast<size_t>(k)] = point.offset;
          colours[static_cast<size_t>(k)] = lit(colour, point.normal);
        }
        if (distinctCorners(offsets, 3).size() == 3) {
          addColoured(translucentTriangleCode, offsets, colours);
        }
      }
    }
  }
}

void SampleMesh::decal(const Surface& surface, const Patch& patch, const Decal& decal) {
  const std::vector<GridPoint> points = grid(surface, patch);
  const int row = patch.uSteps + 1;
  auto texel = [&](int index) {
    const double across = static_cast<double>(index % row) / patch.uSteps;
    const double up = static_cast<double>(index / row) / patch.vSteps;
    const double fu = decal.mirrored ? 1.0 - across : across;
    // Image rows run downwards, so v0 lands on the bottom row unless flipped. In an area 32 texels
    // wide at u = 0, fu from 0 to 1 gives texels 1 to 31.
    const double fv = decal.flipped ? up : 1.0 - up;
    // One texel in from every edge, so that filtering never blends in a neighbouring picture.
    return std::array<int, 2>{static_cast<int>(std::lround(decal.area.u + 1 + fu * (decal.area.width - 2))),
                              static_cast<int>(std::lround(decal.area.v + 1 + fv * (decal.area.height - 2)))};
  };
  for (int j = 0; j < patch.vSteps; ++j) {
    for (int i = 0; i < patch.uSteps; ++i) {
      const int base = j * row + i;
      for (const std::array<int, 3>& corners :
           {std::array<int, 3>{base, base + 1, base + row}, std::array<int, 3>{base + row, base + 1, base + row + 1}}) {
        Primitive primitive;
        primitive.code = texturedTriangleCode;
        primitive.texturePage = texturePageOf(decal.palette);
        std::array<int16_t, 4> offsets{};
        for (int k = 0; k < 3; ++k) {
          const int index = corners[static_cast<size_t>(k)];
          offsets[static_cast<size_t>(k)] = points[static_cast<size_t>(index)].offset;
          primitive.vertexOffsets[k] = offsets[static_cast<size_t>(k)];
          const std::array<int, 2> uv = texel(index);
          primitive.texCoords[k][0] = uv[0];
          primitive.texCoords[k][1] = uv[1];
        }
        if (distinctCorners(offsets, 3).size() == 3) {
          primitives.push_back(primitive);
        }
      }
    }
  }
}

void SampleMesh::triangle(const std::array<Vector3, 3>& corners, Rgb colour) {
  // The order of the corners decides which side counts as outward for the light; swapping two of
  // them shades the triangle as if seen from behind.
  Vector3 normal = (corners[1] - corners[0]).cross(corners[2] - corners[0]).normalized();
  const Rgb shade = lit(colour, normal);
  std::array<int16_t, 4> offsets{};
  for (size_t k = 0; k < 3; ++k) {
    offsets[k] = vertexOffset(corners[k]);
  }
  if (distinctCorners(offsets, 3).size() == 3) {
    addColoured(opaqueTriangleCode, offsets, {shade, shade, shade, shade});
  }
}
