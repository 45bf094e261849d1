// Smooth normals of small meshes in eye space: a sphere, wound either way, whose corners take
// its radial directions; a box whose sides stay flat; a mesh's own normals.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/SmoothNormals.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The eye-space centre of the meshes: ten units in front of the eye.
const Vector3 centre{0.0, 0.0, -10.0};

Vector3 onSphere(int ring, int segment, int rings, int segments) {
  const double polar = pi * ring / rings;
  const double around = 2.0 * pi * segment / segments;
  return {std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
}

// A unit sphere about centre of rings × segments quads, each as two triangles wound outward
// (or inward), all in group 0.
std::vector<ShadedTriangle> sphere(int rings, int segments, bool inward) {
  std::vector<ShadedTriangle> triangles;
  const auto add = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
    ShadedTriangle& t = triangles.emplace_back();
    t.corners[0] = centre + a;
    t.corners[1] = centre + (inward ? c : b);
    t.corners[2] = centre + (inward ? b : c);
    t.orientByVolume = true;
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const Vector3 a = onSphere(r, s, rings, segments);
      const Vector3 b = onSphere(r + 1, s, rings, segments);
      const Vector3 c = onSphere(r + 1, s + 1, rings, segments);
      const Vector3 d = onSphere(r, s + 1, rings, segments);
      if (r > 0) add(a, d, c);
      if (r < rings - 1) add(a, c, b);
    }
  }
  return triangles;
}

double degreesBetween(const Vector3& a, const Vector3& b) {
  return std::acos(std::fmax(-1.0, std::fmin(1.0, a.normalized().dot(b.normalized())))) * 180.0 / pi;
}

TEST(SmoothNormals, ASphereWoundEitherWayShowsItsRadialDirectionOnItsNearSide) {
  for (const bool inward : {false, true}) {
    SCOPED_TRACE(inward ? "wound inward" : "wound outward");
    const std::vector<ShadedTriangle> triangles = sphere(16, 24, inward);
    std::vector<Vector3> normals;
    smoothNormals(triangles, normals);
    ASSERT_EQ(normals.size(), triangles.size() * 3);
    double worst = 0.0;
    double worstFace = 0.0;
    for (size_t t = 0; t < triangles.size(); ++t) {
      const ShadedTriangle& triangle = triangles[t];
      // The near half, which the eye sees from the front: each corner's normal is the sphere's
      // own direction there, far closer than the faces' normals come to it.
      if (triangle.corners[0].z < centre.z + 0.2) continue;
      const Vector3 face = (triangle.corners[1] - triangle.corners[0]).cross(triangle.corners[2] - triangle.corners[0]);
      for (int k = 0; k < 3; ++k) {
        const Vector3 radial = triangle.corners[k] - centre;
        worst = std::fmax(worst, degreesBetween(normals[t * 3 + static_cast<size_t>(k)], radial));
        worstFace = std::fmax(worstFace, std::fmin(degreesBetween(face, radial), degreesBetween(face * -1.0, radial)));
      }
    }
    EXPECT_LT(worst, 2.5);
    EXPECT_GT(worstFace, 5.0);
  }
}

TEST(SmoothNormals, ABoxKeepsItsSidesFlatAndAMeshsOwnNormalsWin) {
  // Two sides of a box meeting at a right angle along x = 0, z = -10: the front (facing the
  // eye) and the left side.
  std::vector<ShadedTriangle> triangles(4);
  const Vector3 front[4] = {{0, -1, -10}, {2, -1, -10}, {2, 1, -10}, {0, 1, -10}};
  const Vector3 side[4] = {{0, -1, -12}, {0, -1, -10}, {0, 1, -10}, {0, 1, -12}};
  const Vector3* quads[2] = {front, side};
  for (int q = 0; q < 2; ++q) {
    triangles[q * 2].corners[0] = quads[q][0];
    triangles[q * 2].corners[1] = quads[q][1];
    triangles[q * 2].corners[2] = quads[q][2];
    triangles[q * 2 + 1].corners[0] = quads[q][0];
    triangles[q * 2 + 1].corners[1] = quads[q][2];
    triangles[q * 2 + 1].corners[2] = quads[q][3];
  }
  triangles[3].given[1] = {0.0, 1.0, 0.0};
  std::vector<Vector3> normals;
  smoothNormals(triangles, normals);
  for (size_t c = 0; c < 6; ++c) EXPECT_NEAR(degreesBetween(normals[c], {0.0, 0.0, 1.0}), 0.0, 1e-9) << c;
  for (size_t c = 6; c < 12; ++c) {
    EXPECT_NEAR(degreesBetween(normals[c], c == 10 ? Vector3{0.0, 1.0, 0.0} : Vector3{-1.0, 0.0, 0.0}), 0.0, 1e-9) << c;
  }
}

}  // namespace
