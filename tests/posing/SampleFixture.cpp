/*
 * Loads the sample character through an archive and the scene builder before a test runs, and
 * measures a joint's bend from the joint and tip positions of the posed bones.
 */
#include "posing/SampleFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "archive/ArchiveWriter.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"

void SampleTest::SetUp() {
  PosingTest::SetUp();
  std::string error;
  ASSERT_TRUE(buildSceneModel(models, writeArchive(sampleCharacter()), error)) << error;
}

JointBend jointBend(const Bone& parent, const Bone& child, const Vector3& toward) {
  const Vector3 upper = (tipPosition(parent) - jointPosition(parent)).normalized();
  const Vector3 lower = (tipPosition(child) - jointPosition(child)).normalized();
  const Vector3 off = lower - upper * lower.dot(upper);
  const Vector3 towardHere = unit(parent.worldOrientation()).rotate(toward);
  const Vector3 side = (towardHere - upper * towardHere.dot(upper)).normalized();
  // Rounding can push the dot just past 1, where acos gives NaN. A 90-degree bend straight along
  // toward gives 1.0.
  return {std::acos(std::clamp(upper.dot(lower), -1.0, 1.0)) / degreesToRadians, off.dot(side)};
}
