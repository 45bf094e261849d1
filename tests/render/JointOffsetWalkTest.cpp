// The drawing walk places a bone with a joint offset where the processor's bone frames and the
// bone placement do, and a bone without one at its parent's tip as always.

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/BoneFrames.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "posing/BonePlacement.h"
#include "render/BoneTransform.h"
#include "render/HierarchyWalk.h"
#include "render/RenderFixture.h"
#include "support/HandsCharacter.h"

namespace {

// The hands character, posed: every bone turned a little, the fingers curled, some scaled.
Model& posedHands(std::vector<Model>& models) {
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, writeArchive(handsCharacter()), error)) << error;
  Model& model = models.front();
  model.position = {3.0, -2.0, 1.5};
  for (int i = 1; i < model.boneCount(); ++i) {
    model.bone(i).orientation.rotateX(0.05 * (i % 7));
    model.bone(i).orientation.rotateZ(0.03 * (i % 5));
    model.bone(i).orientation.normalize();
  }
  model.bone(13).scale = 1.5;  // the left hand: its fingers' offsets scale with it
  model.bone(handsCharacterFinger(0, 1, 0)).scale = 0.5;
  return model;
}

// GL keeps its matrices in single precision: a drawn joint several hundred units out is a few
// 1e-5 off; a misplaced one is whole units off.
constexpr double inGl = 1e-3;
constexpr double inDouble = 1e-9;

void expectNear(const Vector3& actual, const Vector3& expected, const std::string& what, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

Vector3 origin(const double* m) { return {m[12], m[13], m[14]}; }

TEST_F(RenderTest, EveryBoneIsDrawnAtTheJointItsPlacementAndFramesGive) {
  std::vector<Model> models;
  const Model& model = posedHands(models);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  translateToModelPosition(model);
  std::map<const Bone*, Vector3> drawnJoint;
  walkHierarchy(model.bones[0], [&](const Bone& bone) {
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The content is drawn with the bone's scale applied; its origin is the joint either way.
    drawnJoint[&bone] = origin(m);
  });
  std::map<const Bone*, Vector3> frameJoint;
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& frame) { frameJoint[&bone] = origin(frame.m); });
  ASSERT_EQ(drawnJoint.size(), model.bones.size());
  ASSERT_EQ(frameJoint.size(), model.bones.size());
  for (const Bone& bone : model.bones) {
    const std::string what = bone.name;
    const Vector3 placed = placeBone(model, bone).joint;
    expectNear(drawnJoint[&bone], placed, what + " drawn", inGl);
    expectNear(frameJoint[&bone], placed, what + " frames", inDouble);
    if (bone.parent == nullptr) continue;
    const BonePlacement parent = placeBone(model, *bone.parent);
    const Vector3 expected = parent.joint + parent.world.rotate(bone.jointInParent() * bone.parent->scale);
    expectNear(placed, expected, what + " placement", inDouble);
  }
  // Bones without an offset keep sitting at their parent's tip; the first finger bone does not.
  expectNear(placeBone(model, model.bone(13)).joint, placeBone(model, model.bone(12)).tip, "l_hand", inDouble);
  const int knuckle = handsCharacterFinger(0, 4, 0);
  const Vector3 offTip = placeBone(model, model.bone(knuckle)).joint - placeBone(model, model.bone(13)).tip;
  EXPECT_GT(offTip.length(), 1.0);
  glLoadIdentity();
}

// The markers' transform (unscaled, as the markers are drawn) also takes a bone's offset.
TEST_F(RenderTest, TheMarkerTransformTakesTheJointOffset) {
  std::vector<Model> models;
  Model& model = posedHands(models);
  model.bone(13).scale = 1.0;
  model.bone(handsCharacterFinger(0, 1, 0)).scale = 1.0;
  glMatrixMode(GL_MODELVIEW);
  for (const int bone : {13, handsCharacterFinger(0, 0, 0), handsCharacterFinger(1, 4, 2)}) {
    glLoadIdentity();
    translateToModelPosition(model);
    applyBoneTransform(model.bone(bone), true);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    expectNear(origin(m), placeBone(model, model.bone(bone)).joint, model.bone(bone).name, inGl);
  }
  glLoadIdentity();
}

}  // namespace
