#include "tools/SampleCharacter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "math/Quaternion.h"
#include "model/BoneRoles.h"
#include "tools/SampleBody.h"
#include "tools/SampleSkeleton.h"
#include "tools/SampleTexture.h"

namespace {

constexpr int boneCount = humanBoneCount;
constexpr int hipBone = boneWithRole(BoneRole::Hip);

// One bone of the skeleton (its parent is the bone roles table's): its length and its
// bind-pose turns in degrees about its own x, y and z axes (applied as y, then x, then z).
struct BonePlan {
  int length;
  double turnX;
  double turnY;
  double turnZ;
};

using namespace sampleLength;

// Bone 1 (hip) rises from the ground to the pelvis; its length is set so that the soles rest
// on y = 0. The elbows, knees and the tabard's upper piece are slightly bent, about their x
// axes only, so each makes a two-bone chain with a clear hinge.
constexpr std::array<BonePlan, boneCount> skeleton{{
    {0, 0, 0, 0},              // 0 root
    {0, 90, 0, 0},             // 1 hip: turned to point up
    {torso, 0, 0, 0},          // 2 torso
    {head, 0, 0, 0},           // 3 head
    {hair[0], -130, 0, 0},     // 4 hair: back from the crown
    {hair[1], -25, 0, 0},      // 5 hair1
    {hair[2], -15, 0, 0},      // 6 hair2
    {hair[3], -10, 0, 0},      // 7 hair3
    {hair[4], -5, 0, 0},       // 8 hair4
    {clavicle, 0, 100, 0},     // 9 l_arm1: out to the left, a little down
    {shoulder, 0, -10, 0},     // 10 l_arm2
    {upperArm, 0, 75, 0},      // 11 l_arm_upper: down, slightly away from the body
    {forearm, 20, 0, 0},       // 12 l_arm_lower: elbow bent forward
    {hand, 0, 0, 0},           // 13 l_hand
    {clavicle, 0, -100, 0},    // 14 r_arm1
    {shoulder, 0, 10, 0},      // 15 r_arm2
    {upperArm, 0, -75, 0},     // 16 r_arm_upper
    {forearm, 20, 0, 0},       // 17 r_arm_lower
    {hand, 0, 0, 0},           // 18 r_hand
    {hipSocket, 0, 90, 0},     // 19 l_leg: out to the left
    {thigh, 8, 90, 0},         // 20 l_leg_upper: down, the knee a little forward
    {shin, -16, 0, 0},         // 21 l_leg_lower: knee bent
    {ankle, 8, 0, 0},          // 22 l_boot1: upright again
    {foot, 90, 0, 0},          // 23 l_boot2: forward
    {beltDepth, 90, 0, 0},     // 24 flap: forward to the belt
    {tabardTop, 75, 0, 0},     // 25 flap1: hanging down the front
    {tabardBottom, 10, 0, 0},  // 26 flap2
    {hipSocket, 0, -90, 0},    // 27 r_leg
    {thigh, 8, -90, 0},        // 28 r_leg_upper
    {shin, -16, 0, 0},         // 29 r_leg_lower
    {ankle, 8, 0, 0},          // 30 r_boot1
    {foot, 90, 0, 0},          // 31 r_boot2
}};

// The hip length that puts the lowest vertex of the bones hanging from the hip on y = 0.
int standingHipLength(const std::vector<BoneDescription>& bones, const std::vector<Quaternion>& world) {
  std::vector<Vector3> joints(bones.size());
  double lowest = 0.0;
  for (size_t i = 1; i < bones.size(); ++i) {
    const auto parent = static_cast<size_t>(bones[i].parent);
    const double parentLength = parent == hipBone ? 0.0 : bones[parent].length;
    joints[i] = joints[parent] + world[parent].rotate({0.0, 0.0, parentLength});
    if (i == hipBone) {
      continue;
    }
    for (const MeshVertex& v : bones[i].vertices) {
      lowest = std::max(lowest, (joints[i] + world[i].rotate({1.0 * v.x, 1.0 * v.y, 1.0 * v.z})).y);
    }
  }
  return static_cast<int>(std::ceil(lowest - 1e-9));
}

// The part builder of every bone that has a mesh part, except the hip's.
std::vector<std::pair<int, std::function<void(SampleMesh&)>>> partBuilders() {
  std::vector<std::pair<int, std::function<void(SampleMesh&)>>> builders{{2, buildTorso},
                                                                         {3, buildHead},
                                                                         {4, buildPonytailTie},
                                                                         {24, buildBuckle},
                                                                         {25, buildTabardTop},
                                                                         {26, buildTabardBottom}};
  for (int segment = 1; segment <= 4; ++segment) {
    builders.emplace_back(4 + segment, [segment](SampleMesh& mesh) { buildPonytail(mesh, segment); });
  }
  for (const auto& [first, side] : {std::pair{9, Side::Left}, std::pair{14, Side::Right}}) {
    builders.emplace_back(first, buildClavicle);
    builders.emplace_back(first + 1, [side = side](SampleMesh& mesh) { buildPauldron(mesh, side); });
    builders.emplace_back(first + 2, buildUpperArm);
    builders.emplace_back(first + 3, [side = side](SampleMesh& mesh) { buildForearm(mesh, side); });
    builders.emplace_back(first + 4, [side = side](SampleMesh& mesh) { buildHand(mesh, side); });
  }
  for (int first : {19, 27}) {
    builders.emplace_back(first, buildHipSocket);
    builders.emplace_back(first + 1, buildThigh);
    builders.emplace_back(first + 2, buildShin);
    builders.emplace_back(first + 3, buildAnkle);
    builders.emplace_back(first + 4, buildFoot);
  }
  return builders;
}

}  // namespace

ArchiveDescription sampleCharacter() {
  ArchiveDescription description;
  description.bones.resize(boneCount);
  for (size_t i = 0; i < skeleton.size(); ++i) {
    const BonePlan& plan = skeleton[i];
    BoneDescription& bone = description.bones[i];
    bone.parent = std::max(boneRoles[i].parent, 0);  // the root's is ignored; the archive holds 0
    bone.length = static_cast<int16_t>(plan.length);
    bone.bindAngles = {angleUnits(plan.turnX), angleUnits(plan.turnY), angleUnits(plan.turnZ)};
  }
  const std::vector<Quaternion> world = modelOrientations(description.bones);
  for (const auto& [index, build] : partBuilders()) {
    SampleMesh mesh(world[static_cast<size_t>(index)]);
    build(mesh);
    storeMesh(description.bones[static_cast<size_t>(index)], mesh);
  }
  const int hipLength = standingHipLength(description.bones, world);
  description.bones[hipBone].length = static_cast<int16_t>(hipLength);
  SampleMesh pelvis(world[hipBone]);
  buildPelvis(pelvis, hipLength);
  storeMesh(description.bones[hipBone], pelvis);

  const SampleTexture texture = sampleTexture();
  description.palettes = texture.palettes;
  description.imageUnitsWide = texture.unitsWide;
  description.imageRows = texture.rows;
  description.image = texture.image;
  return description;
}
