/*
 * Builds the sample character through an in-memory archive, shares one read-only copy among the
 * tests, and compares rotations and directions.
 */
#include "motion/MotionFixture.h"

#include <cmath>

#include <gtest/gtest.h>

#include "archive/ArchiveWriter.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"

bool buildFreshSample(std::vector<Model>& models) {
  std::string error;
  return buildSceneModel(models, writeArchive(sampleCharacter()), error);
}

const Model& sampleModel() {
  static const std::vector<Model> models = [] {
    std::vector<Model> built;
    if (!buildFreshSample(built)) std::abort();
    return built;
  }();
  return models[0];
}

std::vector<Quaternion> sampleRest() {
  std::vector<Quaternion> rest;
  for (const Bone& bone : sampleModel().bones) rest.push_back(bone.orientation);
  return rest;
}

void expectSameRotation(const Quaternion& got, const Quaternion& want, double tolerance) {
  // A quaternion and its negation are one rotation. With got.w 1 and want.w -1 the dot product is
  // -1, so want is flipped before comparing.
  const double sign = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w < 0.0 ? -1.0 : 1.0;
  EXPECT_NEAR(got.x, sign * want.x, tolerance);
  EXPECT_NEAR(got.y, sign * want.y, tolerance);
  EXPECT_NEAR(got.z, sign * want.z, tolerance);
  EXPECT_NEAR(got.w, sign * want.w, tolerance);
}

double degreesBetween(const Vector3& a, const Vector3& b) {
  // Both arguments scale with the two lengths, so neither vector need be normalized.
  return std::atan2(a.cross(b).length(), a.dot(b)) / degreesToRadians;
}
