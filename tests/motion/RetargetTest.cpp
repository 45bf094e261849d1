#include "motion/Retarget.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/ArchiveWriter.h"
#include "model/BoneRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "motion/BvhRead.h"
#include "motion/BvhWrite.h"
#include "motion/MotionFixture.h"
#include "support/HandsCharacter.h"

namespace {

// The joints of a small test capture, by what they are.
enum Part {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LClav,
  LArm,
  LFore,
  LHand,
  RClav,
  RArm,
  RFore,
  RHand,
  LThigh,
  LShin,
  LFoot,
  LToe,
  RThigh,
  RShin,
  RFoot,
  RToe,
  partCount
};

struct PartPlan {
  int parent;
  Vector3 offset;  // y up, facing +z, the left at +x, in tenths of a body
  bool endSite;    // ends in an End Site
};

// A T-pose: arms level, legs straight down, the feet 9 units below the hips.
constexpr std::array<PartPlan, partCount> body{{
    {-1, {0, 0, 0}, false},         {Hips, {0, 1, 0}, false},      {Spine, {0, 1.5, 0}, false},
    {Chest, {0, 1.5, 0}, false},    {Neck, {0, 0.5, 0}, true},     {Chest, {0.5, 1.2, 0}, false},
    {LClav, {1, 0, 0}, false},      {LArm, {2.5, 0, 0}, false},    {LFore, {2.5, 0, 0}, true},
    {Chest, {-0.5, 1.2, 0}, false}, {RClav, {-1, 0, 0}, false},    {RArm, {-2.5, 0, 0}, false},
    {RFore, {-2.5, 0, 0}, true},    {Hips, {0.8, -0.5, 0}, false}, {LThigh, {0, -4, 0}, false},
    {LShin, {0, -4, 0}, false},     {LFoot, {0, -0.5, 1.2}, true}, {Hips, {-0.8, -0.5, 0}, false},
    {RThigh, {0, -4, 0}, false},    {RShin, {0, -4, 0}, false},    {RFoot, {0, -0.5, 1.2}, true},
}};

using Names = std::array<const char*, partCount>;

constexpr Names databaseNames{"Hips",      "Spine",       "Spine1",      "Neck",          "Head",        "LeftShoulder",
                              "LeftArm",   "LeftForeArm", "LeftHand",    "RightShoulder", "RightArm",    "RightForeArm",
                              "RightHand", "LeftUpLeg",   "LeftLeg",     "LeftFoot",      "LeftToeBase", "RightUpLeg",
                              "RightLeg",  "RightFoot",   "RightToeBase"};
constexpr Names suiteNames{"mixamorig:Hips",          "mixamorig:Spine",       "mixamorig:Spine1",
                           "mixamorig:Neck",          "mixamorig:Head",        "mixamorig:LeftShoulder",
                           "mixamorig:LeftArm",       "mixamorig:LeftForeArm", "mixamorig:LeftHand",
                           "mixamorig:RightShoulder", "mixamorig:RightArm",    "mixamorig:RightForeArm",
                           "mixamorig:RightHand",     "mixamorig:LeftUpLeg",   "mixamorig:LeftLeg",
                           "mixamorig:LeftFoot",      "mixamorig:LeftToeBase", "mixamorig:RightUpLeg",
                           "mixamorig:RightLeg",      "mixamorig:RightFoot",   "mixamorig:RightToeBase"};
constexpr Names figureNames{"hip",      "abdomen", "chest",   "neck",   "head",     "lCollar", "lShldr",
                            "lForeArm", "lHand",   "rCollar", "rShldr", "rForeArm", "rHand",   "lThigh",
                            "lShin",    "lFoot",   "lToe",    "rThigh", "rShin",    "rFoot",   "rToe"};
// A collar, then a "shoulder" that is the upper arm, an elbow and a wrist; the legs named by
// their joints (hip, knee, ankle).
constexpr Names collarNames{"Hips",         "Chest",      "Chest2",    "Neck",        "Head",          "LeftCollar",
                            "LeftShoulder", "LeftElbow",  "LeftWrist", "RightCollar", "RightShoulder", "RightElbow",
                            "RightWrist",   "LeftHip",    "LeftKnee",  "LeftAnkle",   "LeftToe",       "RightHip",
                            "RightKnee",    "RightAnkle", "RightToe"};
constexpr Names noNames{"j0",  "j1",  "j2",  "j3",  "j4",  "j5",  "j6",  "j7",  "j8",  "j9", "j10",
                        "j11", "j12", "j13", "j14", "j15", "j16", "j17", "j18", "j19", "j20"};

Quaternion turn(const Vector3& axis, double degrees) { return Quaternion::axisAngle(axis, degrees * degreesToRadians); }

struct CaptureCase {
  const char* name;
  const Names* names;
  bool zUp;
  double unit;         // capture units per tenth of a body
  double restArmDrop;  // degrees the arms hang below level in the rest pose
  double heading;      // degrees the hips turn about the vertical in the second frame
  // Every joint carries position channels and its offset lies along x, its length kept: the
  // skeleton's shape is in the positions of every frame.
  bool shapeInPositions = false;
};

// The second frame's turns (y up), each in its joint's own rest frame: a forward lean, one
// arm down with the elbow bent, one arm swung, a kick with the knee bent, a leg out.
std::array<Quaternion, partCount> frameTurns(const CaptureCase& c) {
  std::array<Quaternion, partCount> turns;
  turns.fill(identity);
  turns[Hips] = turn({0, 1, 0}, c.heading);
  turns[Spine] = turn({1, 0, 0}, 30);
  turns[LArm] = turn({0, 0, 1}, -50);
  turns[LFore] = turn({1, 0, 0}, 60);
  turns[RArm] = turn({0, 1, 0}, 40);
  turns[RThigh] = turn({1, 0, 0}, -80);
  turns[RShin] = turn({1, 0, 0}, 70);
  turns[LThigh] = turn({0, 0, 1}, 20);
  return turns;
}

// The rest offsets, the arms dropped by the case's angle.
std::array<Vector3, partCount> restOffsets(const CaptureCase& c) {
  std::array<Vector3, partCount> offsets;
  for (size_t p = 0; p < partCount; ++p) offsets[p] = body[p].offset;
  for (const auto& [part, sign] :
       {std::pair{LFore, 1.0}, std::pair{LHand, 1.0}, std::pair{RFore, -1.0}, std::pair{RHand, -1.0}}) {
    offsets[part] = turn({0, 0, sign}, -c.restArmDrop).rotate(offsets[part]);
  }
  return offsets;
}

// The joints' positions for the turns and the hips' position (y up).
std::array<Vector3, partCount> positions(const std::array<Vector3, partCount>& offsets,
                                         const std::array<Quaternion, partCount>& turns, const Vector3& hips) {
  std::array<Quaternion, partCount> world;
  std::array<Vector3, partCount> at;
  for (size_t p = 0; p < partCount; ++p) {
    const int parent = body[p].parent;
    world[p] = parent < 0 ? turns[p] : world[static_cast<size_t>(parent)] * turns[p];
    at[p] = parent < 0 ? hips : at[static_cast<size_t>(parent)] + world[static_cast<size_t>(parent)].rotate(offsets[p]);
  }
  return at;
}

// From y up to the case's axes (z up: the front towards -y) and units.
Vector3 toCapture(const CaptureCase& c, const Vector3& v) { return (c.zUp ? Vector3(v.x, -v.z, v.y) : v) * c.unit; }
Quaternion toCapture(const CaptureCase& c, const Quaternion& q) {
  const Quaternion up = turn({1, 0, 0}, 90);
  return c.zUp ? up * q * up.conjugate() : q;
}

// A joint's offset in the capture's axes as the file writes it, and its position channels.
Vector3 writtenOffset(const CaptureCase& c, const Vector3& offset) {
  return c.shapeInPositions ? Vector3(offset.length() * c.unit, 0, 0) : toCapture(c, offset);
}
Vector3 positionChannels(const CaptureCase& c, const Vector3& offset) {
  return toCapture(c, offset) - writtenOffset(c, offset);
}

void appendValues(std::string& text, const Vector3& v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, " %.9f %.9f %.9f", v.x, v.y, v.z);
  text += buffer;
}

void appendJoint(std::string& text, const CaptureCase& c, const std::array<Vector3, partCount>& offsets, int part) {
  text += std::string(part == Hips ? "ROOT " : "JOINT ") + (*c.names)[static_cast<size_t>(part)] + "\n{\nOFFSET";
  appendValues(text, writtenOffset(c, offsets[static_cast<size_t>(part)]));
  text += part == Hips || c.shapeInPositions
              ? "\nCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
              : "\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
  for (int child = 0; child < partCount; ++child) {
    if (body[static_cast<size_t>(child)].parent == part) appendJoint(text, c, offsets, child);
  }
  if (body[static_cast<size_t>(part)].endSite) {
    text += "End Site\n{\nOFFSET";
    appendValues(text, writtenOffset(c, offsets[static_cast<size_t>(part)].normalized() * 0.5));
    text += "\n}\n";
  }
  text += "}\n";
}

void appendFrame(std::string& text, const CaptureCase& c, const std::array<Vector3, partCount>& offsets,
                 const std::array<Quaternion, partCount>& turns, const Vector3& hips) {
  std::string line;
  std::array<std::string, partCount> values;
  for (int part = 0; part < partCount; ++part) {
    const Vector3 angles = zxyAnglesOf(toCapture(c, turns[static_cast<size_t>(part)]));
    appendValues(values[static_cast<size_t>(part)], {angles.z, angles.x, angles.y});
  }
  // In the order appendJoint declares the joints: depth first.
  const auto walk = [&](auto&& self, int part) -> void {
    if (part == Hips) {
      appendValues(line, toCapture(c, hips));
    } else if (c.shapeInPositions) {
      appendValues(line, positionChannels(c, offsets[static_cast<size_t>(part)]));
    }
    line += values[static_cast<size_t>(part)];
    for (int child = 0; child < partCount; ++child) {
      if (body[static_cast<size_t>(child)].parent == part) self(self, child);
    }
  };
  walk(walk, Hips);
  text += line + "\n";
}

// The capture of the case: the rest pose standing 9 units up, then the frame's turns with
// the hips 2 units to the left, 3 forward and 1 down.
std::string captureText(const CaptureCase& c) {
  std::string text = "HIERARCHY\n";
  appendJoint(text, c, restOffsets(c), Hips);
  text += "MOTION\nFrames: 2\nFrame Time: 0.5\n";
  std::array<Quaternion, partCount> still;
  still.fill(identity);
  appendFrame(text, c, restOffsets(c), still, {0, 9, 0});
  appendFrame(text, c, restOffsets(c), frameTurns(c), {2, 8, 3});
  return text;
}

// Each bone's axes in the model for one key's turns.
std::vector<Quaternion> worldOf(const PoseKeys& keys, int key) {
  std::vector<Quaternion> world(humanBoneCount);
  for (size_t b = 0; b < world.size(); ++b) {
    const KeyOrientation& k = keys.orientations[static_cast<size_t>(key) * humanBoneCount + b];
    const Quaternion own(k.x, k.y, k.z, k.w);
    const int parent = boneRoles[b].parent;
    world[b] = parent < 0 ? own : world[static_cast<size_t>(parent)] * own;
  }
  return world;
}

// The capture's y-up axes in the model's (y down, facing -z).
Vector3 inModel(const Vector3& v) { return {v.x, -v.y, -v.z}; }

class RetargetCapture : public testing::TestWithParam<CaptureCase> {};

TEST_P(RetargetCapture, EachLimbAndTheSpinePointWhereTheCapturesDo) {
  const CaptureCase& c = GetParam();
  BvhCapture capture;
  std::string error;
  ASSERT_TRUE(parseBvh(captureText(c), capture, error)) << error;
  PoseKeys keys;
  ASSERT_TRUE(retargetCapture(capture, sampleModel(), sampleRest(), {}, keys, error)) << error;
  ASSERT_EQ(keyCount(keys), 2);
  EXPECT_EQ(keys.times[1], 0.5);

  const std::array<Vector3, partCount> at = positions(restOffsets(c), frameTurns(c), {2, 8, 3});
  const std::vector<Quaternion> world = worldOf(keys, 1);
  constexpr BodySide L = BodySide::Left;
  constexpr BodySide R = BodySide::Right;
  const std::array<std::tuple<BoneRole, BodySide, Part, Part>, 9> segments{{
      {BoneRole::Torso, BodySide::Middle, Spine, Neck},
      {BoneRole::UpperArm, L, LArm, LFore},
      {BoneRole::LowerArm, L, LFore, LHand},
      {BoneRole::UpperArm, R, RArm, RFore},
      {BoneRole::LowerArm, R, RFore, RHand},
      {BoneRole::UpperLeg, L, LThigh, LShin},
      {BoneRole::LowerLeg, L, LShin, LFoot},
      {BoneRole::UpperLeg, R, RThigh, RShin},
      {BoneRole::LowerLeg, R, RShin, RFoot},
  }};
  for (const auto& [role, side, from, to] : segments) {
    const int bone = boneWithRole(role, side);
    const Vector3 want = inModel(at[to] - at[from]);
    const Vector3 got = world[static_cast<size_t>(bone)].rotate({0, 0, 1});
    EXPECT_LT(degreesBetween(got, want), 3.0) << sampleModel().bone(bone).name;
  }
  // The root turns by the hips' heading alone: about the vertical, which runs down in the model.
  const Vector3 side = world[0].rotate({1, 0, 0});
  EXPECT_NEAR(side.y, 0.0, 1e-6);
  EXPECT_NEAR(std::atan2(-side.z, side.x) / degreesToRadians, -c.heading, 0.5);
  // The hips' travel in the model's axes at one scale: 2 to the left, 1 down, 3 forward.
  const Vector3 travel = keys.positions[1] - keys.positions[0];
  EXPECT_NEAR(keys.positions[0].y, 0.0, 1e-9);
  const double down = travel.y;
  EXPECT_GT(down, 0.0);
  EXPECT_NEAR(travel.x / down, 2.0, 1e-6);
  EXPECT_NEAR(travel.z / down, -3.0, 1e-6);
  // Scaled from the capture's 9 units of pelvis height to the sample's.
  const Bone& hip = sampleModel().bone(boneWithRole(BoneRole::Hip));
  EXPECT_NEAR(down, hip.length / 9.0, hip.length * 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Families, RetargetCapture,
    testing::Values(CaptureCase{"DatabaseNames", &databaseNames, false, 1.0, 0.0, 0.0},
                    CaptureCase{"SuiteNamesTurned", &suiteNames, false, 1.0, 0.0, 90.0},
                    CaptureCase{"FigureNamesAPose", &figureNames, false, 1.0, 45.0, 0.0},
                    CaptureCase{"NoNamesByShape", &noNames, false, 1.0, 0.0, -30.0},
                    CaptureCase{"ShoulderAfterACollarArmsHanging", &collarNames, false, 1.0, 88.0, 45.0},
                    CaptureCase{"ShapeInThePositionChannels", &databaseNames, false, 1.0, 0.0, 20.0, true},
                    CaptureCase{"ShapeInThePositionChannelsNoNames", &noNames, false, 1.0, 30.0, -20.0, true},
                    CaptureCase{"ZUpCentimetres", &databaseNames, true, 10.0 * 2.54, 30.0, 30.0}),
    [](const testing::TestParamInfo<CaptureCase>& param) { return param.param.name; });

// A character with fingers takes the capture on its 32 human bones as the sample does; the
// fingers keep their rest turns.
TEST(RetargetCapture, BonesBeyondThe32KeepTheirRestTurns) {
  const CaptureCase c{"DatabaseNames", &databaseNames, false, 1.0, 0.0, 0.0};
  BvhCapture capture;
  std::string error;
  ASSERT_TRUE(parseBvh(captureText(c), capture, error)) << error;
  PoseKeys plain;
  ASSERT_TRUE(retargetCapture(capture, sampleModel(), sampleRest(), {}, plain, error)) << error;
  std::vector<Model> models;
  ASSERT_TRUE(buildSceneModel(models, writeArchive(handsCharacter()), error)) << error;
  const Model& hands = models.front();
  std::vector<Quaternion> rest;
  for (const Bone& bone : hands.bones) rest.push_back(bone.restOrientation);
  PoseKeys keys;
  ASSERT_TRUE(retargetCapture(capture, hands, rest, {}, keys, error)) << error;
  ASSERT_EQ(keys.boneCount, 62);
  ASSERT_EQ(keyCount(keys), keyCount(plain));
  for (int key = 0; key < keyCount(keys); ++key) {
    const Vector3& at = keys.positions[static_cast<size_t>(key)];
    const Vector3& plainAt = plain.positions[static_cast<size_t>(key)];
    EXPECT_TRUE(at.x == plainAt.x && at.y == plainAt.y && at.z == plainAt.z) << key;
    for (int b = 0; b < hands.boneCount(); ++b) {
      const KeyOrientation& k = keys.orientations[static_cast<size_t>(key * 62 + b)];
      const KeyOrientation expected =
          b < humanBoneCount ? plain.orientations[static_cast<size_t>(key * 32 + b)]
                             : KeyOrientation{static_cast<float>(rest[b].x), static_cast<float>(rest[b].y),
                                              static_cast<float>(rest[b].z), static_cast<float>(rest[b].w)};
      EXPECT_EQ(k.x, expected.x) << key << " " << b;
      EXPECT_EQ(k.y, expected.y) << key << " " << b;
      EXPECT_EQ(k.z, expected.z) << key << " " << b;
      EXPECT_EQ(k.w, expected.w) << key << " " << b;
    }
  }
}

TEST(RetargetCapture, ACaptureWithoutLegsIsRefusedAndSaysWhatIsMissingAndWhatItFound) {
  const std::string text =
      "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
      "JOINT Spine\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
      "JOINT LeftCollar\n{\nOFFSET 0.5 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 1 0 0\n}\n}\n"
      "End Site\n{\nOFFSET 0 1 0\n}\n}\n}\n"
      "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0 0 0 0 0 0 0\n";
  BvhCapture capture;
  std::string error;
  ASSERT_TRUE(parseBvh(text, capture, error)) << error;
  PoseKeys keys;
  keys.boneCount = 7;
  EXPECT_FALSE(retargetCapture(capture, sampleModel(), sampleRest(), {}, keys, error));
  EXPECT_NE(error.find("the capture's hierarchy: no joints found for"), std::string::npos) << error;
  EXPECT_NE(error.find("the left leg (l_leg_upper, l_leg_lower)"), std::string::npos) << error;
  EXPECT_NE(error.find("the left arm (l_arm_upper, l_arm_lower; found l_arm1 at \"LeftCollar\")"), std::string::npos)
      << error;
  EXPECT_EQ(keys.boneCount, 7);
}

}  // namespace
