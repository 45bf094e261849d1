#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

#include "actions/BoneDrag.h"
#include "archive/ArchiveWriter.h"
#include "gltf/GltfImport.h"
#include "gltf/GltfRead.h"
#include "model/ArchiveCheck.h"
#include "model/BoneNames.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "os/PngFile.h"
#include "posing/TwoBoneIk.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "support/GltfTestModels.h"

namespace {

using namespace gltftest;
using ::testing::HasSubstr;

// A model imported from bytes the way the import command does it, down to the checked
// archive and the model the program builds from it.
struct Imported {
  bool ok = false;
  std::string error;
  ImportScene scene;
  JointMapping mapping;
  ImportReport report;
  ArchiveDescription description;
  std::vector<uint8_t> bytes;
  std::vector<Model> models;
};

Imported importBytes(const std::vector<uint8_t>& glb, const ImportOptions& options = {}) {
  Imported result;
  if (!readGltfBytes(glb, "", ExternalFiles::Refused, result.scene, result.error)) return result;
  if (!describeImport(result.scene, options, result.description, result.report, result.error)) return result;
  EXPECT_TRUE(mapJoints(result.scene, options.map, result.mapping, result.error));
  ArchiveLayout layout;
  result.bytes = writeArchive(result.description, layout);
  EXPECT_FALSE(result.bytes.empty()) << layout.refusal;
  EXPECT_TRUE(checkArchive(result.bytes.data(), result.bytes.size(), result.error)) << result.error;
  result.ok = buildSceneModel(result.models, result.bytes, result.error);
  return result;
}

std::string jointOf(const Imported& imported, int bone) {
  const int joint = imported.mapping.joint[static_cast<size_t>(bone)];
  return joint < 0 ? "-" : imported.scene.joints[static_cast<size_t>(joint)].name;
}

int boneIndex(const std::string& name) {
  for (size_t i = 0; i < boneNames.size(); ++i) {
    if (name == boneNames[i]) return static_cast<int>(i);
  }
  return -1;
}

// Every vertex of a bone's mesh part where the bind pose puts it in the model.
std::vector<Vector3> placedVertices(const Model& model, int index) {
  const Bone& bone = model.bones[static_cast<size_t>(index)];
  Vector3 joint;
  for (const Bone* b = &bone; b->parent != nullptr; b = b->parent) {
    joint = joint + b->parentWorldOrientation().rotate(b->jointInParent());
  }
  std::vector<Vector3> placed;
  Quaternion world = bone.worldOrientation();
  world.normalize();
  for (const MeshVertex& v : bone.vertices) placed.push_back(joint + world.rotate({1.0 * v.x, 1.0 * v.y, 1.0 * v.z}));
  return placed;
}

Vector3 mean(const std::vector<Vector3>& points) {
  Vector3 sum;
  for (const Vector3& p : points) sum = sum + p * (1.0 / static_cast<double>(points.size()));
  return sum;
}

// Triangles a bone draws: a quad draws two.
size_t triangleCount(const Bone& bone) {
  size_t count = 0;
  for (const Primitive& p : bone.primitives) count += p.code == opaqueQuadCode ? 2 : 1;
  return count;
}

size_t triangleCount(const Model& model) {
  size_t count = 0;
  for (const Bone& bone : model.bones) count += triangleCount(bone);
  return count;
}

// The bind pose stands on y = 0 at the default height with its left at +x and its toes
// forward (-z in the archive), as the sample faces the camera.
void expectStandsFacingTheCamera(const Model& model) {
  double lowest = 1e9;
  double highest = -1e9;
  for (int b = 0; b < model.boneCount(); ++b) {
    for (const Vector3& p : placedVertices(model, b)) {
      lowest = std::min(lowest, -p.y);
      highest = std::max(highest, -p.y);
    }
  }
  EXPECT_NEAR(lowest, 0.0, 1.0);
  EXPECT_NEAR(highest, sampleCharacterHeight, 1.0);
  EXPECT_GT(mean(placedVertices(model, boneIndex("l_hand"))).x, 50.0);
  EXPECT_LT(mean(placedVertices(model, boneIndex("r_hand"))).x, -50.0);
  EXPECT_LT(mean(placedVertices(model, boneIndex("l_boot2"))).z, mean(placedVertices(model, boneIndex("l_boot1"))).z);
}

// The joint each bone should stand for in the test humanoid, by role.
const std::map<std::string, Role> expectedRoles{{"hip", Hips},
                                                {"torso", Spine},
                                                {"head", Neck},
                                                {"l_arm1", LShoulder},
                                                {"l_arm_upper", LUpperArm},
                                                {"l_arm_lower", LForeArm},
                                                {"l_hand", LHand},
                                                {"r_arm1", RShoulder},
                                                {"r_arm_upper", RUpperArm},
                                                {"r_arm_lower", RForeArm},
                                                {"r_hand", RHand},
                                                {"l_leg_upper", LUpLeg},
                                                {"l_leg_lower", LLeg},
                                                {"l_boot1", LFoot},
                                                {"l_boot2", LToe},
                                                {"r_leg_upper", RUpLeg},
                                                {"r_leg_lower", RLeg},
                                                {"r_boot1", RFoot},
                                                {"r_boot2", RToe}};

struct StyleCase {
  const char* label;
  const NameStyle* names;
  bool skinned;
  MappingSource source;  // how the limbs are found
  bool meshNodes = false;
};

class HumanoidImport : public ::testing::TestWithParam<StyleCase> {};

TEST_P(HumanoidImport, MapsEveryPartAndStandsFacingTheCamera) {
  const StyleCase& c = GetParam();
  std::vector<Joint> joints = humanoid(*c.names);
  addFingersAndTwists(joints);
  ModelOptions options;
  options.skinned = c.skinned;
  options.meshNodes = c.meshNodes;
  const Imported imported = importBytes(glbBytes(humanoidModel(joints, options)));
  ASSERT_TRUE(imported.ok) << imported.error;
  for (const auto& [bone, role] : expectedRoles) {
    EXPECT_EQ(jointOf(imported, boneIndex(bone)), (*c.names)[role]) << bone;
  }
  EXPECT_EQ(imported.mapping.source[static_cast<size_t>(boneIndex("l_arm_upper"))], c.source);
  // Bones with no joint have no length and no mesh.
  for (const char* unused : {"hair", "hair4", "l_arm2", "flap", "flap2", "l_leg"}) {
    const Bone& bone = imported.models[0].bones[static_cast<size_t>(boneIndex(unused))];
    EXPECT_TRUE(bone.vertices.empty()) << unused;
    if (std::string(unused) != "l_leg") {
      EXPECT_EQ(bone.length, 0.0) << unused;
    }
  }
  const Model& model = imported.models[0];
  EXPECT_EQ(triangleCount(model), imported.scene.triangles.size());
  expectStandsFacingTheCamera(model);
  // The 13 finger joints and the twist joint are bones of their own, each with its box: the
  // hand and the forearm keep theirs alone.
  EXPECT_EQ(triangleCount(model.bones[static_cast<size_t>(boneIndex("l_hand"))]), 12u);
  EXPECT_EQ(triangleCount(model.bones[static_cast<size_t>(boneIndex("l_arm_lower"))]), 12u);
  for (const std::string joint : {"L_Finger2_1", "L_ForeArmTwist"}) {
    const auto bone =
        std::find_if(model.bones.begin(), model.bones.end(), [&](const Bone& b) { return b.name == joint; });
    ASSERT_NE(bone, model.bones.end()) << joint;
    EXPECT_EQ(triangleCount(*bone), 12u) << joint;
  }
  EXPECT_LT(imported.report.largestPositionError, 0.87);
  EXPECT_LE(imported.report.largestAngleError, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, HumanoidImport,
    ::testing::Values(StyleCase{"MixamoSkinned", &mixamoNames, true, MappingSource::Name},
                      StyleCase{"UnrealRigid", &unrealNames, false, MappingSource::Name},
                      StyleCase{"BlenderSkinned", &blenderNames, true, MappingSource::Name},
                      StyleCase{"BipedRigid", &bipedNames, false, MappingSource::Name},
                      StyleCase{"NamelessSkinned", &namelessNames, true, MappingSource::Shape},
                      StyleCase{"NamelessRigid", &namelessNames, false, MappingSource::Shape},
                      StyleCase{"BlenderMeshesBelowBones", &blenderNames, false, MappingSource::Name, true},
                      StyleCase{"NamelessMeshesBelowBones", &namelessNames, false, MappingSource::Shape, true}),
    [](const ::testing::TestParamInfo<StyleCase>& param) { return param.param.label; });

// Characters rigged as people rig them, each a variation of the test humanoid with the names
// of one convention.
struct RigCase {
  const char* label;
  std::vector<Joint> joints;
  const NameStyle* names;
};

std::vector<Joint> twistedElbows() {
  std::vector<Joint> joints = humanoid(mixamoNames);
  twistJoint(joints, LForeArm, 0.25);
  twistJoint(joints, RForeArm, -0.25);
  return joints;
}

// The humanoid with a root on the floor and the joints of roles hung from it.
std::vector<Joint> hungFromTheRoot(const NameStyle& names, std::initializer_list<Role> roles) {
  std::vector<Joint> joints = humanoid(names);
  rehang(joints, addRootOnTheFloor(joints), roles);
  return joints;
}

std::vector<Joint> legsFromTheSpine(const NameStyle& names) {
  std::vector<Joint> joints = humanoid(names);
  rehang(joints, Spine, {LUpLeg, RUpLeg});
  return joints;
}

// Twist joints as links of every limb's chain, a quarter along the arm and the thigh and in
// the forearm's middle, as many rigs have them.
std::vector<Joint> twistsInTheChains(const NameStyle& names) {
  std::vector<Joint> joints = humanoid(names);
  addTwistsInTheChains(joints, {LUpperArm, LForeArm, RUpperArm, RForeArm, LUpLeg, RUpLeg});
  return joints;
}

const RigCase rigCases[] = {
    {"TPose", humanoid(mixamoNames), &mixamoNames},
    {"ArmsDownNameless", armsDown(namelessNames), &namelessNames},
    {"ElbowsWithAQuarterDegreeTwist", twistedElbows(), &mixamoNames},
    {"PartlyStandardNames", humanoid(partlyStandardNames), &partlyStandardNames},
    {"LegsBelowAPelvisNameless", legsBelowAPelvis(namelessNames), &namelessNames},
    {"LegsBelowAPelvisNamed", legsBelowAPelvis(blenderNames), &blenderNames},
    {"LegsFromTheRootOnTheFloor", hungFromTheRoot(mixamoNames, {LUpLeg, RUpLeg}), &mixamoNames},
    {"LegsFromTheRootOnTheFloorNameless", hungFromTheRoot(namelessNames, {LUpLeg, RUpLeg}), &namelessNames},
    {"FeetFromTheRoot", hungFromTheRoot(unrealNames, {LFoot, RFoot}), &unrealNames},
    {"FeetFromTheRootNameless", hungFromTheRoot(namelessNames, {LFoot, RFoot}), &namelessNames},
    {"LegsAndFeetFromTheRoot", hungFromTheRoot(blenderNames, {LUpLeg, RUpLeg, LFoot, RFoot}), &blenderNames},
    {"LegsFromTheSpine", legsFromTheSpine(mixamoNames), &mixamoNames},
    {"TwistsInTheChainsOfANamelessRig", twistsInTheChains(namelessNames), &namelessNames},
};

void PrintTo(const RigCase& c, std::ostream* out) { *out << c.label; }

class RiggedCharacter : public ::testing::TestWithParam<RigCase> {};

TEST_P(RiggedCharacter, MapsEveryPartAndStandsFacingTheCamera) {
  const RigCase& c = GetParam();
  const Imported imported = importBytes(glbBytes(humanoidModel(c.joints, {})));
  ASSERT_TRUE(imported.ok) << imported.error;
  for (const auto& [bone, role] : expectedRoles) {
    EXPECT_EQ(jointOf(imported, boneIndex(bone)), (*c.names)[role]) << bone;
  }
  expectStandsFacingTheCamera(imported.models[0]);
}

INSTANTIATE_TEST_SUITE_P(Rigs, RiggedCharacter, ::testing::ValuesIn(rigCases),
                         [](const ::testing::TestParamInfo<RigCase>& param) { return param.param.label; });

// A limb's end bone, and the way its middle bone's far end folds in the model's frame (the
// character faces -z): forearms to the front, lower legs to the back.
const std::pair<const char*, Vector3> limbEnds[] = {{"l_hand", {0.0, 0.0, -1.0}},
                                                    {"r_hand", {0.0, 0.0, -1.0}},
                                                    {"l_boot1", {0.0, 0.0, 1.0}},
                                                    {"r_boot1", {0.0, 0.0, 1.0}}};

// How far the middle bone of end's chain folds from its parent's line the given way, as
// the sine of that part of the bend.
double foldOf(const Bone& end, const Vector3& way) {
  Quaternion upper = end.parent->parent->worldOrientation();
  Quaternion middle = end.parent->worldOrientation();
  upper.normalize();
  middle.normalize();
  const Vector3 d1 = upper.rotate({0.0, 0.0, 1.0});
  const Vector3 d2 = middle.rotate({0.0, 0.0, 1.0});
  return (d2 - d1 * d1.dot(d2)).dot(way);
}

// Elbows and knees rest bent a few degrees about the human hinge, never turned about their
// own length, and the program's two-bone IK mode bends them further the same way.
void expectLimbsBendTheHumanWay(Model& model) {
  for (const auto& [endName, way] : limbEnds) {
    SCOPED_TRACE(endName);
    Bone& end = model.bones[static_cast<size_t>(boneIndex(endName))];
    const Quaternion rest = end.parent->orientation;
    const Vector3 axis = rest.v();
    EXPECT_GT(axis.length(), std::sin(0.5 * 2.0 * 3.14159 / 180.0)) << "a rest bend of at least 2 degrees";
    EXPECT_LT(std::fabs(axis.dot(rest.rotate({0.0, 0.0, 1.0}))), 0.25 * axis.length()) << "a turn about the bone";
    EXPECT_GT(foldOf(end, way), std::sin(2.0 * 3.14159 / 180.0));
    session().interaction.currentModel = &model;
    session().interaction.selectedBone = &end;
    startTwoBoneIk(session());
    solveTwoBoneIk(session(), -80);
    EXPECT_GT(foldOf(end, way), std::sin(10.0 * 3.14159 / 180.0));
    session().interaction.selectedBone = nullptr;
    session().interaction.currentModel = nullptr;
  }
}

TEST_P(RiggedCharacter, ElbowsAndKneesBendTheHumanWayUnderTheIkMode) {
  Imported imported = importBytes(glbBytes(humanoidModel(GetParam().joints, {})));
  ASSERT_TRUE(imported.ok) << imported.error;
  expectLimbsBendTheHumanWay(imported.models[0]);
}

TEST(GltfImport, AFourLeggedAnimalIsRefusedAsNoBiped) {
  const std::vector<uint8_t> bytes = glbBytes(humanoidModel(quadruped(), {}));
  const Imported refused = importBytes(bytes);
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.error, HasSubstr("not a biped"));
  EXPECT_THAT(refused.error, HasSubstr("--map FILE"));
  // Given with --map, its joints are taken as written.
  ImportOptions options;
  options.map = {{"l_arm_upper", "Bone.23b", 1},
                 {"l_arm_lower", "Bone.23c", 2},
                 {"r_arm_upper", "Bone.33b", 3},
                 {"r_arm_lower", "Bone.33c", 4}};
  const Imported mapped = importBytes(bytes, options);
  EXPECT_TRUE(mapped.ok) << mapped.error;
}

TEST(GltfImport, AHeadCarriedBelowTheShouldersIsRefusedAsNoBiped) {
  std::vector<Joint> joints = humanoid(mixamoNames);
  joints[Neck].offset = {0.0, 0.05, 0.2};
  joints[Head].offset = {0.0, -0.15, 0.15};
  joints[HeadEnd].offset = {0.0, -0.1, 0.1};
  const std::vector<uint8_t> bytes = glbBytes(humanoidModel(joints, {}));
  const Imported refused = importBytes(bytes);
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.error, HasSubstr("not a biped: its head (joint \"mixamorig:Neck\")"));
  EXPECT_THAT(refused.error, HasSubstr("--map FILE"));
  ImportOptions options;
  options.map = {{"head", "mixamorig:Neck", 1}};
  const Imported mapped = importBytes(bytes, options);
  EXPECT_TRUE(mapped.ok) << mapped.error;
}

// Triangles each bone of an import holds, a quad counting as two.
std::vector<size_t> trianglesPerBone(const ArchiveDescription& description) {
  std::vector<size_t> count(description.bones.size(), 0);
  for (size_t b = 0; b < description.bones.size(); ++b) {
    for (const std::vector<Primitive>& group : description.bones[b].groups) {
      for (const Primitive& p : group) count[b] += p.code == opaqueQuadCode ? 2 : 1;
    }
  }
  return count;
}

using CornerWeights = std::vector<std::pair<const char*, double>>;  // joint name and weight

struct WeightCase {
  const char* label;
  std::array<CornerWeights, 3> corners;
  const char* bone;
};

class TriangleOwner : public ::testing::TestWithParam<WeightCase> {};

// One triangle by the left elbow, weighted as the case says, added to the fingered humanoid.
TEST_P(TriangleOwner, IsTheBoneWhoseJointsCarryMostOfItsWeight) {
  const WeightCase& c = GetParam();
  std::vector<Joint> joints = humanoid(mixamoNames);
  addFingersAndTwists(joints);
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(readGltfBytes(glbBytes(humanoidModel(joints, {})), "", ExternalFiles::Refused, scene, error)) << error;
  const auto jointNamed = [&](const std::string& name) {
    for (size_t j = 0; j < scene.joints.size(); ++j) {
      if (scene.joints[j].name == name) return static_cast<int>(j);
    }
    ADD_FAILURE() << "no joint " << name;
    return 0;
  };
  ArchiveDescription before;
  ImportReport report;
  ASSERT_TRUE(describeImport(scene, {}, before, report, error)) << error;
  const int foreArm = jointNamed(mixamoNames[LForeArm]);
  const auto elbow = std::find_if(scene.triangles.begin(), scene.triangles.end(),
                                  [&](const ImportTriangle& t) { return t.weights[0].joint == foreArm; });
  ASSERT_NE(elbow, scene.triangles.end());
  ImportTriangle added = *elbow;
  added.weights = {};
  size_t used = 0;
  for (const CornerWeights& corner : c.corners) {
    for (const auto& [name, weight] : corner) added.weights[used++] = {jointNamed(name), weight};
  }
  scene.triangles.push_back(added);
  ArchiveDescription after;
  ASSERT_TRUE(describeImport(scene, {}, after, report, error)) << error;
  std::vector<size_t> gained = trianglesPerBone(after);
  const std::vector<size_t> had = trianglesPerBone(before);
  ASSERT_EQ(gained.size(), had.size());
  for (size_t b = 0; b < gained.size(); ++b) gained[b] -= had[b];
  std::vector<size_t> expected(gained.size(), 0);
  expected[static_cast<size_t>(boneIndex(c.bone))] = 1;
  EXPECT_EQ(gained, expected);
}

constexpr const char* hand = "mixamorig:LeftHand";
constexpr const char* foreArm = "mixamorig:LeftForeArm";
constexpr const char* twist = "L_ForeArmTwist";  // below the forearm: a bone of its own

INSTANTIATE_TEST_SUITE_P(
    Cases, TriangleOwner,
    ::testing::Values(
        WeightCase{"AllOnOneJoint", {{{{hand, 1.0}}, {{hand, 1.0}}, {{hand, 1.0}}}}, "l_hand"},
        WeightCase{"MostOnOneJoint",
                   {{{{foreArm, 0.6}, {hand, 0.4}}, {{foreArm, 0.6}, {hand, 0.4}}, {{foreArm, 0.6}, {hand, 0.4}}}},
                   "l_arm_lower"},
        // The twist joint is a bone of its own, which is not summed with the forearm: each of
        // the two carries less than the hand.
        WeightCase{"SplitOverABoneAndItsTwistJoint",
                   {{{{foreArm, 0.3}, {twist, 0.3}, {hand, 0.4}},
                     {{foreArm, 0.3}, {twist, 0.3}, {hand, 0.4}},
                     {{foreArm, 0.3}, {twist, 0.3}, {hand, 0.4}}}},
                   "l_hand"},
        // Each finger joint is a bone of its own and carries less than the forearm.
        WeightCase{"SplitOverTheFingers",
                   {{{{"L_Finger0_0", 0.2}, {"L_Finger1_1", 0.2}, {"L_Finger2_2", 0.2}, {foreArm, 0.4}},
                     {{"L_Finger0_0", 0.2}, {"L_Finger1_1", 0.2}, {"L_Finger2_2", 0.2}, {foreArm, 0.4}},
                     {{"L_Finger0_0", 0.2}, {"L_Finger1_1", 0.2}, {"L_Finger2_2", 0.2}, {foreArm, 0.4}}}},
                   "l_arm_lower"},
        WeightCase{"CornersDisagree", {{{{hand, 1.0}}, {{hand, 1.0}}, {{foreArm, 1.0}}}}, "l_hand"},
        WeightCase{"NoWeightGoesToTheHip", {{{}, {}, {}}}, "hip"}),
    [](const ::testing::TestParamInfo<WeightCase>& param) { return std::string(param.param.label); });

// Named or not, a character facing -z (its left at -x) gets its own left limbs as the left
// bones, the nameless one from where its toes point, and is turned to face the camera.
class FacingAwayImport : public ::testing::TestWithParam<StyleCase> {};

TEST_P(FacingAwayImport, KeepsItsSidesAndIsTurnedToFaceTheCamera) {
  const StyleCase& c = GetParam();
  std::vector<Joint> joints = humanoid(*c.names);
  for (Joint& joint : joints) joint.offset = {-joint.offset.x, joint.offset.y, -joint.offset.z};
  const Imported imported = importBytes(glbBytes(humanoidModel(joints, {})));
  ASSERT_TRUE(imported.ok) << imported.error;
  for (const auto& [bone, role] : expectedRoles) {
    EXPECT_EQ(jointOf(imported, boneIndex(bone)), (*c.names)[role]) << bone;
  }
  expectStandsFacingTheCamera(imported.models[0]);
}

INSTANTIATE_TEST_SUITE_P(Styles, FacingAwayImport,
                         ::testing::Values(StyleCase{"Mixamo", &mixamoNames, true, MappingSource::Name},
                                           StyleCase{"Nameless", &namelessNames, true, MappingSource::Shape}),
                         [](const ::testing::TestParamInfo<StyleCase>& param) { return param.param.label; });

TEST(GltfImport, HeightOptionScalesTheCharacter) {
  ImportOptions options;
  options.height = 100.0;
  const Imported imported = importBytes(glbBytes(humanoidModel(humanoid(mixamoNames), {})), options);
  ASSERT_TRUE(imported.ok) << imported.error;
  double highest = 0.0;
  for (int b = 0; b < imported.models[0].boneCount(); ++b) {
    for (const Vector3& p : placedVertices(imported.models[0], b)) highest = std::max(highest, -p.y);
  }
  EXPECT_NEAR(highest, 100.0, 1.0);
}

TEST(GltfImport, MapLinesOverrideTheAutomaticChoice) {
  ImportOptions options;
  // Swap the arms: the joints at -x become the left arm.
  options.map = {{"l_arm_upper", namelessNames[RUpperArm], 1},
                 {"l_arm_lower", namelessNames[RForeArm], 2},
                 {"r_arm_upper", namelessNames[LUpperArm], 3},
                 {"r_arm_lower", namelessNames[LForeArm], 4}};
  const Imported imported = importBytes(glbBytes(humanoidModel(humanoid(namelessNames), {})), options);
  ASSERT_TRUE(imported.ok) << imported.error;
  EXPECT_EQ(jointOf(imported, boneIndex("l_arm_upper")), namelessNames[RUpperArm]);
  EXPECT_EQ(imported.mapping.source[static_cast<size_t>(boneIndex("l_arm_upper"))], MappingSource::MapFile);
  EXPECT_EQ(jointOf(imported, boneIndex("r_arm_lower")), namelessNames[LForeArm]);
  EXPECT_THAT(imported.report.mappingTable, HasSubstr("--map"));
}

struct RefusalCase {
  const char* label;
  std::vector<uint8_t> bytes;
  std::vector<MapLine> map;
  const char* message;
  double height = sampleCharacterHeight;
};

class RefusedImport : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedImport, SaysWhatIsWrong) {
  const RefusalCase& c = GetParam();
  ImportOptions options;
  options.map = c.map;
  options.height = c.height;
  const Imported imported = importBytes(c.bytes, options);
  EXPECT_FALSE(imported.ok);
  EXPECT_TRUE(imported.bytes.empty());
  EXPECT_THAT(imported.error, HasSubstr(c.message));
  // Whatever the file holds, the message is printable as it is.
  EXPECT_EQ(std::count_if(imported.error.begin(), imported.error.end(), [](char b) { return b >= 0 && b < 0x20; }), 0)
      << imported.error;
}

std::vector<uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The test humanoid with an extension it requires but does not use.
tinygltf::Model withRequiredExtension(const char* extension) {
  tinygltf::Model model = humanoidModel(humanoid(mixamoNames), {});
  model.extensionsUsed.push_back(extension);
  model.extensionsRequired.push_back(extension);
  return model;
}

std::vector<uint8_t> legless() {
  std::vector<Joint> joints = humanoid(namelessNames);
  joints.resize(RUpLeg);  // the right leg's joints are the last ones
  joints.resize(LUpLeg);
  return glbBytes(humanoidModel(joints, {}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedImport,
    ::testing::Values(
        RefusalCase{"NoSkinNoHierarchy", glbBytes(singleBoxModel()), {}, "no joints found for the hips (hip)"},
        RefusalCase{"NoLegs", legless(), {}, "--map FILE"},
        RefusalCase{"UnknownMapJoint",
                    glbBytes(humanoidModel(humanoid(namelessNames), {})),
                    {{"l_hand", "Nope", 3}},
                    "--map line 3: the model has no joint named \"Nope\""},
        RefusalCase{"UnknownMapBone",
                    glbBytes(humanoidModel(humanoid(namelessNames), {})),
                    {{"tail", "Bone", 1}},
                    "no bone is named \"tail\""},
        RefusalCase{"NotGltf", {'h', 'e', 'l', 'l', 'o'}, {}, "not a glTF file"},
        RefusalCase{"RandomBytesWithTerminalControls",
                    {0x1B, '[', '2', 'J', 0xFF, 0x00, 0x07, 'x'},
                    {},
                    "not a glTF file"},
        RefusalCase{"EmptyFile", {}, {}, "the file is empty"},
        RefusalCase{"GitLfsPointer",
                    textBytes("version https://git-lfs.github.com/s"
                              "pec/v1\noid sha256:4d7a2146\nsize 288123\n"),
                    {},
                    "a Git LFS pointer, not the model: fetch the file with git lfs"},
        RefusalCase{"DamagedJson",
                    textBytes("{\"asset\": {\"version\": \"2.0\"}, \x1B[2J"),
                    {},
                    "not a glTF file: its JSON is damaged"},
        RefusalCase{"DeeplyNestedJson",
                    textBytes(R"({"asset": {"version": "2.0"}, "extras": )" + std::string(300000, '[') +
                              std::string(300000, ']') + "}"),
                    {},
                    "its JSON nests arrays and objects more than 100 deep"},
        RefusalCase{"DracoCompressed",
                    glbBytes(withRequiredExtension("KHR_draco_mesh_compression")),
                    {},
                    "compressed with Draco (KHR_draco_mesh_compression), which this program cannot read"},
        RefusalCase{"HeightThatLeavesNothing",
                    glbBytes(humanoidModel(humanoid(mixamoNames), {})),
                    {},
                    "every triangle rounds to a line or a point",
                    1.0},
        RefusalCase{"MapLineNamingAJointWithControls",
                    glbBytes(humanoidModel(humanoid(namelessNames), {})),
                    {{"l_hand", "\x1B]0;title\x07", 2}},
                    "no joint named \"\\x1B]0;title\\x07\""},
        RefusalCase{"TruncatedGlb",
                    [] {
                      std::vector<uint8_t> bytes = glbBytes(humanoidModel(humanoid(mixamoNames), {}));
                      bytes.resize(bytes.size() / 2);
                      return bytes;
                    }(),
                    {},
                    ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.label; });

// A vertex accessor with no buffer view reads as zeros, so a few bytes of JSON can ask for
// any amount of data: the box model with such an accessor of elements four-component
// elements as its attribute, its mesh used by copies nodes.
tinygltf::Model zeroFilledModel(const char* attribute, size_t elements, int copies) {
  tinygltf::Model model = singleBoxModel();
  tinygltf::Accessor zeros;
  zeros.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  zeros.type = TINYGLTF_TYPE_VEC4;
  zeros.count = elements;
  model.accessors.push_back(zeros);
  model.meshes[0].primitives[0].attributes[attribute] = static_cast<int>(model.accessors.size()) - 1;
  for (int i = 1; i < copies; ++i) {
    model.nodes.push_back(model.nodes[0]);
    model.scenes[0].nodes.push_back(i);
  }
  return model;
}

// The box model with copies images, all one black PNG of side by side pixels: a quarter of
// a megabyte that decodes to a gigabyte at the largest side an image may have.
tinygltf::Model repeatedImageModel(int side, int copies) {
  tinygltf::Model model = singleBoxModel();
  const std::vector<uint8_t> black(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 0);
  std::string png;
  std::string error;
  EXPECT_TRUE(os::encodePng(side, side, black.data(), png, error)) << error;
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = model.buffers[0].data.size();
  view.byteLength = png.size();
  model.buffers[0].data.insert(model.buffers[0].data.end(), png.begin(), png.end());
  model.bufferViews.push_back(view);
  for (int i = 0; i < copies; ++i) {
    tinygltf::Image image;
    image.mimeType = "image/png";
    image.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    model.images.push_back(image);
  }
  return model;
}

TEST(GltfRead, ModelsAskingForTooMuchAreRefusedBeforeTheyTakeTheMemory) {
  const struct {
    const char* label;
    tinygltf::Model model;
    const char* message;
  } cases[] = {
      {"one accessor too large", zeroFilledModel("COLOR_0", size_t{1} << 21, 1), "elements, too many to import"},
      // A million colours, four million values, read again for each of 17 nodes.
      {"one mesh used too often", zeroFilledModel("COLOR_0", size_t{1} << 20, 17), "values in all, too many to import"},
      // Four decode to the whole gigabyte the images may take; the fifth is refused.
      {"one image named again and again", repeatedImageModel(8192, 5),
       "the model's images decode to more than 1024 MB in all (from image 4 on), too much to import"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ImportScene scene;
    std::string error;
    EXPECT_FALSE(readGltfBytes(glbBytes(c.model), "", ExternalFiles::Refused, scene, error));
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_TRUE(scene.triangles.empty());
  }
}

// The first vertex of the skinned humanoid names a joint outside the skin: as a signed
// index below zero or past the skin's end. Its weight
// goes to no joint and it stays where its node puts it.
TEST(GltfRead, AJointIndexOutsideTheSkinIsIgnored) {
  const struct {
    const char* label;
    int componentType;
    std::vector<unsigned char> first;  // the first vertex's four joint indices as stored
  } cases[] = {
      {"negative", TINYGLTF_COMPONENT_TYPE_SHORT, {0x00, 0xFB, 0x00, 0xFB, 0x00, 0xFB, 0x00, 0xFB}},  // -1280
      {"past the end", TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, {0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tinygltf::Model model = humanoidModel(humanoid(mixamoNames), {});
    tinygltf::Accessor& joints =
        model.accessors[static_cast<size_t>(model.meshes.back().primitives[0].attributes.at("JOINTS_0"))];
    joints.componentType = c.componentType;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(joints.bufferView)];
    std::copy(c.first.begin(), c.first.end(),
              model.buffers[0].data.begin() + static_cast<std::ptrdiff_t>(view.byteOffset + joints.byteOffset));
    const Imported imported = importBytes(glbBytes(model));
    EXPECT_TRUE(imported.ok) << imported.error;
  }
}

TEST(GltfRead, TrianglesThatNameAVertexTwiceAreLeftOut) {
  // A strip over the box's first corners with a repeated index joining two runs.
  tinygltf::Model model = singleBoxModel();
  model.meshes[0].primitives[0].mode = TINYGLTF_MODE_TRIANGLE_STRIP;
  std::vector<unsigned> strip{0, 1, 2, 3, 3, 4, 4, 5, 6, 7};
  tinygltf::Accessor& indices = model.accessors[static_cast<size_t>(model.meshes[0].primitives[0].indices)];
  tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(indices.bufferView)];
  ASSERT_EQ(indices.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
  ASSERT_GE(view.byteLength, strip.size() * 4);
  std::memcpy(model.buffers[0].data.data() + view.byteOffset + indices.byteOffset, strip.data(), strip.size() * 4);
  indices.count = strip.size();
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(readGltfBytes(glbBytes(model), "", ExternalFiles::Refused, scene, error)) << error;
  // Of the strip's eight triangles, 2-3-3, 3-3-4, 3-4-4 and 4-4-5 name a vertex twice.
  EXPECT_EQ(scene.triangles.size(), 4u);
}

TEST(GltfImport, ExternalBufferIsReadBesideTheModelAndItsAbsenceRefused) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gltf-import-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  tinygltf::Model model = humanoidModel(humanoid(unrealNames), {});
  model.buffers[0].uri = "body.bin";
  {
    std::ofstream bin(folder / "body.bin", std::ios::binary);
    bin.write(reinterpret_cast<const char*>(model.buffers[0].data.data()),
              static_cast<std::streamsize>(model.buffers[0].data.size()));
  }
  tinygltf::TinyGLTF writer;
  ASSERT_TRUE(writer.WriteGltfSceneToFile(&model, (folder / "body.gltf").string(), false, false, true, false));
  std::vector<uint8_t> archive;
  ImportReport report;
  std::string error;
  EXPECT_TRUE(importGltf((folder / "body.gltf").string(), {}, archive, report, error)) << error;
  std::filesystem::remove(folder / "body.bin");
  EXPECT_FALSE(importGltf((folder / "body.gltf").string(), {}, archive, report, error));
  EXPECT_TRUE(archive.empty());
  EXPECT_THAT(error, HasSubstr("body.bin"));
  std::filesystem::remove_all(folder);
}

TEST(GltfImport, ModelTooLargeForTheArchiveIsSimplifiedLargestPartsFirst) {
  ModelOptions options;
  options.boxSegments = 14;
  const Imported imported = importBytes(glbBytes(humanoidModel(humanoid(mixamoNames), options)), {});
  ASSERT_TRUE(imported.ok) << imported.error;
  EXPECT_EQ(imported.report.triangles, imported.scene.triangles.size());
  EXPECT_LT(imported.report.trianglesKept, imported.report.triangles / 2);
  EXPECT_EQ(imported.report.trianglesKept, triangleCount(imported.models[0]));
  // Every bone that had triangles keeps some.
  for (const char* bone : {"hip", "torso", "head", "l_hand", "r_boot2"}) {
    EXPECT_FALSE(imported.models[0].bones[static_cast<size_t>(boneIndex(bone))].primitives.empty()) << bone;
  }
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A humanoid rigged in a 3D suite and written by its own glTF exporter (made by
// tests/gltf/data/make_suite_humanoid.py): a skinned mesh under a node of the armature,
// automatic weights spread over up to four joints, more triangles than the archive holds,
// and bones with the suite's default names, so only the skeleton's shape tells them apart.
TEST(GltfImport, ACharacterRiggedInASuiteWithDefaultBoneNamesIsMappedByShape) {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  Imported imported = importBytes(fileBytes(std::filesystem::path(source) / "tests/gltf/data/suite_humanoid.glb"));
  ASSERT_TRUE(imported.ok) << imported.error;
  // Which bone of the rig each default name is, as the script printed it.
  const std::map<std::string, std::string> expected{{"hip", "Bone"},
                                                    {"torso", "Bone.001"},
                                                    {"head", "Bone.003"},
                                                    {"l_arm1", "Bone.005"},
                                                    {"l_arm_upper", "Bone.006"},
                                                    {"l_arm_lower", "Bone.007"},
                                                    {"l_hand", "Bone.008"},
                                                    {"r_arm1", "Bone.009"},
                                                    {"r_arm_upper", "Bone.010"},
                                                    {"r_arm_lower", "Bone.011"},
                                                    {"r_hand", "Bone.012"},
                                                    {"l_leg_upper", "Bone.013"},
                                                    {"l_leg_lower", "Bone.014"},
                                                    {"l_boot1", "Bone.015"},
                                                    {"l_boot2", "Bone.016"},
                                                    {"r_leg_upper", "Bone.017"},
                                                    {"r_leg_lower", "Bone.018"},
                                                    {"r_boot1", "Bone.019"},
                                                    {"r_boot2", "Bone.020"}};
  for (const auto& [bone, joint] : expected) {
    EXPECT_EQ(jointOf(imported, boneIndex(bone)), joint) << bone;
    EXPECT_EQ(imported.mapping.source[static_cast<size_t>(boneIndex(bone))], MappingSource::Shape) << bone;
  }
  const Model& model = imported.models[0];
  EXPECT_LT(imported.report.trianglesKept, imported.report.triangles);
  EXPECT_EQ(imported.report.trianglesKept, triangleCount(model));
  // The rig is symmetric and its limbs are alike: simplifying keeps them alike.
  const auto kept = [&](const std::string& bone) {
    return triangleCount(model.bones[static_cast<size_t>(boneIndex(bone))]);
  };
  for (const char* part : {"arm1", "arm_upper", "arm_lower", "hand", "leg_upper", "leg_lower", "boot1", "boot2"}) {
    const size_t left = kept(std::string("l_") + part);
    const size_t right = kept(std::string("r_") + part);
    EXPECT_LE(std::max(left, right), 3 * std::min(left, right) / 2) << part << ": " << left << " and " << right;
  }
  EXPECT_GE(2 * kept("l_leg_upper"), kept("l_leg_lower"));
  EXPECT_GE(2 * kept("l_arm_upper"), kept("l_arm_lower"));
  expectStandsFacingTheCamera(model);
  expectLimbsBendTheHumanWay(imported.models[0]);
}

TEST(GltfImport, TexturesArePackedIntoOneImageWithAPaletteEach) {
  ModelOptions options;
  options.textured = true;
  const Imported imported = importBytes(glbBytes(humanoidModel(humanoid(mixamoNames), options)), {});
  ASSERT_TRUE(imported.ok) << imported.error;
  ASSERT_EQ(imported.description.palettes.size(), 2u);
  std::map<int, int> pages;
  for (const Bone& bone : imported.models[0].bones) {
    for (const Primitive& p : bone.primitives) {
      if (p.code == texturedTriangleCode) ++pages[pageTexture(p.texturePage)];
    }
  }
  EXPECT_EQ(pages.size(), 2u);
  // Each palette holds its image's one colour, 5-5-5: red 200 -> 25, blue 200 -> 25.
  EXPECT_EQ(imported.description.palettes[0][1] & 31, 25);
  EXPECT_EQ(imported.description.palettes[1][1] >> 10 & 31, 25);
  // The holes of the masked images are see-through (index 0), their frames are not.
  const std::vector<uint8_t>& image = imported.description.image;
  EXPECT_NE(std::count(image.begin(), image.end(), 0), 0);
  EXPECT_NE(std::count_if(image.begin(), image.end(), [](uint8_t b) { return (b & 0x0F) == 1; }), 0);
}

// The test humanoid, its vertex and index data compressed with meshopt, in either container,
// reads as the same triangles with the same weights as the uncompressed model.
TEST(GltfRead, MeshoptCompressedDataIsDecoded) {
  ModelOptions options;
  options.textured = true;
  const tinygltf::Model model = humanoidModel(humanoid(mixamoNames), options);
  ImportScene plain;
  std::string error;
  ASSERT_TRUE(readGltfBytes(glbBytes(model), "", ExternalFiles::Refused, plain, error)) << error;
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? ".glb" : ".gltf");
    const std::vector<uint8_t> compressed = meshoptCompressed(model, binary);
    ImportScene decoded;
    ASSERT_TRUE(readGltfBytes(compressed, "", ExternalFiles::Refused, decoded, error)) << error;
    ASSERT_EQ(decoded.triangles.size(), plain.triangles.size());
    for (size_t t = 0; t < plain.triangles.size(); ++t) {
      // The index codec may start a triangle at another of its corners, keeping its winding.
      const auto& before = plain.triangles[t].corners;
      const auto& after = decoded.triangles[t].corners;
      size_t turn = 0;
      while (turn < 3 && (after[turn].position - before[0].position).length() > 0.0) ++turn;
      ASSERT_LT(turn, 3u) << "triangle " << t;
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ((after[(k + turn) % 3].position - before[k].position).length(), 0.0);
        EXPECT_EQ(after[(k + turn) % 3].uv, before[k].uv);
      }
      EXPECT_EQ(decoded.triangles[t].weights[0].joint, plain.triangles[t].weights[0].joint);
    }
    EXPECT_EQ(decoded.images.size(), plain.images.size());
  }
  // Damaged compressed bytes are refused as such, not read as garbage.
  std::vector<uint8_t> damaged = meshoptCompressed(model, false);
  const std::string text(damaged.begin(), damaged.end());
  const size_t data = text.rfind("base64,");  // the compressed buffer: the fallback has no URI
  ASSERT_NE(data, std::string::npos);
  std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(data + 7), 40, 'A');
  ImportScene refused;
  EXPECT_FALSE(readGltfBytes(damaged, "", ExternalFiles::Refused, refused, error));
  EXPECT_THAT(error, HasSubstr("meshopt"));
}

// Joint names go into the mapping table with terminal controls escaped (JSON names may hold
// any control character, written as \\u001b and the like) and other UTF-8 as it is.
TEST(GltfImport, TheMappingTablePrintsJointNamesEscaped) {
  NameStyle names = mixamoNames;
  names[Hips] = "Hips Hüfte\x1B[31m\x07";
  const Imported imported = importBytes(glbBytes(humanoidModel(humanoid(names), {})));
  ASSERT_TRUE(imported.ok) << imported.error;
  EXPECT_THAT(imported.report.mappingTable, HasSubstr("Hips Hüfte\\x1B[31m\\x07"));
  EXPECT_EQ(imported.report.mappingTable.find('\x1B'), std::string::npos);
}

}  // namespace
