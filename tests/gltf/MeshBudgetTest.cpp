#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gltf/MeshBudget.h"

namespace {

using Corner = std::array<int, 6>;  // x, y, z, red, green, blue
using Triangle = std::array<Corner, 3>;

PartTriangle partTriangle(int code, const Triangle& corners) {
  PartTriangle t;
  t.code = code;
  for (size_t k = 0; k < 3; ++k) {
    t.corners[k] = Vector3(corners[k][0], corners[k][1], corners[k][2]);
    for (size_t c = 0; c < 3; ++c) t.colors[k][c] = static_cast<uint8_t>(corners[k][3 + c]);
  }
  return t;
}

// A triangle with its corners turned so the smallest comes first: the same triangle drawn
// from another corner compares equal, one of the other winding does not.
Triangle canonical(Triangle t) {
  const auto first = std::min_element(t.begin(), t.end());
  std::rotate(t.begin(), first, t.end());
  return t;
}

Corner storedCorner(const BoneDescription& bone, const Primitive& p, int k) {
  const MeshVertex& v = bone.vertices[static_cast<size_t>(p.vertexOffsets[k] >> 3)];
  return {v.x, v.y, v.z, p.colors[k][0], p.colors[k][1], p.colors[k][2]};
}

// The triangles the stored primitives draw: a quad a-b-c-d as the strip's a-b-c and c-b-d.
std::vector<Triangle> drawnTriangles(const BoneDescription& bone, int& quads) {
  std::vector<Triangle> drawn;
  quads = 0;
  for (const std::vector<Primitive>& group : bone.groups) {
    for (const Primitive& p : group) {
      drawn.push_back(canonical({storedCorner(bone, p, 0), storedCorner(bone, p, 1), storedCorner(bone, p, 2)}));
      if (p.code == opaqueQuadCode) {
        ++quads;
        drawn.push_back(canonical({storedCorner(bone, p, 2), storedCorner(bone, p, 1), storedCorner(bone, p, 3)}));
      }
    }
  }
  std::sort(drawn.begin(), drawn.end());
  return drawn;
}

constexpr Corner a{0, 0, 0, 10, 10, 10};
constexpr Corner b{10, 0, 0, 20, 20, 20};
constexpr Corner c{0, 10, 0, 30, 30, 30};
constexpr Corner d{10, 10, 0, 40, 40, 40};
constexpr Corner e{5, -10, 0, 50, 50, 50};
constexpr Corner cRed{0, 10, 0, 255, 0, 0};  // c's place in another colour

struct PairCase {
  const char* label;
  int code;
  std::vector<Triangle> triangles;
  int quads;
};

class QuadPairing : public ::testing::TestWithParam<PairCase> {};

TEST_P(QuadPairing, DrawsTheSameTrianglesWithQuadsWhereTheyFit) {
  const PairCase& test = GetParam();
  std::vector<PartTriangle> part;
  std::vector<Triangle> expected;
  for (const Triangle& t : test.triangles) {
    part.push_back(partTriangle(test.code, t));
    expected.push_back(canonical(t));
  }
  std::sort(expected.begin(), expected.end());
  BoneDescription bone;
  double error = 0.0;
  storePart(part, bone, error);
  int quads = 0;
  EXPECT_EQ(drawnTriangles(bone, quads), expected);
  EXPECT_EQ(quads, test.quads);
  // Each quad saves 16 of its two triangles' 40 bytes: the budget counts what is stored.
  EXPECT_EQ(partBytes(part), 4 + 8 * bone.vertices.size() + 4 + 20 * part.size() - 16 * static_cast<size_t>(quads));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuadPairing,
    ::testing::Values(
        PairCase{"StripHalvesInOrder", '0', {{a, b, c}, {c, b, d}}, 1},
        PairCase{"SharedEdgeAnywhere", '0', {{b, c, a}, {b, a, e}}, 1},
        PairCase{"TwoQuadsSideBySide", '0', {{a, b, c}, {c, b, d}, {b, a, e}, {e, a, Corner{-5, -10, 0, 1, 2, 3}}}, 2},
        PairCase{"ColourDiffersOnTheEdge", '0', {{a, b, c}, {cRed, b, d}}, 0},
        PairCase{"EdgeRunsTheSameWay", '0', {{a, b, c}, {b, c, d}}, 0},
        PairCase{"TranslucentNeverPairs", '2', {{a, b, c}, {c, b, d}}, 0}),
    [](const ::testing::TestParamInfo<PairCase>& param) { return std::string(param.param.label); });

// A bumpy grid of opaque triangles, its corners coloured by place so neighbours share them.
std::vector<PartTriangle> bumpyGrid(int cells) {
  const auto corner = [](int x, int y) {
    const int z = (x * y + 3 * x) % 7;
    return Corner{10 * x, 10 * y, 4 * z, 40 + x, 40 + y, 40 + z};
  };
  std::vector<PartTriangle> part;
  for (int y = 0; y < cells; ++y) {
    for (int x = 0; x < cells; ++x) {
      part.push_back(partTriangle('0', {corner(x, y), corner(x + 1, y), corner(x, y + 1)}));
      part.push_back(partTriangle('0', {corner(x, y + 1), corner(x + 1, y), corner(x + 1, y + 1)}));
    }
  }
  return part;
}

// Parts that together pass the 64 KB a mesh offset reaches shrink largest first and
// together: equal parts keep about equal shares, a small part is left whole, none vanishes.
TEST(MeshBudget, CutsTheLargestPartsDownTogether) {
  BoneParts parts(importedBoneCount);
  const std::vector<size_t> large{1, 2, 3, 5, 8, 13};
  for (size_t bone : large) parts[bone] = bumpyGrid(40);
  parts[4] = bumpyGrid(2);
  parts[31] = bumpyGrid(10);
  const size_t smallBefore = parts[4].size();
  const size_t largeBefore = parts[1].size();

  fitMeshBudget(parts);

  size_t offset = meshPartsStart(parts.size());
  for (size_t bone = 0; bone < 31; ++bone) offset += parts[bone].empty() ? 0 : partBytes(parts[bone]);
  EXPECT_LE(offset, 65535u);
  EXPECT_EQ(parts[4].size(), smallBefore);
  size_t fewest = largeBefore;
  size_t most = 0;
  for (size_t bone : large) {
    fewest = std::min(fewest, parts[bone].size());
    most = std::max(most, parts[bone].size());
  }
  EXPECT_LT(most, largeBefore / 2);
  EXPECT_GE(fewest, most * 2 / 3) << "fewest " << fewest << ", most " << most;
}

// From the lowest corner to the highest along the bone (z).
double lengthAlongZ(const std::vector<PartTriangle>& part) {
  double lowest = 1e9;
  double highest = -1e9;
  for (const PartTriangle& t : part) {
    for (const Vector3& p : t.corners) {
      lowest = std::min(lowest, p.z);
      highest = std::max(highest, p.z);
    }
  }
  return highest - lowest;
}

template <typename T>
T readLittle(std::istream& in) {
  T value{};
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return value;
}

// The part the import made of the left thigh of tests/gltf/data/make_suite_humanoid.py's
// character made --dense (948,424 triangles in all), before simplifying: a skinned
// tube of plain triangles meeting the textured hem of the torso at a seam. Little-endian: a uint32 vertex count; per vertex float x, y, z,
// then bytes code, page and three more (the colour, or the texel u, v and 0); a uint32
// triangle count and three uint16 vertex indices per triangle.
std::vector<PartTriangle> suiteThigh() {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  if (source == nullptr) return {};
  std::ifstream in(std::string(source) + "/tests/gltf/data/suite_thigh.part", std::ios::binary);
  struct Vertex {
    Vector3 position;
    int code = 0;
    int page = 0;
    std::array<uint8_t, 3> more{};
  };
  std::vector<Vertex> vertices(readLittle<uint32_t>(in));
  for (Vertex& v : vertices) {
    const float x = readLittle<float>(in);
    const float y = readLittle<float>(in);
    const float z = readLittle<float>(in);
    v.position = Vector3(x, y, z);
    v.code = readLittle<uint8_t>(in);
    v.page = readLittle<uint8_t>(in);
    for (uint8_t& byte : v.more) byte = readLittle<uint8_t>(in);
  }
  std::vector<PartTriangle> part(readLittle<uint32_t>(in));
  for (PartTriangle& t : part) {
    for (size_t k = 0; k < 3; ++k) {
      const Vertex& v = vertices.at(readLittle<uint16_t>(in));
      t.code = v.code;
      t.page = v.page;
      t.corners[k] = v.position;
      t.colors[k] = v.more;
      t.texels[k] = {v.more[0], v.more[1]};
    }
  }
  EXPECT_TRUE(in.good());
  return part;
}

// A limb of a dense character cut down hard, to any of a range of sizes, still reaches as
// far: let err without bound, the simplifier folds this one into the torso's hem at some of
// them. The more parts share the budget, the fewer triangles each keeps.
TEST(MeshBudget, ALimbFromASuiteCutDownHardKeepsItsReach) {
  const std::vector<PartTriangle> thigh = suiteThigh();
  ASSERT_EQ(thigh.size(), 7838u);
  const double reach = lengthAlongZ(thigh);
  for (size_t sharing = 6; sharing <= 30; sharing += 4) {
    BoneParts parts(importedBoneCount);
    for (size_t bone = 1; bone <= sharing; ++bone) parts[bone] = thigh;
    parts[31] = thigh;  // past every mesh offset: it keeps what it has
    fitMeshBudget(parts);
    for (size_t bone = 1; bone <= sharing; ++bone) {
      EXPECT_LT(parts[bone].size(), thigh.size() / 5) << sharing << " parts, part " << bone;
      EXPECT_GT(lengthAlongZ(parts[bone]), 0.9 * reach)
          << sharing << " parts, part " << bone << ": " << parts[bone].size() << " triangles";
    }
  }
}

}  // namespace
