#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "render/ModelBounds.h"
#include "render/OrbitFraming.h"
#include "tools/SampleCharacter.h"

namespace {

bool near(const Vector3& a, const Vector3& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// One root bone turned a quarter turn about x, with a triangle whose three used corners span
// the box; a fourth vertex that no primitive uses lies far outside it.
void buildTriangleModel(Model& model) {
  model.bones.resize(1);
  Bone& bone = model.bones[0];
  bone.orientation = Quaternion::axisAngle({1.0, 0.0, 0.0}, M_PI / 2);
  bone.scale = 2.0;
  bone.vertices = {{-10, 0, 5, 0}, {10, 4, 0, 0}, {0, -6, 20, 0}, {900, 900, 900, 0}};
  Primitive triangle;
  triangle.code = opaqueTriangleCode;
  triangle.vertexOffsets[0] = 0;
  triangle.vertexOffsets[1] = 8;
  triangle.vertexOffsets[2] = 16;
  bone.primitives = {triangle};
  model.position = {100.0, -50.0, 7.0};
}

}  // namespace

TEST(ModelBounds, SpanTheDrawnCornersWhereTheWalkPlacesThem) {
  Model model;
  buildTriangleModel(model);
  const ModelBounds bounds = drawnBounds(model);
  ASSERT_FALSE(bounds.empty);
  // A quarter turn about x takes (x, y, z) to (x, -z, y); then scale 2 and the position.
  EXPECT_TRUE(near(bounds.min, {80.0, -90.0, -5.0}, 1e-9));
  EXPECT_TRUE(near(bounds.max, {120.0, -50.0, 15.0}, 1e-9));
  EXPECT_TRUE(near(boundsCentre(bounds), {100.0, -70.0, 5.0}, 1e-9));
}

TEST(ModelBounds, AModelThatDrawsNothingIsAnEmptyBoxAtItsPosition) {
  Model model;
  model.bones.resize(2);
  model.bones[1].setParent(model.bones[0], 30.0);
  model.position = {1.0, 2.0, 3.0};
  const ModelBounds bounds = drawnBounds(model);
  EXPECT_TRUE(bounds.empty);
  EXPECT_TRUE(near(bounds.min, model.position, 0.0));
  EXPECT_EQ(framingDistance(bounds, 0.0, 0.0, 1.0, 45.0), 0.0);
}

// The sample framed at a camera turn fills 80 % of the view's height, or of its width in a
// narrow view, and no more of either.
struct FramingCase {
  const char* name;
  double yaw;
  double pitch;
  double aspect;
};

class SampleFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(SampleFraming, FillsFourFifthsOfTheView) {
  std::vector<Model> models;
  std::string error;
  ASSERT_TRUE(buildSceneModel(models, writeArchive(sampleCharacter()), error)) << error;
  const ModelBounds bounds = drawnBounds(models.front());
  const FramingCase& row = GetParam();
  const double distance = framingDistance(bounds, row.yaw, row.pitch, row.aspect, 45.0);
  // Each corner seen from the eye at that distance from the centre, as gluPerspective projects.
  const double focal = 1.0 / std::tan(22.5 * degreesToRadians);
  const Quaternion turn = Quaternion::axisAngle({1.0, 0.0, 0.0}, row.pitch * degreesToRadians) *
                          Quaternion::axisAngle({0.0, 1.0, 0.0}, row.yaw * degreesToRadians) *
                          Quaternion{1.0, 0.0, 0.0, 0.0};
  double tallest = 0.0;
  double widest = 0.0;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p{(corner & 1) ? bounds.max.x : bounds.min.x, (corner & 2) ? bounds.max.y : bounds.min.y,
                    (corner & 4) ? bounds.max.z : bounds.min.z};
    const Vector3 eye = turn.rotate(p - boundsCentre(bounds));
    const double depth = distance - eye.z;
    ASSERT_GT(depth, 0.0);
    tallest = std::max(tallest, std::fabs(eye.y) * focal / depth);
    widest = std::max(widest, std::fabs(eye.x) * focal / row.aspect / depth);
  }
  EXPECT_LE(tallest, 0.8 + 1e-12);
  EXPECT_LE(widest, 0.8 + 1e-12);
  EXPECT_NEAR(std::max(tallest, widest), 0.8, 1e-12);
}

const FramingCase framingCases[] = {
    {"Front", 0.0, 0.0, 4.0 / 3.0},       {"Side", 90.0, 0.0, 4.0 / 3.0}, {"Behind", 180.0, 0.0, 4.0 / 3.0},
    {"FromAbove", 30.0, 45.0, 4.0 / 3.0}, {"NarrowView", 0.0, 0.0, 0.3},
};

INSTANTIATE_TEST_SUITE_P(Cases, SampleFraming, ::testing::ValuesIn(framingCases),
                         [](const ::testing::TestParamInfo<FramingCase>& row) { return std::string(row.param.name); });
