// The face points of heads without eye joints, found on the head's mesh.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr size_t headBone = 3;

// The sample's head has its face on -y, its height along z from the neck (0) to the crown
// (about 100 with the hair), and its nose painted on a nearly flat face. A nose of its own: a
// pyramid whose tip stands 12 units out of the face at height 31, lower than a box would put
// it, its base inside the head.
const MeshVertex noseTipVertex{0, -36, 31, 0};

void addNose(BoneDescription& head) {
  const auto first = static_cast<int16_t>(head.vertices.size());
  head.vertices.push_back(noseTipVertex);
  for (const MeshVertex& corner :
       {MeshVertex{-5, -18, 26, 0}, MeshVertex{5, -18, 26, 0}, MeshVertex{5, -18, 36, 0}, MeshVertex{-5, -18, 36, 0}}) {
    head.vertices.push_back(corner);
  }
  std::vector<Primitive> sides;
  for (int16_t side = 0; side < 4; ++side) {
    Primitive triangle;
    triangle.code = opaqueTriangleCode;
    const int16_t corners[3] = {first, static_cast<int16_t>(first + 1 + side),
                                static_cast<int16_t>(first + 1 + (side + 1) % 4)};
    for (int k = 0; k < 3; ++k) {
      triangle.vertexOffsets[k] = static_cast<int16_t>(corners[k] * 8);
      triangle.colors[k][0] = 230;
      triangle.colors[k][1] = 180;
      triangle.colors[k][2] = 150;
    }
    sides.push_back(triangle);
  }
  head.groups.push_back(sides);
}

FacePoints facePointsOf(const ArchiveDescription& description) {
  std::vector<Model> models;
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, writeArchive(description), error)) << error;
  return models.empty() ? FacePoints{} : findFacePoints(models.front());
}

// A head that has a nose: the nose on its tip, the eyes above it on either side, the ears on
// the head's sides between the eyes' height and the nose's.
TEST(FacePoints, ANoseOfTheHeadsMeshIsFoundAtItsTipWithTheEyesAboveIt) {
  ArchiveDescription sample = sampleCharacter();
  addNose(sample.bones[headBone]);
  const FacePoints face = facePointsOf(sample);
  EXPECT_NEAR(face.nose.x, noseTipVertex.x, 3.5);
  EXPECT_NEAR(face.nose.y, noseTipVertex.y, 4.0);
  EXPECT_NEAR(face.nose.z, noseTipVertex.z, 1.5);
  for (const Vector3& eye : {face.rightEye, face.leftEye}) {
    EXPECT_GT(eye.z, face.nose.z + 5.0);
    EXPECT_GT(eye.y, face.nose.y + 5.0) << "the eyes lie on the face, behind the nose's tip";
  }
  EXPECT_LT(face.rightEye.x * face.leftEye.x, 0.0) << "one eye on either side of the nose";
  EXPECT_LT(face.rightEar.x * face.leftEar.x, 0.0) << "one ear on either side";
  for (const Vector3& ear : {face.rightEar, face.leftEar}) {
    EXPECT_GT(ear.z, face.nose.z);
    EXPECT_LT(ear.z, face.rightEye.z);
  }
}

// Without a nose of its mesh, the sample's face keeps the points its box gives: none on the
// brow, the fringe or the chin.
TEST(FacePoints, AFaceWithAPaintedNoseKeepsThePointsOfItsBox) {
  const FacePoints face = facePointsOf(sampleCharacter());
  EXPECT_NEAR(face.nose.x, 0.0, 1e-6);
  EXPECT_GT(face.nose.z, 35.0);
  EXPECT_LT(face.nose.z, 45.0);
  EXPECT_GT(face.rightEye.z, face.nose.z);
  EXPECT_LT(face.rightEye.z, 60.0) << "below the fringe";
}

}  // namespace
