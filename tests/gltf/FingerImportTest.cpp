#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/ExtraJoints.h"
#include "gltf/GltfExport.h"
#include "gltf/GltfImport.h"
#include "gltf/GltfRead.h"
#include "gltf/SkinnedImport.h"
#include "math/Matrix4.h"
#include "model/BindPose.h"
#include "model/BoneFrames.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/SkinnedMesh.h"
#include "render/SkinnedDrawing.h"
#include "support/GltfTestModels.h"
#include "support/HandsCharacter.h"

namespace {

using namespace gltftest;

// The joints with those of the given roles left out, their children's parents renumbered.
std::vector<Joint> without(const std::vector<Joint>& joints, std::initializer_list<Role> roles) {
  std::vector<int> newIndex(joints.size(), -1);
  std::vector<Joint> kept;
  for (size_t j = 0; j < joints.size(); ++j) {
    if (std::find(roles.begin(), roles.end(), static_cast<Role>(j)) != roles.end()) continue;
    newIndex[j] = static_cast<int>(kept.size());
    kept.push_back(joints[j]);
    if (kept.back().parent >= 0) kept.back().parent = newIndex[static_cast<size_t>(kept.back().parent)];
  }
  return kept;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

std::vector<uint8_t> archiveOf(const ImportScene& scene, bool skeletonOnly) {
  ArchiveDescription description;
  ImportReport report;
  std::string error;
  ImportPlacement placement;
  const bool described = skeletonOnly ? describeSkeletonImport(scene, {}, description, report, error, placement)
                                      : describeImport(scene, {}, description, report, error);
  EXPECT_TRUE(described) << error;
  ArchiveLayout layout;
  return writeArchive(description, layout);
}

// A rig none of whose joints is a bone of its own gives the archive it always gave: the
// checksums are those of the bytes before any joint could become a bone of its own. The test
// humanoid has every joint mapped; the suite's humanoid, mapped by its shape, a joint above its
// head joint that belongs to the head.
struct UnchangedCase {
  const char* label;
  bool suite;
  size_t rigidSize;
  uint64_t rigidHash;
  size_t skeletonSize;
  uint64_t skeletonHash;
};

void PrintTo(const UnchangedCase& c, std::ostream* out) { *out << c.label; }

class UnchangedImport : public testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedImport, IsByteForByteAsBefore) {
  const UnchangedCase& c = GetParam();
  std::vector<uint8_t> glb;
  if (c.suite) {
    const char* source = std::getenv("GLILVAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
    std::ifstream file(std::filesystem::path(source) / "tests/gltf/data/suite_humanoid.glb", std::ios::binary);
    glb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else {
    ModelOptions options;
    options.textured = true;
    glb = glbBytes(humanoidModel(without(humanoid(mixamoNames), {HeadEnd, LFinger, RFinger}), options));
  }
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(readGltfBytes(glb, "", ExternalFiles::Refused, scene, error)) << error;
  const std::vector<uint8_t> rigid = archiveOf(scene, false);
  const std::vector<uint8_t> skeleton = archiveOf(scene, true);
  EXPECT_EQ(rigid.size(), c.rigidSize);
  EXPECT_EQ(fnv1a(rigid), c.rigidHash);
  if (c.skeletonSize > 0) {
    EXPECT_EQ(skeleton.size(), c.skeletonSize);
    EXPECT_EQ(fnv1a(skeleton), c.skeletonHash);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rigs, UnchangedImport,
    testing::Values(UnchangedCase{"EveryJointMapped", false, 7135u, 0xfec1a7968e3a552bull, 873u, 0xc0dd88ce97772d11ull},
                    UnchangedCase{"SuiteHumanoidHeadByShape", true, 66427u, 0xea304071c534bd50ull, 0u, 0u}),
    [](const testing::TestParamInfo<UnchangedCase>& param) { return param.param.label; });

// How a naming family names a finger's joints: finger f (0 thumb .. 4 pinky) on side 'L' or
// 'R', joint k from 0 (the knuckle) to 2, 3 for a tip joint past the last bone, -1 for a
// metacarpal between the hand and the knuckle; empty: the family has no such joint.
using FingerNamer = std::string (*)(char side, int finger, int k);

constexpr std::array<const char*, 5> capitalFingers{"Thumb", "Index", "Middle", "Ring", "Pinky"};
constexpr std::array<const char*, 5> lowerFingers{"thumb", "index", "middle", "ring", "pinky"};

std::string mixamoFinger(char side, int f, int k) {
  if (k < 0) return "";
  return std::string("mixamorig:") + (side == 'L' ? "Left" : "Right") + "Hand" + capitalFingers[f] +
         std::to_string(k + 1);
}
std::string readyPlayerMeFinger(char side, int f, int k) {
  const std::string name = mixamoFinger(side, f, k);
  return name.empty() ? name : name.substr(std::string("mixamorig:").size());
}
std::string unrealFinger(char side, int f, int k) {
  const std::string suffix = side == 'L' ? "_l" : "_r";
  if (k == 3) return "";
  if (k < 0) return f == 0 ? "" : lowerFingers[f] + std::string("_metacarpal") + suffix;
  return lowerFingers[f] + std::string("_0") + std::to_string(k + 1) + suffix;
}
std::string dazFinger(char side, int f, int k) {
  constexpr std::array<const char*, 5> daz{"Thumb", "Index", "Mid", "Ring", "Pinky"};
  const std::string prefix(1, side == 'L' ? 'l' : 'r');
  if (k == 3) return "";
  if (k < 0) return f == 0 ? "" : prefix + "Carpal" + std::to_string(f);
  return prefix + daz[f] + std::to_string(k + 1);
}
std::string rigifyFinger(char side, int f, int k) {
  const std::string suffix = side == 'L' ? ".L" : ".R";
  if (k == 3) return "";
  if (k < 0) return f == 0 ? "" : "DEF-palm.0" + std::to_string(f) + suffix;
  return std::string("DEF-") + (f == 0 ? "" : "f_") + lowerFingers[f] + ".0" + std::to_string(k + 1) + suffix;
}
std::string blenderFinger(char side, int f, int k) {
  const std::string suffix = side == 'L' ? ".L" : ".R";
  if (k < 0) return "";
  if (k == 3) return lowerFingers[f] + std::string("3") + suffix + "_end";
  return lowerFingers[f] + std::to_string(k + 1) + suffix;
}
std::string vrmFinger(char side, int f, int k) {
  constexpr std::array<const char*, 5> vrm{"Thumb", "Index", "Middle", "Ring", "Little"};
  if (k < 0) return "";
  const std::string name = std::string("J_Bip_") + side + "_" + vrm[f];
  return k == 3 ? name + "3_end" : name + std::to_string(k + 1);
}
// Names that say nothing of fingers: the fingers are told apart by their shape alone.
std::string digitFinger(char side, int f, int k) {
  if (f == 0 && k < 0) return "";
  return std::string(1, side) + "_digit" + static_cast<char>('a' + f) +
         (k < 0 ? std::string("_base") : std::to_string(k));
}
std::string digitFingerWithoutBase(char side, int f, int k) { return k < 0 ? "" : digitFinger(side, f, k); }

// The test humanoid with five-fingered hands named by namer, each finger from its knuckle (or
// a metacarpal near the wrist) out along the arm, the thumb forward of the hand, index to pinky
// from front to back; the fingers are added pinky first, so that no rule may go by their order.
std::vector<Joint> fingeredHumanoid(FingerNamer namer) {
  std::vector<Joint> joints = without(humanoid(mixamoNames), {LFinger, RFinger});
  for (const char side : {'L', 'R'}) {
    const double sign = side == 'L' ? 1.0 : -1.0;
    const std::string handName = mixamoNames[side == 'L' ? LHand : RHand];
    const auto hand = static_cast<int>(
        std::find_if(joints.begin(), joints.end(), [&](const Joint& j) { return j.name == handName; }) -
        joints.begin());
    for (const int f : {4, 3, 0, 1, 2}) {
      const double z = 0.03 - 0.015 * (f - 1);
      const std::array<Vector3, 4> steps =
          f == 0 ? std::array<Vector3, 4>{{{0.02, -0.01, 0.035},
                                           {0.015, -0.005, 0.025},
                                           {0.015, 0.0, 0.02},
                                           {0.012, 0.0, 0.012}}}
                 : std::array<Vector3, 4>{{{0.08, 0.0, z}, {0.03, 0.0, 0.0}, {0.025, 0.0, 0.0}, {0.02, 0.0, 0.0}}};
      int parent = hand;
      Vector3 first = steps[0];
      const std::string metacarpal = namer(side, f, -1);
      if (!metacarpal.empty()) {
        const Vector3 base{0.01, 0.0, z * 0.3};
        joints.push_back({metacarpal, parent, {sign * base.x, base.y, base.z}});
        parent = static_cast<int>(joints.size()) - 1;
        first = first - base;
      }
      for (int k = 0; k < 4; ++k) {
        const std::string name = namer(side, f, k);
        if (name.empty()) continue;
        const Vector3 step = k == 0 ? first : steps[static_cast<size_t>(k)];
        joints.push_back({name, parent, {sign * step.x, step.y, step.z}});
        parent = static_cast<int>(joints.size()) - 1;
      }
    }
  }
  return joints;
}

struct FingerCase {
  const char* label;
  FingerNamer namer;
  MappingSource source;  // how the roles are to be found
  // For --map: the finger whose joints each finger's map lines name (a finger's lines naming
  // another's joints); the identity for the other cases.
  std::array<int, 5> mapped{0, 1, 2, 3, 4};
};

void PrintTo(const FingerCase& c, std::ostream* out) { *out << c.label; }

// The roles that a finger-role map names: each role of finger f given to the joints of finger
// c.mapped[f].
std::vector<MapLine> fingerMap(const FingerCase& c) {
  std::vector<MapLine> lines;
  if (c.source != MappingSource::MapFile) return lines;
  for (const char side : {'L', 'R'}) {
    for (int f = 0; f < 5; ++f) {
      for (int k = 0; k < 3; ++k) {
        const std::string role =
            fingerRoleName(side == 'L' ? BodySide::Left : BodySide::Right, static_cast<Finger>(f), k);
        lines.push_back({role, c.namer(side, c.mapped[static_cast<size_t>(f)], k), static_cast<int>(lines.size()) + 1});
      }
    }
  }
  return lines;
}

struct Described {
  ImportScene scene;
  ArchiveDescription description;
  ImportReport report;
  ImportPlacement placement;
};

Described describeFingered(const FingerCase& c) {
  Described d;
  std::string error;
  EXPECT_TRUE(
      readGltfBytes(glbBytes(humanoidModel(fingeredHumanoid(c.namer), {})), "", ExternalFiles::Refused, d.scene, error))
      << error;
  ImportOptions options;
  options.map = fingerMap(c);
  EXPECT_TRUE(describeSkeletonImport(d.scene, options, d.description, d.report, error, d.placement)) << error;
  return d;
}

class FingerRoles : public testing::TestWithParam<FingerCase> {};

TEST_P(FingerRoles, EveryFingerJointTakesItsRoleAndTheTableListsThem) {
  const FingerCase& c = GetParam();
  const Described d = describeFingered(c);
  size_t withRole = 0;
  for (const BoneDescription& bone : d.description.bones) withRole += bone.role.empty() ? 0 : 1;
  EXPECT_EQ(withRole, 30u);
  const char* how = c.source == MappingSource::Name ? "name" : c.source == MappingSource::Shape ? "shape" : "--map";
  for (const char side : {'L', 'R'}) {
    for (int f = 0; f < 5; ++f) {
      for (int k = 0; k < 3; ++k) {
        const std::string role =
            fingerRoleName(side == 'L' ? BodySide::Left : BodySide::Right, static_cast<Finger>(f), k);
        const std::string joint = c.namer(side, c.mapped[static_cast<size_t>(f)], k);
        const auto bone = std::find_if(d.description.bones.begin(), d.description.bones.end(),
                                       [&](const BoneDescription& b) { return b.role == role; });
        ASSERT_NE(bone, d.description.bones.end()) << role;
        EXPECT_EQ(bone->name, joint) << role;
        char line[256];
        std::snprintf(line, sizeof line, "%-12s %-32s %s\n", role.c_str(), joint.c_str(), how);
        EXPECT_THAT(d.report.mappingTable, testing::HasSubstr(line));
      }
    }
  }
}

// Every extra bone's joint, walked down from the root as the archive places it, lands where the
// glTF's joint of its name stands, within the rounding to whole units.
TEST_P(FingerRoles, ExtraBonesJointsLandWhereTheFilesJointsAre) {
  const Described d = describeFingered(GetParam());
  const std::vector<BoneDescription>& bones = d.description.bones;
  ASSERT_GT(bones.size(), static_cast<size_t>(importedBoneCount));
  std::vector<Vector3> joint(bones.size());
  std::vector<Quaternion> world(bones.size(), identity);
  for (size_t b = 1; b < bones.size(); ++b) {
    const auto p = static_cast<size_t>(bones[b].parent);
    const Vector3 inParent =
        b < static_cast<size_t>(importedBoneCount)
            ? Vector3{0.0, 0.0, 1.0 * bones[p].length}
            : Vector3{1.0 * bones[b].jointOffset[0], 1.0 * bones[b].jointOffset[1], 1.0 * bones[b].jointOffset[2]};
    joint[b] = joint[p] + world[p].rotate(inParent);
    world[b] = world[p] * bindPoseOrientation(bones[b].bindAngles);
    world[b].normalize();
  }
  for (size_t b = importedBoneCount; b < bones.size(); ++b) {
    const auto found = std::find_if(d.scene.joints.begin(), d.scene.joints.end(),
                                    [&](const ImportJoint& j) { return j.name == bones[b].name; });
    ASSERT_NE(found, d.scene.joints.end()) << bones[b].name;
    const Vector3 wanted = d.placement.turn.rotate(found->position - d.placement.origin) * d.placement.scale;
    EXPECT_LT((joint[b] - wanted).length(), 1.0) << bones[b].name;
    EXPECT_GT(bones[b].length, 0) << bones[b].name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, FingerRoles,
    testing::Values(FingerCase{"Mixamo", mixamoFinger, MappingSource::Name},
                    FingerCase{"ReadyPlayerMe", readyPlayerMeFinger, MappingSource::Name},
                    FingerCase{"UnrealWithMetacarpals", unrealFinger, MappingSource::Name},
                    FingerCase{"DazWithCarpals", dazFinger, MappingSource::Name},
                    FingerCase{"RigifyWithPalms", rigifyFinger, MappingSource::Name},
                    FingerCase{"BlenderWithEnds", blenderFinger, MappingSource::Name},
                    FingerCase{"Vrm", vrmFinger, MappingSource::Name},
                    FingerCase{"ShapeWithMetacarpals", digitFinger, MappingSource::Shape},
                    FingerCase{"ShapeOnly", digitFingerWithoutBase, MappingSource::Shape},
                    FingerCase{"MapLines", digitFingerWithoutBase, MappingSource::MapFile, {2, 0, 4, 1, 3}}),
    [](const testing::TestParamInfo<FingerCase>& param) { return param.param.label; });

struct MapRefusal {
  const char* label;
  std::vector<MapLine> lines;
  const char* message;
};

void PrintTo(const MapRefusal& c, std::ostream* out) { *out << c.label; }

class RefusedFingerMap : public testing::TestWithParam<MapRefusal> {};

TEST_P(RefusedFingerMap, SaysWhichLineIsWrong) {
  const MapRefusal& c = GetParam();
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(readGltfBytes(glbBytes(humanoidModel(fingeredHumanoid(mixamoFinger), {})), "", ExternalFiles::Refused,
                            scene, error));
  ArchiveDescription description;
  ImportReport report;
  ImportOptions options;
  options.map = c.lines;
  EXPECT_FALSE(describeImport(scene, options, description, report, error));
  EXPECT_THAT(error, testing::HasSubstr(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedFingerMap,
    testing::Values(MapRefusal{"UnknownJoint",
                               {{"l_index1", "no such joint", 3}},
                               "--map line 3: the model has no joint named \"no such joint\""},
                    MapRefusal{"BodyJoint",
                               {{"L_THUMB1", "mixamorig:LeftHand", 2}},
                               "--map line 2: joint \"mixamorig:LeftHand\" stands for one of the body's bones"},
                    MapRefusal{"RoleTwice",
                               {{"r_ring2", "mixamorig:RightHandRing1", 1}, {"r_ring2", "mixamorig:RightHandRing2", 2}},
                               "--map line 2: joint \"mixamorig:RightHandRing2\" or role r_ring2 is already given"},
                    MapRefusal{"JointTwice",
                               {{"r_ring2", "mixamorig:RightHandRing2", 1}, {"r_ring3", "mixamorig:RightHandRing2", 4}},
                               "--map line 4: joint \"mixamorig:RightHandRing2\" or role r_ring3 is already given"}),
    [](const testing::TestParamInfo<MapRefusal>& param) { return param.param.label; });

// A vertex names its bones by one byte: a skin with more joints than that allows is refused,
// one at the limit is kept whole.
TEST(FingerImport, MoreBonesThanAVertexCanNameAreRefused) {
  for (const int extra : {maxImportedBones - importedBoneCount, maxImportedBones - importedBoneCount + 1}) {
    std::vector<Joint> joints = without(humanoid(mixamoNames), {LFinger, RFinger});
    // HeadTop_End is one extra bone; the rest form a braid down the back of the head.
    int parent = HeadEnd;
    for (int k = 1; k < extra; ++k) {
      joints.push_back({"braid" + std::to_string(k), parent, {0.0, -0.001, -0.0005}});
      parent = static_cast<int>(joints.size()) - 1;
    }
    ImportScene scene;
    std::string error;
    ASSERT_TRUE(readGltfBytes(glbBytes(humanoidModel(joints, {})), "", ExternalFiles::Refused, scene, error));
    ArchiveDescription description;
    ImportReport report;
    const bool described = describeImport(scene, {}, description, report, error);
    if (importedBoneCount + extra <= maxImportedBones) {
      EXPECT_TRUE(described) << error;
      EXPECT_EQ(description.bones.size(), static_cast<size_t>(maxImportedBones));
    } else {
      EXPECT_FALSE(described);
      EXPECT_THAT(error, testing::HasSubstr("at most 223 can be kept as bones"));
    }
  }
}

// Opened as the program opens it, the skin's finger vertices follow their finger bone: turning
// the left index finger's middle joint carries its vertices and those of the joint past it about
// the joint, and leaves the hand's where they were, exactly where posing every vertex puts them.
TEST(FingerImport, ASkinnedFingerVertexFollowsItsFingerBone) {
  std::string directory = (std::filesystem::temp_directory_path() / "glilvan-fingers-XXXXXX").string();
  ASSERT_NE(mkdtemp(directory.data()), nullptr);
  const std::filesystem::path path = std::filesystem::path(directory) / "fingers.glb";
  const std::vector<uint8_t> glb = glbBytes(humanoidModel(fingeredHumanoid(mixamoFinger), {}));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  std::vector<uint8_t> archive;
  auto skin = std::make_shared<SkinnedMesh>();
  ImportReport report;
  std::string error;
  ASSERT_TRUE(openGltfCharacter(path.string(), {}, archive, *skin, report, error)) << error;
  std::filesystem::remove_all(directory);
  std::vector<Model> models;
  ASSERT_TRUE(buildSceneModel(models, archive, error)) << error;
  Model& model = models.front();
  ASSERT_EQ(report.startPose.size(), model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) model.bones[b].orientation = report.startPose[b];
  attachSkin(model, skin);
  EXPECT_TRUE(hasFingers(model, BodySide::Left));
  EXPECT_TRUE(hasFingers(model, BodySide::Right));
  const int middleJoint = fingerBone(model, BodySide::Left, Finger::Index, 1);
  const int lastJoint = fingerBone(model, BodySide::Left, Finger::Index, 2);
  const int hand = boneWithRole(BoneRole::Hand, BodySide::Left);
  ASSERT_GE(middleJoint, importedBoneCount);
  const auto verticesOf = [&](int bone) {
    std::vector<size_t> found;
    for (size_t v = 0; v < skin->vertexCount(); ++v) {
      if (skin->bones[v][0] == bone && skin->weights[v][0] == 1.0f) found.push_back(v);
    }
    EXPECT_FALSE(found.empty()) << bone;
    return found;
  };
  const auto posedAt = [&](size_t v) {
    const std::vector<float>& p = skin->posed.positions;
    return Vector3{p[3 * v], p[3 * v + 1], p[3 * v + 2]};
  };
  Vector3 joint;
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& frame) {
    if (&bone == &model.bone(middleJoint)) {
      const Vector4 at = transformPoint(frame, 0.0, 0.0, 0.0);
      joint = {at.x, at.y, at.z};
    }
  });
  poseSkinnedMesh(model);
  std::vector<Vector3> before(skin->vertexCount());
  for (size_t v = 0; v < before.size(); ++v) before[v] = posedAt(v);
  Bone& turned = model.bone(middleJoint);
  turned.orientation = turned.orientation * Quaternion::axisAngle({1.0, 0.0, 0.0}, 1.0);
  poseSkinnedMesh(model);
  for (const int bone : {middleJoint, lastJoint}) {
    for (const size_t v : verticesOf(bone)) {
      EXPECT_GT((posedAt(v) - before[v]).length(), 1.0) << "vertex " << v << " of bone " << bone;
      EXPECT_NEAR((posedAt(v) - joint).length(), (before[v] - joint).length(), 1e-3) << "vertex " << v;
    }
  }
  for (const size_t v : verticesOf(hand)) EXPECT_LT((posedAt(v) - before[v]).length(), 1e-4) << "vertex " << v;
  // The turn posed the finger's followers alone; every vertex is where posing them all puts it.
  const std::vector<float> partly = skin->posed.positions;
  skin->posed.positions.clear();
  poseSkinnedMesh(model);
  EXPECT_EQ(skin->posed.positions, partly);
}

// Extra bones' names are single tokens of printable ASCII, unique letter case aside, also
// against the 32 bones' names, as the pose file and BVH read them.
TEST(FingerImport, ExtraBoneNamesAreTokensToldApart) {
  ImportScene scene;
  const std::vector<std::pair<std::string, std::string>> cases{{"Bip01 L Finger0", "Bip01_L_Finger0"},
                                                               {"HEAD", "HEAD_2"},
                                                               {"a b", "a_b"},
                                                               {"a_b", "a_b_2"},
                                                               {"A_B", "A_B_3"},
                                                               {"ojo\xc3\xa9\t", "ojo___"},
                                                               {std::string(300, 'x'), std::string(119, 'x')},
                                                               {"", "_"}};
  std::vector<ExtraJoint> extras;
  for (const auto& [joint, name] : cases) {
    extras.push_back({static_cast<int>(scene.joints.size()), 0, "", MappingSource::None});
    scene.joints.push_back({joint, -1, {}, {}, {}, -1.0, {}});
  }
  const std::vector<std::string> names = extraBoneNames(scene, extras);
  ASSERT_EQ(names.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(names[k], cases[k].second) << k;
}

// Where the bind pose puts the bone's joint in the model, each joint at its place in its parent.
Vector3 restJoint(const Bone& bone) {
  Vector3 joint;
  for (const Bone* b = &bone; b->parent != nullptr; b = b->parent)
    joint = joint + b->parentWorldOrientation().rotate(b->jointInParent());
  return joint;
}

// A character with fingers exported as glTF and imported again keeps every bone: the fingers
// come back after the 32 with their names, roles (found again by their names), parents, joint
// places and lengths.
TEST(FingerImport, AnExportedCharacterWithFingersImportsBackWithThem) {
  const std::vector<uint8_t> bytes = writeArchive(handsCharacter());
  std::vector<Model> original;
  std::string error;
  ASSERT_TRUE(buildSceneModel(original, bytes, error)) << error;
  std::string glb;
  ASSERT_TRUE(serializeGltf(buildGltfDocument(original.front(), decodePaletteTextures(bytes), defaultExportScale,
                                              GltfContainer::Binary),
                            GltfContainer::Binary, glb, error))
      << error;
  ImportScene scene;
  ASSERT_TRUE(readGltfBytes({glb.begin(), glb.end()}, "", ExternalFiles::Refused, scene, error)) << error;
  ArchiveDescription description;
  ImportReport report;
  ASSERT_TRUE(describeImport(scene, {}, description, report, error)) << error;
  std::vector<Model> back;
  ASSERT_TRUE(buildSceneModel(back, writeArchive(description), error)) << error;
  const Model& a = original.front();
  const Model& b = back.front();
  ASSERT_EQ(b.bones.size(), a.bones.size());
  for (size_t i = importedBoneCount; i < a.bones.size(); ++i) {
    SCOPED_TRACE(a.bones[i].name);
    EXPECT_EQ(b.bones[i].name, a.bones[i].name);
    EXPECT_EQ(b.bones[i].role, a.bones[i].role);
    EXPECT_EQ(b.bones[i].parent - b.bones.data(), a.bones[i].parent - a.bones.data());
    EXPECT_LT((restJoint(b.bones[i]) - restJoint(a.bones[i])).length(), 1.0);
    EXPECT_NEAR(b.bones[i].length, a.bones[i].length, 1.0);
  }
  EXPECT_THAT(report.mappingTable, testing::HasSubstr("r_pinky3     r_pinky3                         name\n"));
}

}  // namespace
