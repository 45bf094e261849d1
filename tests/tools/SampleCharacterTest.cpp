/*
 * Checks a generated character on two levels. The TEST_F cases look at the finished model, which
 * goes from description to archive bytes, through the archive check and the scene build, and is
 * then shared read-only by those cases. The plain TEST cases build small meshes and tubes directly
 * and need no archive. Helper functions turn bone-local points into the model's frame and from
 * there into the start-up camera's view, so the geometry cases can state their bounds in scene or
 * screen terms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/ArchiveCheck.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"
#include "tools/SampleMesh.h"
#include "tools/SampleSurface.h"
#include "tools/SampleTexture.h"

namespace {

// The sample description, its archive and the model the program builds from it, made once.
struct SampleFixture {
  // Members are initialised in the order they are declared, and the later ones use the earlier:
  // the bytes need the description, and both error strings and the model list must exist before
  // the calls that fill them. Moving a bool above its string would write to an object not yet
  // constructed.
  ArchiveDescription description = sampleCharacter();
  std::vector<uint8_t> bytes = writeArchive(description);
  std::vector<Model> models;
  std::string checkError;
  std::string buildError;
  bool checked = checkArchive(bytes.data(), bytes.size(), checkError);
  bool built = buildSceneModel(models, bytes, buildError);

  // Needs a non-empty model list, which SetUp asserts before a test body runs.
  const Model& model() const { return models.front(); }
  // An unknown name records a test failure and falls back to the first bone, so the caller still
  // gets a valid reference and the test carries on to its next check.
  const Bone& bone(const std::string& name) const {
    for (const Bone& b : model().bones) {
      if (b.name == name) {
        return b;
      }
    }
    ADD_FAILURE() << "no bone named " << name;
    return model().bones.front();
  }
};

// The fixture is built on the first call and kept for the whole run. It is handed out const
// because the tests share it, and a change made by one would show in the others.
const SampleFixture& sample() {
  static const SampleFixture fixture;
  return fixture;
}

// A fatal failure in SetUp keeps the test body from running, so the bodies can use the model
// without checking it again. The asserts follow the order of the pipeline, so the first to fail
// names the earliest broken stage.
class SampleCharacter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(sample().bytes.empty()) << "the writer could not store the sample";
    ASSERT_TRUE(sample().checked) << sample().checkError;
    ASSERT_TRUE(sample().built) << sample().buildError;
    ASSERT_EQ(sample().models.size(), 1u);
  }
};

// The bind-pose joint of a bone in the model's frame: the sum of its ancestors' turned lengths.
Vector3 joint(const Bone& bone) {
  // The root sits at the origin, which ends the recursion.
  if (bone.parent == nullptr) {
    return {};
  }
  // A bone runs along its own +z, so its far end is its joint plus its length turned into the
  // model's frame. The bone's own length is left out here; callers wanting the far end add it
  // themselves.
  return joint(*bone.parent) + bone.parent->worldOrientation().rotate({0.0, 0.0, bone.parent->length});
}

Vector3 worldVertex(const Bone& bone, const MeshVertex& v) {
  // Vertices are stored relative to the joint in the bone's frame, so they are turned first and
  // shifted afterwards.
  return joint(bone) + bone.worldOrientation().rotate({1.0 * v.x, 1.0 * v.y, 1.0 * v.z});
}

// Where a point of the scene lands in normalised device coordinates with the start-up camera
// (yaw and pitch 0, distance 500, 45 degree perspective on a 640 by 480 window).
Vector3 startUpView(const Vector3& p) {
  // One eye unit is 128 model units, and y changes sign because model y grows downwards. The
  // model's origin gets eyeZ = -10 - 500/128 = -13.9.
  const double eyeX = p.x / 128.0;
  const double eyeY = -p.y / 128.0;
  const double eyeZ = -10.0 - (p.z + 500.0) / 128.0;
  const double focal = 1.0 / std::tan(22.5 * degreesToRadians);
  // x and y are divided by the distance in front of the eye, while z stays the undivided eye
  // depth, negative in front of the camera. A point at y = -700, z = 0 gives 5.47 * 2.414 / 13.9,
  // about 0.949.
  return {eyeX * focal * (480.0 / 640.0) / -eyeZ, eyeY * focal / -eyeZ, eyeZ};
}

TEST_F(SampleCharacter, HasTheThirtyTwoBonesInTheIntendedHierarchy) {
  struct Link {
    const char* bone;
    const char* parent;
  };
  // The 31 links and the root make up the 32 bones. Parents are compared by name, so the order of
  // this list carries no meaning.
  const std::vector<Link> links{{"hip", "root"},
                                {"torso", "hip"},
                                {"head", "torso"},
                                {"hair", "head"},
                                {"hair1", "hair"},
                                {"hair2", "hair1"},
                                {"hair3", "hair2"},
                                {"hair4", "hair3"},
                                {"l_arm1", "torso"},
                                {"l_arm2", "l_arm1"},
                                {"l_arm_upper", "l_arm2"},
                                {"l_arm_lower", "l_arm_upper"},
                                {"l_hand", "l_arm_lower"},
                                {"r_arm1", "torso"},
                                {"r_arm2", "r_arm1"},
                                {"r_arm_upper", "r_arm2"},
                                {"r_arm_lower", "r_arm_upper"},
                                {"r_hand", "r_arm_lower"},
                                {"l_leg", "hip"},
                                {"l_leg_upper", "l_leg"},
                                {"l_leg_lower", "l_leg_upper"},
                                {"l_boot1", "l_leg_lower"},
                                {"l_boot2", "l_boot1"},
                                {"flap", "hip"},
                                {"flap1", "flap"},
                                {"flap2", "flap1"},
                                {"r_leg", "hip"},
                                {"r_leg_upper", "r_leg"},
                                {"r_leg_lower", "r_leg_upper"},
                                {"r_boot1", "r_leg_lower"},
                                {"r_boot2", "r_boot1"}};
  const Model& model = sample().model();
  ASSERT_EQ(model.boneCount(), 32);
  EXPECT_EQ(model.bone(0).name, "root");
  EXPECT_EQ(model.bone(0).parent, nullptr);
  // With no length, the root adds nothing to the joint sums, so the hip's joint is at the origin
  // too.
  EXPECT_EQ(model.bone(0).length, 0.0);
  EXPECT_TRUE(model.bone(0).primitives.empty());
  for (const Link& link : links) {
    const Bone& bone = sample().bone(link.bone);
    // Fatal because the next line reads the parent. It also stops the test when a misspelt name
    // has fallen back to the root.
    ASSERT_NE(bone.parent, nullptr) << link.bone;
    EXPECT_EQ(bone.parent->name, link.parent) << link.bone;
    EXPECT_GT(bone.length, 1.0) << link.bone;
  }
}

TEST_F(SampleCharacter, BonesPointWhereTheirNamesSay) {
  // Model +x is the character's left, -y is up, -z is towards the camera.
  struct Direction {
    const char* bone;
    Vector3 along;
  };
  const Vector3 up{0, -1, 0}, down{0, 1, 0}, left{1, 0, 0}, right{-1, 0, 0}, forward{0, 0, -1}, back{0, 0, 1};
  const std::vector<Direction> directions{{"hip", up},           {"torso", up},         {"head", up},
                                          {"hair", back},        {"hair3", down},       {"hair4", down},
                                          {"l_arm1", left},      {"r_arm1", right},     {"l_arm2", left},
                                          {"r_arm2", right},     {"l_arm_upper", down}, {"r_arm_upper", down},
                                          {"l_arm_lower", down}, {"r_arm_lower", down}, {"l_hand", down},
                                          {"r_hand", down},      {"l_leg", left},       {"r_leg", right},
                                          {"l_leg_upper", down}, {"r_leg_upper", down}, {"l_leg_lower", down},
                                          {"r_leg_lower", down}, {"l_boot1", down},     {"r_boot1", down},
                                          {"l_boot2", forward},  {"r_boot2", forward},  {"flap", forward},
                                          {"flap1", down},       {"flap2", down}};
  for (const Direction& d : directions) {
    // The turned +z axis has length 1, so its dot product with a unit direction is the cosine of
    // the angle between them. Above cos 45 degrees, about 0.707, the bone is closer to that
    // direction than to the other five.
    const Vector3 axis = sample().bone(d.bone).worldOrientation().rotate({0, 0, 1});
    EXPECT_GT(axis.dot(d.along), std::cos(45.0 * degreesToRadians)) << d.bone;
  }
}

TEST_F(SampleCharacter, LeftAndRightMirrorEachOther) {
  for (const char* limb :
       {"arm1", "arm2", "arm_upper", "arm_lower", "hand", "leg", "leg_upper", "leg_lower", "boot1", "boot2"}) {
    const Bone& l = sample().bone(std::string("l_") + limb);
    const Bone& r = sample().bone(std::string("r_") + limb);
    // Compares far ends rather than joints, so a difference in the limb bone's own length or turn
    // shows up as well.
    const Vector3 lj = joint(l) + l.worldOrientation().rotate({0, 0, l.length});
    const Vector3 rj = joint(r) + r.worldOrientation().rotate({0, 0, r.length});
    EXPECT_NEAR(lj.x, -rj.x, 1.0) << limb;
    EXPECT_NEAR(lj.y, rj.y, 1.0) << limb;
    EXPECT_NEAR(lj.z, rj.z, 1.0) << limb;
    // Mirroring alone would also hold with the sides swapped or both limbs on the middle line;
    // this pins the left one to +x.
    EXPECT_GT(lj.x, 20.0) << limb;
    EXPECT_EQ(l.primitives.size(), r.primitives.size()) << limb;
  }
}

TEST_F(SampleCharacter, StandsOnTheShadowPlaneWhollyInTheStartUpView) {
  // y grows downwards, so the lowest point has the largest y. Each start value lies beyond the
  // opposite extreme, so the first vertex replaces both.
  double lowest = -1e9;
  double highest = 1e9;
  for (const Bone& bone : sample().model().bones) {
    for (const MeshVertex& v : bone.vertices) {
      const Vector3 p = worldVertex(bone, v);
      lowest = std::max(lowest, p.y);
      highest = std::min(highest, p.y);
      const Vector3 view = startUpView(p);
      EXPECT_LT(std::abs(view.x), 0.9) << bone.name;
      EXPECT_LT(std::abs(view.y), 0.95) << bone.name;
      EXPECT_LT(view.z, -0.5) << bone.name;
    }
  }
  // Together with the next check this puts the lowest vertex on the plane y = 0 or less than one
  // unit above it.
  EXPECT_LE(lowest, 0.0);
  EXPECT_GT(lowest, -1.0);
  EXPECT_LT(highest, -400.0);  // tall enough to be seen, every part above the plane
  EXPECT_GT(highest, -700.0);
}

TEST_F(SampleCharacter, FacesTheCamera) {
  const Bone& head = sample().bone("head");
  double faceZ = 0.0;
  // Counts triangle corners, not texels; a vertex shared by several triangles is counted once for
  // each.
  int faceTexels = 0;
  for (const Primitive& p : head.primitives) {
    if (p.code == texturedTriangleCode && pageTexture(p.texturePage) == 1) {
      for (int corner = 0; corner < 3; ++corner) {
        // Vertex offsets step by 8 per vertex, so the shift turns them into indices: offset 24 is
        // vertex 3.
        faceZ += worldVertex(head, head.vertices[static_cast<size_t>(p.vertexOffsets[corner] >> 3)]).z;
        ++faceTexels;
      }
    }
  }
  // Fatal, as the average below would otherwise divide by zero.
  ASSERT_GT(faceTexels, 0);
  EXPECT_LT(faceZ / faceTexels, joint(head).z - 20.0);
  const Bone& toes = sample().bone("l_boot2");
  // Stricter than the 45 degrees allowed in the direction test: a z below -0.9 keeps the toes
  // within about 26 degrees of straight ahead.
  EXPECT_LT(toes.worldOrientation().rotate({0, 0, 1}).z, -0.9);
}

TEST_F(SampleCharacter, UsesEveryPrimitiveKindAndPalette) {
  std::map<int, int> codes;
  std::set<int> palettes;
  for (const Bone& bone : sample().model().bones) {
    for (const Primitive& p : bone.primitives) {
      ++codes[p.code];
      if (p.code == texturedTriangleCode) {
        // The palette is read from the texture page, and this is done for textured triangles
        // alone.
        palettes.insert(pageTexture(p.texturePage));
      }
    }
  }
  int total = 0;
  // Indexing the map adds a zero for a code that did not occur, so a missing kind fails the check
  // instead of going unnoticed.
  for (int code : {opaqueTriangleCode, translucentTriangleCode, opaqueQuadCode, texturedTriangleCode}) {
    EXPECT_GT(codes[code], 0) << static_cast<char>(code);
    total += codes[code];
  }
  EXPECT_GE(codes[translucentTriangleCode], 20);
  EXPECT_GE(total, 300);
  EXPECT_EQ(palettes, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(sample().description.palettes.size(), 4u);
}

// The palette index of the texel at column x, row y of the description's image.
int texelIndex(const ArchiveDescription& d, int x, int y) {
  // Each byte holds two texels, the even column in its low half. An image unit is two bytes, or
  // four texels: at 64 units wide, column 5 of row 2 is in byte 2 * 128 + 2 = 258, in the high
  // half.
  const uint8_t byte = d.image[static_cast<size_t>(y * 2 * d.imageUnitsWide + x / 2)];
  return x % 2 == 0 ? byte & 0x0F : byte >> 4;
}

TEST_F(SampleCharacter, TexturedTrianglesAreCutOutsInEveryPalette) {
  // Per palette: whether some textured triangle covers both see-through and solid texels.
  const ArchiveDescription& d = sample().description;
  std::set<int> cutOutPalettes;
  for (const Bone& bone : sample().model().bones) {
    for (const Primitive& p : bone.primitives) {
      if (p.code != texturedTriangleCode) {
        continue;
      }
      const auto& t = p.texCoords;
      bool clear = false;
      bool solid = false;
      // The bounding box limits the scan. Its upper ends are left out because texel x covers the
      // span from x to x + 1.
      const int x0 = std::min({t[0][0], t[1][0], t[2][0]});
      const int x1 = std::max({t[0][0], t[1][0], t[2][0]});
      const int y0 = std::min({t[0][1], t[1][1], t[2][1]});
      const int y1 = std::max({t[0][1], t[1][1], t[2][1]});
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          // Texel centres inside the triangle, by the signs of the three edge functions.
          const double px = x + 0.5, py = y + 0.5;
          double sides[3];
          for (int e = 0; e < 3; ++e) {
            const auto& a = t[e];
            const auto& b = t[(e + 1) % 3];
            // For corners (0,0), (4,0), (0,4), the centre (1.5,1.5) gives 6, 4 and 6, so it is
            // inside; (3.5,3.5) gives 14, -12 and 14, so it is outside.
            sides[e] = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
          }
          // Either sign is accepted because a mirrored or flipped decal reverses the winding of
          // its texture corners.
          const bool inside = (sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0) ||
                              (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0);
          // Index 0 counts as see-through, any other index as solid.
          if (inside) {
            (texelIndex(d, x, y) == 0 ? clear : solid) = true;
          }
        }
      }
      // One triangle with both kinds is enough for its palette.
      if (clear && solid) {
        cutOutPalettes.insert(pageTexture(p.texturePage));
      }
    }
  }
  EXPECT_EQ(cutOutPalettes, (std::set<int>{0, 1, 2, 3}));
  const double width = 4.0 * d.imageUnitsWide;
  // The image is four texels wide per unit, and the scale maps a texel column onto the range 0 to
  // 1.
  EXPECT_DOUBLE_EQ(sample().model().uScale, 1.0 / width);
}

TEST_F(SampleCharacter, ArmsLegsAndFlapMakeTwoBoneChainsWithAHinge) {
  // Selecting the end bone and pressing 'i' bends its parent about the parent's turn axis.
  for (const char* end : {"l_hand", "r_hand", "l_boot1", "r_boot1", "flap2", "hair2"}) {
    const Bone& endBone = sample().bone(end);
    ASSERT_NE(endBone.parent, nullptr);
    const Bone& middle = *endBone.parent;
    ASSERT_NE(middle.parent, nullptr) << end;
    EXPECT_GT(middle.parent->length, 1.0) << end;
    EXPECT_GT(middle.length, 1.0) << end;
    Quaternion p = middle.orientation;
    // A quaternion and its negative are the same turn. With w = -0.966 the angle would come out as
    // 330 degrees; negated, it is the equivalent 30 degrees, which the bounds below can judge.
    if (p.w < 0) {
      p = {-p.x, -p.y, -p.z, -p.w};
    }
    // Rounding can push w slightly above 1, where acos gives NaN, hence the min.
    const double angle = 2.0 * std::acos(std::min(1.0, p.w)) / degreesToRadians;
    // A nearly straight joint has no well-defined turn axis, and the checks below depend on one.
    EXPECT_GT(angle, 5.0) << end;
    EXPECT_LT(angle, 120.0) << end;
    const Vector3 axis = p.v().normalized();
    // Bones lie along z, so an axis without a z part is square to the bone: the joint bends like a
    // hinge and does not twist.
    EXPECT_NEAR(axis.z, 0.0, 1e-9) << end;
    // The end bone turns about the same axis, or not at all.
    EXPECT_NEAR(endBone.orientation.v().cross(axis).length(), 0.0, 1e-9) << end;
  }
}

// The pieces the character is built from.

std::map<int, int> codeCounts(const SampleMesh& mesh) {
  std::map<int, int> counts;
  for (const Primitive& p : mesh.primitives) {
    ++counts[p.code];
  }
  return counts;
}

// Each row is a height followed by two radii; the zero radii at both ends close the tube in a
// point.
const Tube closedCylinder{{{0, 0, 0}, {0, 10, 10}, {20, 10, 10}, {20, 0, 0}}};

TEST(SampleMesh, PaintsAClosedTubeWithSharedCornersAndTrianglesAtItsPoles) {
  for (bool lift : {false, true}) {
    SampleMesh mesh(identity);
    // Lifting moves the surface outwards, and the counts must stay the same: the poles still
    // collapse to one point each.
    const Surface surface = lift ? lifted(closedCylinder.surface(), 3.0) : closedCylinder.surface();
    // Six cells around and three along. Unshared, the grid would have 7 * 4 = 28 corners; joining
    // the seam and the poles leaves 2 * 6 + 2 = 14.
    mesh.paint(surface, {0, 1, 6, 0, 1, 3}, {200, 100, 50});
    std::map<int, int> counts = codeCounts(mesh);
    EXPECT_EQ(counts[opaqueTriangleCode], 12) << lift;  // the two end caps
    EXPECT_EQ(counts[opaqueQuadCode], 6) << lift;       // the side
    EXPECT_EQ(mesh.primitives.size(), 18u) << lift;
    EXPECT_EQ(mesh.vertices.size(), 14u) << lift;  // one point per pole, six per ring
    for (const Primitive& p : mesh.primitives) {
      const int corners = p.code == opaqueQuadCode ? 4 : 3;
      for (int k = 0; k < corners; ++k) {
        // An offset is the vertex index times 8, so the last of the 14 vertices has offset 104.
        EXPECT_EQ(p.vertexOffsets[k] % 8, 0);
        EXPECT_LT(p.vertexOffsets[k] / 8, static_cast<int>(mesh.vertices.size()));
      }
    }
  }
}

TEST(SampleMesh, GlazesWithTranslucentTrianglesOnly) {
  SampleMesh mesh(identity);
  mesh.glaze(closedCylinder.surface(), {0, 1, 6, 0, 1, 3}, {100, 200, 250});
  std::map<int, int> counts = codeCounts(mesh);
  // Must come before the lookup below, which could itself add a key to the map.
  EXPECT_EQ(counts.size(), 1u);
  // The six side cells take two triangles each, having no translucent quad to use.
  EXPECT_EQ(counts[translucentTriangleCode], 6 + 12 + 6);  // caps keep one triangle a cell
}

TEST(SampleMesh, LightsCornersByTheirNormalInTheModelFrame) {
  // A bone turned like the hip: its +z points up in the model, towards the light.
  Quaternion upright = identity;
  // This turn takes the bone's +z to the model's -y and its -y to the model's -z. The normals
  // passed to lit are in the bone's frame.
  upright.rotateX(90.0 * degreesToRadians);
  const SampleMesh mesh(upright);
  const Rgb base{200, 200, 200};
  EXPECT_GT(mesh.lit(base, {0, 0, 1}).r, mesh.lit(base, {0, 0, -1}).r + 60);
  EXPECT_GT(mesh.lit(base, {0, -1, 0}).r, mesh.lit(base, {0, 1, 0}).r + 60);  // -y is the front
  const SampleMesh unturned(identity);
  EXPECT_GT(unturned.lit(base, {0, -1, 0}).r, unturned.lit(base, {0, 1, 0}).r + 60);  // -y is up
}

TEST(SampleMesh, DecalsStayOneTexelInsideTheirArea) {
  struct Case {
    bool mirrored;
    bool flipped;
    int firstU;  // texel u at the patch's u0
    int firstV;  // texel v at the patch's v0
  };
  // The area spans u 10 to 42 and v 20 to 36, so one texel inside it is 11 to 41 and 21 to 35.
  // Unflipped, v0 gets the larger v, 35.
  const TexelArea area{10, 20, 32, 16};
  const Surface panel = flatPanel({0, 0, 0}, {30, 0, 0}, {0, 15, 0});
  for (const Case& c :
       {Case{false, false, 11, 35}, Case{true, false, 41, 35}, Case{false, true, 11, 21}, Case{true, true, 41, 21}}) {
    SampleMesh mesh(identity);
    mesh.decal(panel, {0, 1, 2, 0, 1, 2}, {area, facePalette, c.mirrored, c.flipped});
    // Two by two cells, each cut into two triangles.
    ASSERT_EQ(mesh.primitives.size(), 8u);
    int minU = 255, maxU = 0, minV = 255, maxV = 0;
    for (const Primitive& p : mesh.primitives) {
      EXPECT_EQ(p.code, texturedTriangleCode);
      EXPECT_EQ(pageTexture(p.texturePage), 1);
      for (int k = 0; k < 3; ++k) {
        minU = std::min(minU, p.texCoords[k][0]);
        maxU = std::max(maxU, p.texCoords[k][0]);
        minV = std::min(minV, p.texCoords[k][1]);
        maxV = std::max(maxV, p.texCoords[k][1]);
        const MeshVertex& v = mesh.vertices[static_cast<size_t>(p.vertexOffsets[k] >> 3)];
        // The panel starts at the origin, so x = 0 and y = 0 pick out that single corner.
        if (v.x == 0 && v.y == 0) {  // the corner at (u0, v0)
          EXPECT_EQ(p.texCoords[k][0], c.firstU);
          EXPECT_EQ(p.texCoords[k][1], c.firstV);
        }
      }
    }
    EXPECT_EQ(minU, 11);
    EXPECT_EQ(maxU, 41);
    EXPECT_EQ(minV, 21);
    EXPECT_EQ(maxV, 35);
  }
}

TEST(SampleSurface, FindsTheHeightAlongATube) {
  const Tube tube{{{-10, 0, 0}, {-10, 5, 5}, {30, 8, 8}, {50, 4, 4}}};
  // Covers the flat cap, where two rings share the height -10, the heights of the other rings, and
  // points between rings.
  for (double z : {-10.0, 0.0, 29.0, 30.0, 45.0, 50.0}) {
    EXPECT_NEAR(tube.at(0.3, tube.vAtHeight(z)).z, z, 1e-9) << z;
  }
  // Heights beyond either end are clamped to that end of the tube.
  EXPECT_EQ(tube.vAtHeight(-20.0), 0.0);
  EXPECT_EQ(tube.vAtHeight(60.0), 1.0);
}

}  // namespace
