#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/BoneRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "posing/BonePlacement.h"
#include "posing/Reach.h"
#include "posing/SampleFixture.h"
#include "support/HandsCharacter.h"

namespace {

using tablerows::operator<<;

// These indices come before the tables and suites below because those copy them during static
// initialisation, which runs from top to bottom within a source file.
const int rightHand = boneWithRole(BoneRole::Hand, BodySide::Right);
const int rightForearm = boneWithRole(BoneRole::LowerArm, BodySide::Right);
const int leftAnkle = boneWithRole(BoneRole::Ankle, BodySide::Left);
const int leftShin = boneWithRole(BoneRole::LowerLeg, BodySide::Left);
const int head = boneWithRole(BoneRole::Head);
const int hip = boneWithRole(BoneRole::Hip);

// A bone reaching by an offset from where its tip is.
struct ReachCase {
  const char* name;
  int bone;
  Vector3 offset;
};

// Offsets are in the model's frame, where negative y is up and negative z is the body's front, so
// FootForward lifts the ankle's tip by 60 and brings it forward by 80.
const ReachCase reachable[] = {
    {"HandUpToTheShoulder", rightHand, {-20.0, -150.0, -40.0}},
    {"HandOutToTheSide", rightHand, {-80.0, -60.0, 0.0}},
    {"HandForwardAndIn", rightHand, {60.0, -80.0, -90.0}},
    {"HandBarelyMoved", rightHand, {0.5, -0.5, 0.0}},
    {"FootForward", leftAnkle, {0.0, -60.0, -80.0}},
    {"FootBackAndUp", leftAnkle, {0.0, -90.0, 70.0}},
    {"ForearmTipUp", rightForearm, {-10.0, -60.0, -30.0}},
    {"ShinTipBack", leftShin, {0.0, -30.0, 50.0}},
};

class ReachSample : public SampleTest, public ::testing::WithParamInterface<ReachCase> {};

}  // namespace

// The target is an offset from the tip's present place, so SetUp runs again before each pass;
// otherwise the second pass would measure from the pose the first one left.
TEST_P(ReachSample, TipLandsOnAReachablePoint) {
  for (const bool limits : {false, true}) {
    SetUp();
    const ReachCase& row = GetParam();
    const Vector3 target = tipPosition(bone(row.bone)) + row.offset;
    reachTip(sample(), row.bone, target, limits);
    // Checks the whole skeleton and not just the reaching chain, so a bad orientation written to
    // another bone is caught too.
    for (const Bone& each : sample().bones) ASSERT_TRUE(finiteUnit(each.orientation, 1e-9)) << each.name;
    // With the limits the joints may have to give up some of the way; without, none.
    EXPECT_TRUE(nearVector(tipPosition(bone(row.bone)), target, limits ? 0.5 : 1e-6)) << "limits " << limits;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReachSample, ::testing::ValuesIn(reachable), caseName<ReachCase>);

// A hand or a foot reached follows its limb: its turn on the forearm or the shin stays as it
// was. With its turn kept in the scene instead, its orientation in the scene stays.
class LimbEndReach : public SampleTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(LimbEndReach, KeepsItsTurnOnTheLimbOrInTheScene) {
  for (const bool keepSceneTurn : {false, true}) {
    SetUp();
    const ReachCase& row = GetParam();
    const Quaternion local = bone(row.bone).orientation;
    const Quaternion world = unit(bone(row.bone).worldOrientation());
    const Vector3 target = tipPosition(bone(row.bone)) + row.offset;
    reachTip(sample(), row.bone, target, false, keepSceneTurn);
    EXPECT_TRUE(nearVector(tipPosition(bone(row.bone)), target, 1e-6)) << "scene turn " << keepSceneTurn;
    if (keepSceneTurn) {
      EXPECT_TRUE(nearQuaternion(unit(bone(row.bone).worldOrientation()), world, 1e-9));
    } else {
      EXPECT_TRUE(nearQuaternion(bone(row.bone).orientation, local, 0.0));
      // The limb turned, so the hand or foot turned in the scene with it.
      EXPECT_FALSE(nearQuaternion(unit(bone(row.bone).worldOrientation()), world, 1e-3));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LimbEndReach, ::testing::ValuesIn(reachable, reachable + 6), caseName<ReachCase>);

TEST_F(SampleTest, OutOfReachTheChainPointsStraightAtTheTarget) {
  const Bone& upper = *bone(rightHand).parent->parent;
  const Vector3 shoulder = jointPosition(upper);
  const Vector3 target = shoulder + Vector3(-900.0, -300.0, -200.0);
  reachTip(sample(), rightHand, target, false, true);
  const Vector3 aim = (target - shoulder).normalized();
  for (const Bone* each : std::vector<const Bone*>{&upper, bone(rightHand).parent, &bone(rightHand)}) {
    EXPECT_TRUE(nearVector((tipPosition(*each) - jointPosition(*each)).normalized(), aim, 1e-9)) << each->name;
  }
}

TEST_F(SampleTest, OutOfReachTheLimbCarryingItsHandPointsStraightAtTheTarget) {
  Bone& hand = bone(rightHand);
  hand.orientation = turnDegrees(xAxis, 40.0);
  const Bone& upper = *hand.parent->parent;
  const Vector3 shoulder = jointPosition(upper);
  const Vector3 target = shoulder + Vector3(-900.0, -300.0, -200.0);
  reachTip(sample(), rightHand, target, false);
  const Vector3 aim = (target - shoulder).normalized();
  EXPECT_TRUE(nearVector((tipPosition(upper) - shoulder).normalized(), aim, 1e-6));
  EXPECT_TRUE(nearVector((tipPosition(hand) - tipPosition(upper)).normalized(), aim, 1e-6));
  EXPECT_TRUE(nearQuaternion(hand.orientation, turnDegrees(xAxis, 40.0), 0.0));
}

// The hip has no grandparent; the head, on a human character, turns alone so that no reach
// turns the spine and the legs under it.
class AloneSample : public SampleTest, public ::testing::WithParamInterface<int> {};

TEST_P(AloneSample, TheBoneAloneTurnsToPointAtTheTarget) {
  const int alone = GetParam();
  // Copies the orientations by value, since reachTip changes the bones in place.
  const std::vector<Quaternion> before = [&] {
    std::vector<Quaternion> all;
    for (const Bone& each : sample().bones) all.push_back(each.orientation);
    return all;
  }();
  const Vector3 target{150.0, -200.0, -100.0};
  reachTip(sample(), alone, target, false);
  // The joint belongs to the parent's tip, so it can be read after the reach as long as the loop
  // below finds the parents unturned.
  const Vector3 joint = jointPosition(bone(alone));
  EXPECT_TRUE(nearVector((tipPosition(bone(alone)) - joint).normalized(), (target - joint).normalized(), 1e-12));
  for (int i = 0; i < sample().boneCount(); ++i) {
    if (i == alone) continue;
    // A tolerance of 0.0 demands untouched values: even normalising another bone again could fail
    // this.
    EXPECT_TRUE(nearQuaternion(bone(i).orientation, before[static_cast<size_t>(i)], 0.0)) << bone(i).name;
  }
}

INSTANTIATE_TEST_SUITE_P(Bones, AloneSample, ::testing::Values(hip, head));

// A toe is handed on to the ankle of its own side, while a hand, which already ends its limb, is
// returned as it is.
TEST_F(SampleTest, AFootIsReachedByItsAnkleBone) {
  EXPECT_EQ(reachedBone(sample(), boneWithRole(BoneRole::Toe, BodySide::Left)), leftAnkle);
  EXPECT_EQ(reachedBone(sample(), rightHand), rightHand);
}

// A limb straightened and then reached toward its root joint bends as a human one does: the
// forearm folds to the front, the lower leg to the back.
struct StraightCase {
  const char* name;
  int bone;            // the reaching bone; its parent is the hinge
  double towardFront;  // the sign the fold must lean toward the body's front
};

const StraightCase straightCases[] = {
    {"ElbowFoldsForward", rightHand, 1.0},
    {"KneeFoldsBackward", leftAnkle, -1.0},
};

class StraightLimb : public SampleTest, public ::testing::WithParamInterface<StraightCase> {};

TEST_P(StraightLimb, FoldsTheHumanWay) {
  const StraightCase& row = GetParam();
  Bone& hinge = *bone(row.bone).parent;
  Bone& upper = *hinge.parent;
  // Takes the body's front into the upper bone's own frame. The conjugate undoes a rotation only
  // for a unit quaternion, hence unit(). It is computed once, from the starting pose, so it names
  // a fixed side of the bone and stays valid after the first pass has turned that bone.
  const Vector3 front = unit(upper.worldOrientation()).conjugate().rotate({0.0, 0.0, -1.0});
  for (const bool limits : {false, true}) {
    // Straightens the hinge again for each pass, so the solver has no existing bend to take the
    // fold's direction from.
    hinge.orientation = identity;
    const Vector3 root = jointPosition(upper);
    // Six tenths of the straightened distance forces a clear fold: two equal links would have to
    // bend by 2 * acos(0.6), about 106 degrees, far above the 30 asked for below.
    const Vector3 target = root + (tipPosition(bone(row.bone)) - root) * 0.6;
    reachTip(sample(), row.bone, target, limits);
    const JointBend bend = jointBend(upper, hinge, front);
    EXPECT_GT(bend.degrees, 30.0) << "limits " << limits;
    // The product folds both directions into one test: a knee with toward at -0.8 gives -0.8 *
    // -1.0 = 0.8 and passes, while one bending to the front gives -0.8 and fails.
    EXPECT_GT(bend.toward * row.towardFront, 0.3) << "limits " << limits;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightLimb, ::testing::ValuesIn(straightCases), caseName<StraightCase>);

TEST_F(SampleTest, ABentJointKeepsItsBendPlane) {
  // The sample's elbow bends about the upper arm's x axis: reaching moves it about that axis only.
  const Vector3 target = tipPosition(bone(rightHand)) + Vector3(-30.0, -100.0, -30.0);
  reachTip(sample(), rightHand, target, false);
  // In a unit quaternion x, y and z are the axis times the sine of half the angle, so a turn about
  // x alone has y and z at zero. The bound on x asks for more than 2 * asin(0.2), about 23
  // degrees, so that a straightened elbow cannot pass.
  const Quaternion elbow = unit(bone(rightForearm).orientation);
  EXPECT_NEAR(elbow.y, 0.0, 1e-9);
  EXPECT_NEAR(elbow.z, 0.0, 1e-9);
  EXPECT_GT(std::fabs(elbow.x), 0.2);
  // And the knee, bent about the thigh's x axis, likewise.
  reachTip(sample(), leftAnkle, tipPosition(bone(leftAnkle)) + Vector3(0.0, -50.0, 30.0), false);
  const Quaternion knee = unit(bone(leftShin).orientation);
  EXPECT_NEAR(knee.y, 0.0, 1e-9);
  EXPECT_NEAR(knee.z, 0.0, 1e-9);
}

// Targets and chains that would give a careless solver no number.
struct BadReachCase {
  const char* name;
  std::vector<BoneSpec> bones;
  Vector3 target;
};

// The square of this, and already that of 1e200, is beyond the range of a double, so a length
// taken from plain squares would become infinite.
const double huge = std::numeric_limits<double>::max();

// Unturned bones run along z, so lengths 10, 30, 30, 10 put the joints at 0, 10, 40 and 70 as
// built. A target at 10 or 70 therefore coincides with the first or last joint of the three-bone
// chain and leaves no direction to aim in. In OneLongOneShort the target is 2 from the joint at
// 10, but links of 100, 2 and 10 cannot fold closer than 88.
const BadReachCase badCases[] = {
    {"ZeroLengthChain", {{-1, 0.0}, {0, 0.0}, {1, 0.0}, {2, 0.0}}, {10.0, 20.0, 30.0}},
    {"ZeroLengthChainTargetAtTheJoint", {{-1, 0.0}, {0, 0.0}, {1, 0.0}, {2, 0.0}}, {0.0, 0.0, 0.0}},
    {"TargetAtTheRootJoint", {{-1, 10.0}, {0, 30.0}, {1, 30.0}, {2, 10.0}}, {0.0, 0.0, 10.0}},
    {"TargetAtTheEndJoint", {{-1, 10.0}, {0, 30.0}, {1, 30.0}, {2, 10.0}}, {0.0, 0.0, 70.0}},
    {"TargetAtHugeCoordinates", {{-1, 10.0}, {0, 30.0}, {1, 30.0}, {2, 10.0}}, {huge, -huge, huge}},
    {"TargetFarAlongTheStraightChain", {{-1, 10.0}, {0, 30.0}, {1, 30.0}, {2, 10.0}}, {0.0, 0.0, 1e300}},
    {"TargetBehindTheStraightChain", {{-1, 10.0}, {0, 30.0}, {1, 30.0}, {2, 10.0}}, {0.0, 0.0, -1e200}},
    {"NegativeLengths", {{-1, -10.0}, {0, -30.0}, {1, 30.0}, {2, -10.0}}, {5.0, -40.0, 3.0}},
    {"OneLongOneShort", {{-1, 10.0}, {0, 100.0}, {1, 2.0}, {2, 10.0}}, {0.0, 0.0, 12.0}},
};

class BadReach : public PosingTest, public ::testing::WithParamInterface<BadReachCase> {};

TEST_P(BadReach, NeverGivesANumberUp) {
  buildModel(model, GetParam().bones);
  for (int end = 0; end < model.boneCount(); ++end) {
    reachTip(model, end, GetParam().target, false);
    reachTip(model, end, GetParam().target, true);
    reachTip(model, end, GetParam().target, true, true);
    for (const Bone& each : model.bones) ASSERT_TRUE(finiteUnit(each.orientation, 1e-9)) << "end " << end;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadReach, ::testing::ValuesIn(badCases), caseName<BadReachCase>);

TEST_F(PosingTest, ATargetThatIsNotANumberChangesNothing) {
  // Bone 1 starts at 20 degrees so that a fallback to identity would show as clearly as a stray
  // turn.
  buildModel(model, {{-1, 10.0}, {0, 30.0, turnDegrees(xAxis, 20.0)}, {1, 30.0}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  reachTip(model, 2, {nan, 0.0, 0.0}, false);
  reachTip(model, 2, {0.0, std::numeric_limits<double>::infinity(), 0.0}, true);
  EXPECT_TRUE(nearQuaternion(model.bone(1).orientation, turnDegrees(xAxis, 20.0), 0.0));
  EXPECT_TRUE(nearQuaternion(model.bone(2).orientation, identity, 0.0));
}

// A hand brought to the head or across the chest bends its elbow out from the body: never up
// behind the head or with the forearm through the torso, on the sample and on a rig of the
// tests' own making whose arms rest straight out to the side.
namespace {

// Where the hand's tip is brought, from the head's and the shoulders' joints and the body's
// frame.
enum class HeadTarget { Chin, TopOfHead, OppositeShoulder };

struct ElbowCase {
  const char* name;
  HeadTarget target;
  bool limits;
  bool keepSceneTurn;
};

const ElbowCase elbowCases[] = {
    {"Chin", HeadTarget::Chin, false, false},
    {"ChinWithLimits", HeadTarget::Chin, true, false},
    {"TopOfHead", HeadTarget::TopOfHead, false, false},
    {"TopOfHeadWithLimits", HeadTarget::TopOfHead, true, false},
    {"OppositeShoulder", HeadTarget::OppositeShoulder, false, false},
    {"OppositeShoulderWithLimits", HeadTarget::OppositeShoulder, true, false},
    {"OppositeShoulderKeepingTheHandsTurn", HeadTarget::OppositeShoulder, false, true},
};

// The body of a standing character at rest, in the scene: up, front, its middle line and the
// torso's box (about the torso bone's line, from its joint to the neck). The front is where
// the foot points from the ankle to the toes' end.
struct Body {
  Vector3 up, front, left;
  Vector3 pelvis, neck;
  double halfWidth = 0.0;  // the torso's box: out from its middle line to each side
  double halfDepth = 0.0;  // and to the front and the back
};

Body standingBody(const Model& model) {
  const Bone& torso = model.bone(boneWithRole(BoneRole::Torso));
  Body body;
  body.pelvis = jointPosition(torso);
  body.neck = tipPosition(torso);
  body.up = (body.neck - body.pelvis).normalized();
  const Vector3 toes = tipPosition(model.bone(boneWithRole(BoneRole::Toe, BodySide::Left))) -
                       jointPosition(model.bone(boneWithRole(BoneRole::Ankle, BodySide::Left)));
  body.front = (toes - body.up * toes.dot(body.up)).normalized();
  body.left = body.up.cross(body.front);
  const Vector3 shoulder = jointPosition(model.bone(boneWithRole(BoneRole::UpperArm, BodySide::Left)));
  body.halfWidth = 0.8 * std::fabs((shoulder - body.pelvis).dot(body.left));
  body.halfDepth = 0.5 * body.halfWidth;
  return body;
}

Vector3 headTarget(const Model& model, const Body& body, HeadTarget target) {
  const Bone& headBone = model.bone(boneWithRole(BoneRole::Head));
  const Vector3 neck = jointPosition(headBone);
  const double headLength = (tipPosition(headBone) - neck).length();
  switch (target) {
    case HeadTarget::Chin: return neck + body.up * (0.25 * headLength) + body.front * (0.3 * headLength);
    case HeadTarget::TopOfHead: return tipPosition(headBone) + body.up * (0.05 * headLength);
    case HeadTarget::OppositeShoulder: break;
  }
  return jointPosition(model.bone(boneWithRole(BoneRole::UpperArm, BodySide::Left))) + body.front * body.halfDepth;
}

// Checks where the right arm ended: the hand's tip on the target, the elbow in front of the
// back plane and out of the torso's box, below the shoulder unless the hand is on top of the
// head (there the elbow goes out to the side, beyond the shoulder), and no point of the forearm
// inside the torso's box.
void expectElbowOut(const Model& model, const Body& body, const Vector3& target, const ElbowCase& row) {
  const Bone& hand = model.bone(boneWithRole(BoneRole::Hand, BodySide::Right));
  const Bone& forearm = model.bone(boneWithRole(BoneRole::LowerArm, BodySide::Right));
  const Vector3 shoulder = jointPosition(model.bone(boneWithRole(BoneRole::UpperArm, BodySide::Right)));
  const double size = (body.neck - body.pelvis).length();
  EXPECT_TRUE(nearVector(tipPosition(hand), target, row.limits ? 0.02 * size : 1e-6));
  const auto inTorso = [&](const Vector3& p) {
    const Vector3 at = p - body.pelvis;
    const double height = at.dot(body.up);
    return height > 0.0 && height < size && std::fabs(at.dot(body.left)) < body.halfWidth &&
           std::fabs(at.dot(body.front)) < body.halfDepth;
  };
  const Vector3 elbow = jointPosition(forearm);
  const Vector3 fromShoulder = elbow - shoulder;
  EXPECT_GT((elbow - body.pelvis).dot(body.front), -body.halfDepth) << "the elbow is behind the back";
  if (row.target == HeadTarget::TopOfHead) {
    EXPECT_GT(-fromShoulder.dot(body.left), 0.0) << "the elbow is not out beyond the shoulder";
  } else {
    EXPECT_LT(fromShoulder.dot(body.up), 0.0) << "the elbow is above the shoulder";
  }
  const Vector3 wrist = jointPosition(hand);
  for (int step = 0; step <= 20; ++step) {
    EXPECT_FALSE(inTorso(elbow + (wrist - elbow) * (step / 20.0))) << "the forearm passes through the torso";
  }
}

class ElbowOutSample : public SampleTest, public ::testing::WithParamInterface<ElbowCase> {};

}  // namespace

TEST_P(ElbowOutSample, AHandBroughtToTheHeadBendsTheElbowOutFromTheBody) {
  const ElbowCase& row = GetParam();
  const Body body = standingBody(sample());
  const Vector3 target = headTarget(sample(), body, row.target);
  reachTip(sample(), rightHand, target, row.limits, row.keepSceneTurn);
  expectElbowOut(sample(), body, target, row);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElbowOutSample, ::testing::ValuesIn(elbowCases), caseName<ElbowCase>);

namespace {

// The tests' own humanoid (arms straight out to the side at rest, elbows straight), imported as
// the program opens a glTF character.
class ElbowOutOwnRig : public PosingTest, public ::testing::WithParamInterface<ElbowCase> {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    std::string error;
    ASSERT_TRUE(importOwnRig(gltftest::humanoid(gltftest::mixamoNames), models, error)) << error;
  }

  std::vector<Model> models;
};

}  // namespace

TEST_P(ElbowOutOwnRig, AHandBroughtToTheHeadBendsTheElbowOutFromTheBody) {
  const ElbowCase& row = GetParam();
  Model& rig = models.front();
  const Body body = standingBody(rig);
  const Vector3 target = headTarget(rig, body, row.target);
  reachTip(rig, rightHand, target, row.limits, row.keepSceneTurn);
  expectElbowOut(rig, body, target, row);
}

// Without the joint limits: they measure the shoulder's range from the rest pose, and from arms
// straight out to the side they let the upper arm drop only 30 degrees.
const ElbowCase freeElbowCases[] = {elbowCases[0], elbowCases[2], elbowCases[4], elbowCases[6]};

INSTANTIATE_TEST_SUITE_P(Cases, ElbowOutOwnRig, ::testing::ValuesIn(freeElbowCases), caseName<ElbowCase>);

namespace {

// A finger bone reaches as a bone of any skeleton does, its chain up to the hand: its knuckle
// sits at a joint offset on the hand, and the reach takes the stretch from the hand's joint to
// the knuckle, not the hand's length. Targets are points the chain can reach: where the tips
// of the finger's first two bones and of the hand's chain were in another pose.
TEST(FingerReach, AFingerTipLandsOnAReachablePoint) {
  std::vector<Model> models;
  std::string error;
  ASSERT_TRUE(buildSceneModel(models, writeArchive(handsCharacter()), error)) << error;
  Model& model = models.front();
  struct Case {
    int bone;
    double turn;  // of the bone and the two above it, about their x and then their y axes
  };
  for (const Case c : {Case{handsCharacterFinger(0, 4, 1), 0.6}, Case{handsCharacterFinger(1, 0, 1), -0.5},
                       Case{handsCharacterFinger(0, 2, 2), 0.8}, Case{handsCharacterFinger(1, 3, 0), 0.4}}) {
    for (Bone& bone : model.bones) bone.orientation = bone.restOrientation;
    Bone* turned = &model.bone(c.bone);
    for (int k = 0; k < 3; ++k, turned = turned->parent) {
      turned->orientation = turned->orientation * Quaternion::axisAngle({1.0, 0.0, 0.0}, c.turn) *
                            Quaternion::axisAngle({0.0, 1.0, 0.0}, c.turn / 2.0);
    }
    const Vector3 target = placeBone(model, model.bone(c.bone)).tip;
    for (Bone& bone : model.bones) bone.orientation = bone.restOrientation;
    reachTip(model, c.bone, target, false);
    const Vector3 reached = placeBone(model, model.bone(c.bone)).tip;
    EXPECT_LT((reached - target).length(), 1e-6) << model.bone(c.bone).name;
    for (const Bone& bone : model.bones) EXPECT_TRUE(finiteUnit(bone.orientation, 1e-9)) << bone.name;
  }
}

}  // namespace
