/*
 * Builds small glTF models in memory for tests, starting from a flat list of joints. The skeleton
 * builders return such a list, other functions edit it in place, and humanoidModel turns it into
 * nodes with boxes or a tube as the body. A joint's offset is in the model's frame while its turn
 * is relative to its parent, and humanoidModel reconciles the two. Binary data goes through
 * addView into buffer 0, and accessors refer to it by view index. The finished model is written
 * out by glbBytes or gltfJson, or by meshoptCompressed, which rewrites the JSON that gltfJson
 * gives.
 */
#include "support/GltfTestModels.h"

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <tuple>

namespace gltftest {

// The entries of a name style stand in the order of Role, because humanoid looks names up by role:
// body from hips to head end, left arm, right arm, left leg, right leg. A name put in the wrong
// place would label the wrong joint without any error.
const NameStyle mixamoNames{"mixamorig:Hips",
                            "mixamorig:Spine",
                            "mixamorig:Spine1",
                            "mixamorig:Neck",
                            "mixamorig:Head",
                            "mixamorig:HeadTop_End",
                            "mixamorig:LeftShoulder",
                            "mixamorig:LeftArm",
                            "mixamorig:LeftForeArm",
                            "mixamorig:LeftHand",
                            "mixamorig:LeftHandMiddle1",
                            "mixamorig:RightShoulder",
                            "mixamorig:RightArm",
                            "mixamorig:RightForeArm",
                            "mixamorig:RightHand",
                            "mixamorig:RightHandMiddle1",
                            "mixamorig:LeftUpLeg",
                            "mixamorig:LeftLeg",
                            "mixamorig:LeftFoot",
                            "mixamorig:LeftToeBase",
                            "mixamorig:RightUpLeg",
                            "mixamorig:RightLeg",
                            "mixamorig:RightFoot",
                            "mixamorig:RightToeBase"};
// Here the side is a suffix, _l or _r, and the body joints carry none.
const NameStyle unrealNames{"pelvis",     "spine_01",   "spine_02",   "neck_01",     "head",        "head_end",
                            "clavicle_l", "upperarm_l", "lowerarm_l", "hand_l",      "middle_01_l", "clavicle_r",
                            "upperarm_r", "lowerarm_r", "hand_r",     "middle_01_r", "thigh_l",     "calf_l",
                            "foot_l",     "ball_l",     "thigh_r",    "calf_r",      "foot_r",      "ball_r"};
// The side is again a suffix, but after a dot and in capitals, and the head's end uses a dot as
// well.
const NameStyle blenderNames{"Hips",        "Spine",       "Chest",     "Neck",       "Head",       "Head.end",
                             "shoulder.L",  "upper_arm.L", "forearm.L", "hand.L",     "f_middle.L", "shoulder.R",
                             "upper_arm.R", "forearm.R",   "hand.R",    "f_middle.R", "thigh.L",    "shin.L",
                             "foot.L",      "toe.L",       "thigh.R",   "shin.R",     "foot.R",     "toe.R"};
// The side is a separate word in the middle of the name, after a prefix that all the joints share.
const NameStyle bipedNames{"Bip01 Pelvis",    "Bip01 Spine",      "Bip01 Spine1",     "Bip01 Neck",      "Bip01 Head",
                           "Bip01 HeadNub",   "Bip01 L Clavicle", "Bip01 L UpperArm", "Bip01 L Forearm", "Bip01 L Hand",
                           "Bip01 L Finger0", "Bip01 R Clavicle", "Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand",
                           "Bip01 R Finger0", "Bip01 L Thigh",    "Bip01 L Calf",     "Bip01 L Foot",    "Bip01 L Toe0",
                           "Bip01 R Thigh",   "Bip01 R Calf",     "Bip01 R Foot",     "Bip01 R Toe0"};
// Nothing in these names tells a side or a body part, so only the shape of the skeleton can. The
// numbers follow the order of Role.
const NameStyle namelessNames{"Bone",     "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005",
                              "Bone.006", "Bone.007", "Bone.008", "Bone.009", "Bone.010", "Bone.011",
                              "Bone.012", "Bone.013", "Bone.014", "Bone.015", "Bone.016", "Bone.017",
                              "Bone.018", "Bone.019", "Bone.020", "Bone.021", "Bone.022", "Bone.023"};

// The numbering runs against itself: arm joints fall from 4 at the shoulder to 1 at the hand,
// while leg joints rise from the top and jump from 3 to 5. Some names also lack the prefix that
// the others have.
const NameStyle partlyStandardNames{"Skeleton_torso_joint_1", "Skeleton_torso_joint_2", "torso_joint_3",
                                    "Skeleton_neck_joint_1",  "Skeleton_neck_joint_2",  "Skeleton_head_end",
                                    "Skeleton_arm_joint_L_4", "Skeleton_arm_joint_L_3", "Skeleton_arm_joint_L_2",
                                    "Skeleton_arm_joint_L_1", "Skeleton_fingers_L",     "Skeleton_arm_joint_R_4",
                                    "Skeleton_arm_joint_R_3", "Skeleton_arm_joint_R_2", "Skeleton_arm_joint_R_1",
                                    "Skeleton_fingers_R",     "leg_joint_L_1",          "leg_joint_L_2",
                                    "leg_joint_L_3",          "leg_joint_L_5",          "leg_joint_R_1",
                                    "leg_joint_R_2",          "leg_joint_R_3",          "leg_joint_R_5"};

// Returns 24 joints in which the index of a joint equals its Role: 6 for the body, 5 for each arm
// and 4 for each leg. Other functions index the list by Role, so extra joints may only be
// appended, never inserted. The figure stands with its arms stretched out along x, left on the
// positive side, and the hips 1.0 above the origin.
std::vector<Joint> humanoid(const NameStyle& n) {
  // Mirrors an offset across the plane x = 0, so both sides share one set of numbers.
  const auto side = [](double sign, const Vector3& v) { return Vector3{sign * v.x, v.y, v.z}; };
  std::vector<Joint> joints{{n[Hips], -1, {0.0, 1.0, 0.0}},      {n[Spine], Hips, {0.0, 0.1, 0.0}},
                            {n[Chest], Spine, {0.0, 0.25, 0.0}}, {n[Neck], Chest, {0.0, 0.25, 0.0}},
                            {n[Head], Neck, {0.0, 0.1, 0.0}},    {n[HeadEnd], Head, {0.0, 0.2, 0.0}}};
  for (const double sign : {1.0, -1.0}) {
    // Index of the shoulder about to be pushed, 6 on the left and 11 on the right. The joints
    // after it name their parents relative to it, so the pushes must keep this order.
    const int shoulder = static_cast<int>(joints.size());
    // Shifts the left side's roles to the matching right ones when looking up names; the left side
    // uses them as they are.
    const int offset = sign > 0 ? 0 : RShoulder - LShoulder;
    joints.push_back({n[LShoulder + offset], Chest, side(sign, {0.05, 0.2, 0.0})});
    joints.push_back({n[LUpperArm + offset], shoulder, side(sign, {0.12, 0.0, 0.0})});
    joints.push_back({n[LForeArm + offset], shoulder + 1, side(sign, {0.28, -0.02, 0.0})});
    joints.push_back({n[LHand + offset], shoulder + 2, side(sign, {0.25, 0.0, 0.02})});
    joints.push_back({n[LFinger + offset], shoulder + 3, side(sign, {0.08, 0.0, 0.0})});
  }
  for (const double sign : {1.0, -1.0}) {
    // The same scheme as for the arms: the upper leg lands at 16 on the left and 21 on the right,
    // and the rest of the leg chains from there.
    const int upLeg = static_cast<int>(joints.size());
    const int offset = sign > 0 ? 0 : RUpLeg - LUpLeg;
    joints.push_back({n[LUpLeg + offset], Hips, side(sign, {0.1, -0.05, 0.0})});
    joints.push_back({n[LLeg + offset], upLeg, side(sign, {0.0, -0.45, 0.02})});
    joints.push_back({n[LFoot + offset], upLeg + 1, side(sign, {0.0, -0.42, -0.02})});
    joints.push_back({n[LToe + offset], upLeg + 2, side(sign, {0.0, -0.06, 0.12})});
  }
  return joints;
}

// Puts an extra joint between the hips and both upper legs without moving any joint. It is
// appended after the roles, so lookups by Role stay valid although the legs' parent now has a
// higher index than they do.
std::vector<Joint> legsBelowAPelvis(const NameStyle& names) {
  std::vector<Joint> joints = humanoid(names);
  const Vector3 drop{0.0, -0.04, 0.0};
  joints.push_back({"Pelvis", Hips, drop});
  for (const Role upLeg : {LUpLeg, RUpLeg}) {
    joints[upLeg].parent = static_cast<int>(joints.size()) - 1;
    // Taking the drop off the leg's offset cancels what the new parent adds: -0.05 becomes -0.01
    // in y, and -0.04 - 0.01 gives -0.05 below the hips again.
    joints[upLeg].offset = joints[upLeg].offset - drop;
  }
  return joints;
}

// Hangs the hips below a new joint at the origin and returns its index. The hips' offset can stay
// as it is, because it was already measured from the origin and the root adds zero.
int addRootOnTheFloor(std::vector<Joint>& joints) {
  const int root = static_cast<int>(joints.size());
  joints.push_back({"Root", -1, {0.0, 0.0, 0.0}});
  joints[Hips].parent = root;
  return root;
}

// Gives the listed joints a new parent while each keeps its place in the model. The parent must
// not be one of the joint's own descendants, since that would close a loop and the walk up the
// parents would not end.
void rehang(std::vector<Joint>& joints, int parent, std::initializer_list<Role> roles) {
  // Adds up the offsets from joint j to its root. No turns are applied on the way, because offsets
  // are already in the model's frame.
  const auto at = [&](int j) {
    Vector3 p;
    for (; j >= 0; j = joints[static_cast<size_t>(j)].parent) p = p + joints[static_cast<size_t>(j)].offset;
    return p;
  };
  for (const Role role : roles) {
    Joint& joint = joints[static_cast<size_t>(role)];
    // Has to come before the parent is changed: at(role) still walks the old chain here, and the
    // difference is what the new parent needs to reach the same point.
    joint.offset = at(role) - at(parent);
    joint.parent = parent;
  }
}

void addTwistsInTheChains(std::vector<Joint>& joints, std::initializer_list<Role> roles) {
  for (const Role role : roles) {
    // Relies on the next role being the child of this one. That fails for the last role of a limb,
    // where the following index starts another limb.
    Joint& next = joints[static_cast<size_t>(role) + 1];
    next.offset = next.offset * 0.5;
    // The index that the twist joint gets from the push below.
    next.parent = static_cast<int>(joints.size());
    // The new joint is built in full before the vector may move its storage, so reading through
    // next is still valid here. After the push the reference must not be used.
    joints.push_back({joints[static_cast<size_t>(role)].name + "_twist", role, next.offset});
  }
}

// Lowers the stretched arms by 45 degrees by turning the offsets themselves. The joints' own turns
// stay as they were, so only positions differ from humanoid.
std::vector<Joint> armsDown(const NameStyle& names) {
  std::vector<Joint> joints = humanoid(names);
  for (const auto& [first, sign] : {std::pair{LUpperArm, 1.0}, std::pair{RUpperArm, -1.0}}) {
    // The sign flips the turn for the right arm, whose offsets point along negative x; with the
    // same turn on both sides one arm would go up.
    const Quaternion down = Quaternion::axisAngle({0.0, 0.0, 1.0}, -sign * 0.7853981633974483);
    // Covers the four joints from the upper arm to the finger. Each offset is in the model's
    // frame, so each needs the turn: turning the first alone would move the arm without tilting
    // the rest. The upper arm's (0.12, 0, 0) becomes about (0.085, -0.085, 0) on the left.
    for (int role = first; role <= first + 3; ++role) {
      joints[static_cast<size_t>(role)].offset = down.rotate(joints[static_cast<size_t>(role)].offset);
    }
  }
  return joints;
}

// Turns a joint's axes about the line that leads to it from its parent. Offsets are in the model's
// frame, so neither this joint nor those below it move; only their axes do. The joint needs an
// offset that is not zero, as the direction comes from it.
void twistJoint(std::vector<Joint>& joints, Role role, double degrees) {
  Joint& joint = joints[static_cast<size_t>(role)];
  joint.turn = Quaternion::axisAngle(joint.offset.normalized(), degrees * 3.141592653589793 / 180.0);
}

// A four-legged skeleton of 28 joints: 8 for the body and 5 for each leg. Its indices do not
// follow Role, and its names tell neither side nor body part.
std::vector<Joint> quadruped() {
  std::vector<Joint> joints{{"Bone", -1, {0.0, 0.7, -0.35}},     {"Bone.001", 0, {0.0, 0.02, 0.35}},
                            {"Bone.002", 1, {0.0, 0.0, 0.35}},   {"Bone.003", 2, {0.0, 0.12, 0.1}},
                            {"Bone.004", 3, {0.0, 0.1, 0.1}},    {"Bone.005", 4, {0.0, 0.0, 0.15}},
                            {"Bone.006", 0, {0.0, 0.03, -0.15}}, {"Bone.007", 6, {0.0, -0.05, -0.2}}};
  const auto side = [](double sign, const Vector3& v) { return Vector3{sign * v.x, v.y, v.z}; };
  for (const double sign : {1.0, -1.0}) {
    for (const int body : {0, 2}) {  // hind legs below the pelvis, front legs below the chest
      // Index of the leg's first joint, which the following four count from. It also makes the
      // names distinct: the first leg starts at 8 and gets Bone.18a to Bone.18e, the next starts
      // at 13 and gets Bone.23a onwards.
      const int top = static_cast<int>(joints.size());
      const std::string prefix = "Bone." + std::to_string(10 + top);
      joints.push_back({prefix + "a", body, side(sign, {0.12, -0.05, 0.0})});
      joints.push_back({prefix + "b", top, side(sign, {0.1, -0.1, 0.0})});
      joints.push_back({prefix + "c", top + 1, side(sign, {0.0, -0.25, body == 0 ? -0.03 : 0.03})});
      joints.push_back({prefix + "d", top + 2, side(sign, {0.0, -0.28, 0.0})});
      // Ends the leg near the floor. For a hind leg the heights add up to 0.7 - 0.05 - 0.1 - 0.25
      // - 0.28 - 0.02 = 0; a front leg ends at 0.02, as its body joint is that much higher.
      joints.push_back({prefix + "e", top + 3, side(sign, {0.0, -0.02, 0.08})});
    }
  }
  return joints;
}

// Appends 13 joints a side: four fingers of three segments below the hand, and one twist joint
// below the forearm. Joints already in the list keep their index, parent and place.
void addFingersAndTwists(std::vector<Joint>& joints) {
  for (const auto& [hand, foreArm, sign, prefix] :
       {std::tuple{LHand, LForeArm, 1.0, "L"}, std::tuple{RHand, RForeArm, -1.0, "R"}}) {
    for (int finger = 0; finger < 4; ++finger) {
      int parent = hand;
      for (int segment = 0; segment < 3; ++segment) {
        // The first segment spreads the fingers across the hand, at z 0.03, 0.01, -0.01 and -0.03;
        // later ones go straight on along the arm.
        const Vector3 offset = segment == 0 ? Vector3{sign * 0.07, 0.0, 0.03 - 0.02 * finger}
                                            : Vector3{sign * 0.03, 0.0, 0.0};
        joints.push_back(
            {std::string(prefix) + "_Finger" + std::to_string(finger) + "_" + std::to_string(segment), parent, offset});
        // The next segment hangs below the one just pushed, which makes each finger a chain and
        // not a fan.
        parent = static_cast<int>(joints.size()) - 1;
      }
    }
    // A side branch with no children. The hand remains a child of the forearm, unlike the chains
    // that addTwistsInTheChains makes.
    joints.push_back({std::string(prefix) + "_ForeArmTwist", foreArm, {sign * 0.12, 0.0, 0.0}});
  }
}

namespace {

// A joint's place in the model is the plain sum of the offsets up to its root. Turns do not enter,
// as offsets are not in the parents' axes.
Vector3 worldPosition(const std::vector<Joint>& joints, int joint) {
  Vector3 p;
  for (int j = joint; j >= 0; j = joints[static_cast<size_t>(j)].parent) p = p + joints[static_cast<size_t>(j)].offset;
  return p;
}

// Each joint's axes in the model's frame.
std::vector<Quaternion> worldTurns(const std::vector<Joint>& joints) {
  std::vector<Quaternion> axes(joints.size(), identity);
  // Walks up to the root for each joint and does not read axes, because a parent may come later in
  // the list and would not be filled in yet. The lambda gets itself as an argument, as it cannot
  // name itself.
  const auto of = [&](size_t j, const auto& self) -> Quaternion {
    const int parent = joints[j].parent;
    return parent < 0 ? joints[j].turn : self(static_cast<size_t>(parent), self) * joints[j].turn;
  };
  for (size_t j = 0; j < joints.size(); ++j) axes[j] = of(j, of);
  return axes;
}

// The axes that a joint's translation is expressed in; for a joint without a parent they are the
// model's own.
Quaternion parentTurn(const std::vector<Joint>& joints, const std::vector<Quaternion>& axes, size_t j) {
  return joints[j].parent < 0 ? identity : axes[static_cast<size_t>(joints[j].parent)];
}

// A box of half-width r around the segment from a to b, each face split segments by segments;
// positions and triangle indices are appended.
void addBox(const Vector3& a, const Vector3& b, double r, int segments, std::vector<float>& positions,
            std::vector<float>& uvs, std::vector<unsigned>& indices) {
  // The box follows the coordinate axes, so a slanting segment gets the box around its whole
  // extent. If a and b are the same point, the result is a cube with edge 2r. The number of
  // segments must be at least 1, as the steps are divided by it.
  const Vector3 lo{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r};
  const Vector3 hi{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r};
  // Each face: a corner and two edges, as a fixed axis and the two moving ones.
  for (int axis = 0; axis < 3; ++axis) {
    for (const bool high : {false, true}) {
      // Taking the other two axes in cyclic order makes u cross v point along the positive axis,
      // which the winding below depends on.
      const int u = (axis + 1) % 3;
      const int v = (axis + 2) % 3;
      // Indices count from the vertices already in positions, so boxes can share one array. Faces
      // do not share vertices, since each has its own texture coordinates from 0 to 1; with one
      // segment a box has 24 vertices and 12 triangles.
      const auto first = static_cast<unsigned>(positions.size() / 3);
      for (int i = 0; i <= segments; ++i) {
        for (int j = 0; j <= segments; ++j) {
          double p[3];
          const double l[3] = {lo.x, lo.y, lo.z};
          const double h[3] = {hi.x, hi.y, hi.z};
          p[axis] = high ? h[axis] : l[axis];
          p[u] = l[u] + (h[u] - l[u]) * i / segments;
          p[v] = l[v] + (h[v] - l[v]) * j / segments;
          positions.insert(positions.end(),
                           {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
          uvs.insert(uvs.end(), {static_cast<float>(i) / static_cast<float>(segments),
                                 static_cast<float>(j) / static_cast<float>(segments)});
        }
      }
      for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < segments; ++j) {
          // Vertices were written with j running fastest, so a step in j is 1 and a step in i is
          // segments + 1. With 2 segments, the cell i = 1, j = 0 starts at first + 3.
          const unsigned c = first + static_cast<unsigned>(i * (segments + 1) + j);
          const unsigned right = c + static_cast<unsigned>(segments + 1);
          // The two triangles are wound counter-clockwise seen from outside. The low face looks
          // the other way along the axis, so its order is reversed.
          if (high) {
            indices.insert(indices.end(), {c, right, c + 1, c + 1, right, right + 1});
          } else {
            indices.insert(indices.end(), {c, c + 1, right, c + 1, right + 1, right});
          }
        }
      }
    }
  }
}

// A square tube of half-width r along a to b to c, a ring every step, its vertices weighted to
// joint first up to blend before b and to joint second from blend after b, linearly between.
void addBlendedTube(const Vector3& a, const Vector3& b, const Vector3& c, double r, int first, int second,
                    std::vector<float>& positions, std::vector<float>& uvs, std::vector<uint16_t>& joints,
                    std::vector<float>& weights, std::vector<unsigned>& indices) {
  constexpr int rings = 25;
  constexpr double blend = 0.05;
  const Vector3 along = (c - a).normalized();
  // The tube must not run along z, or this cross product is zero and has no direction.
  const Vector3 u = along.cross({0.0, 0.0, 1.0}).normalized();
  const Vector3 v = along.cross(u);
  const double bend = (b - a).length();
  const double total = bend + (c - b).length();
  // One square, set across the line from a to c, serves for all rings; it does not turn at the
  // bend. Its corners lie r from the centre along u and along v.
  const std::array<Vector3, 4> square{u + v, u - v, u * -1.0 - v, v - u};
  for (int ring = 0; ring < rings; ++ring) {
    const double s = total * ring / (rings - 1);
    // s is the distance along the path, so rings are evenly spaced over both parts even when their
    // lengths differ.
    const Vector3 centre = s <= bend ? a + (b - a) * (s / bend) : b + (c - b) * ((s - bend) / (total - bend));
    // Weight of the second joint: 0 up to 0.05 before the bend, 0.5 at it and 1 from 0.05 after
    // it. The first joint gets the rest, so the two add up to 1.
    const double w = std::clamp((s - bend + blend) / (2.0 * blend), 0.0, 1.0);
    for (const Vector3& corner : square) {
      const Vector3 p = centre + corner * r;
      positions.insert(positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
      uvs.insert(uvs.end(), {0.0f, 0.0f});
      joints.insert(joints.end(), {static_cast<uint16_t>(first), static_cast<uint16_t>(second), 0, 0});
      weights.insert(weights.end(), {static_cast<float>(1.0 - w), static_cast<float>(w), 0.0f, 0.0f});
    }
  }
  // The rings are already appended here, so the tube's first vertex is found by counting back its
  // 100 vertices.
  const auto base = static_cast<unsigned>(positions.size() / 3 - rings * 4);
  for (unsigned ring = 0; ring + 1 < rings; ++ring) {
    for (unsigned side = 0; side < 4; ++side) {
      // Joins a side of this ring to the same side of the next, four vertices on. The modulo
      // closes the square from the last corner to the first. The ends stay open.
      const unsigned p = base + ring * 4 + side;
      const unsigned q = base + ring * 4 + (side + 1) % 4;
      indices.insert(indices.end(), {p, q, p + 4, q, q + 4, p + 4});
    }
  }
}

// Pads buffer 0 to a multiple of 4 and then appends the data, so that each block starts aligned
// for 4-byte values.
void appendBytes(tinygltf::Model& model, const void* data, size_t size) {
  if (model.buffers.empty()) model.buffers.emplace_back();
  std::vector<unsigned char>& buffer = model.buffers[0].data;
  while (buffer.size() % 4 != 0) buffer.push_back(0);
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), bytes, bytes + size);
}

// Stores the data in buffer 0 and returns the index of a view on it. Images and matrices pass 0 as
// the target, being neither vertex nor index data.
int addView(tinygltf::Model& model, const void* data, size_t size, int target) {
  if (model.buffers.empty()) model.buffers.emplace_back();
  // Appending nothing still does the padding, so the size read below is the real start. With 5
  // bytes in the buffer the offset becomes 8, not 5.
  appendBytes(model, "", 0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = model.buffers[0].data.size();
  view.byteLength = size;
  view.target = target;
  appendBytes(model, data, size);
  model.bufferViews.push_back(view);
  return static_cast<int>(model.bufferViews.size()) - 1;
}

// Indices are stored with 4 bytes each, so no model is limited to 65536 vertices.
int addIndexAccessor(tinygltf::Model& model, const std::vector<unsigned>& indices) {
  tinygltf::Accessor accessor;
  accessor.bufferView = addView(model, indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  accessor.count = indices.size();
  accessor.type = TINYGLTF_TYPE_SCALAR;
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size()) - 1;
}

// A painted colour of image kind at (x, y) of a size by size picture: kind 0 shaded skin
// above striped cloth, kind 1 leather with a round emblem and studs; both with a little grain.
std::array<unsigned char, 3> paintedColor(int kind, int x, int y, int size, uint32_t& grain) {
  const double u = static_cast<double>(x) / size;
  const double v = static_cast<double>(y) / size;
  // A soft variation between 0.6 and 1.0 that keeps even plain areas from being one flat colour.
  const double shade = 0.8 + 0.2 * std::sin(6.0 * u + 2.0 * v);
  std::array<double, 3> c{};
  if (kind == 0 && v < 0.5) {
    c = {235 - 60 * v, 190 - 70 * v, 160 - 60 * v};
  } else if (kind == 0) {
    // The v term slants the stripes: they shift sideways as v grows.
    const bool stripe = static_cast<int>(u * 12.0 + v * 4.0) % 2 == 0;
    c = stripe ? std::array<double, 3>{40, 110 + 80 * u, 150} : std::array<double, 3>{200, 200 - 60 * v, 90};
  } else {
    const double r = std::hypot(u - 0.5, v - 0.35);
    // fmod repeats the picture in 8 by 8 cells with a dot in the middle of each. The emblem is
    // tested first and covers the dots within it.
    const bool stud = std::hypot(std::fmod(u * 8.0, 1.0) - 0.5, std::fmod(v * 8.0, 1.0) - 0.5) < 0.15;
    c = r < 0.18 ? std::array<double, 3>{190, 30 + 200 * r, 40}
        : stud   ? std::array<double, 3>{230, 210, 120}
                 : std::array<double, 3>{120 - 40 * v, 75 - 20 * v, 40};
  }
  std::array<unsigned char, 3> out{};
  for (size_t k = 0; k < 3; ++k) {
    // The caller's grain moves on three times a pixel, so the noise depends on the order of the
    // pixels but is the same in each run. Unsigned arithmetic wraps by definition.
    grain = grain * 1664525u + 1013904223u;
    // The top byte becomes noise from -6 to 6. The clamp below then keeps the sum within a byte
    // before the cast.
    const double noise = static_cast<double>(grain >> 24) / 255.0 * 12.0 - 6.0;
    out[k] = static_cast<unsigned char>(std::clamp(c[k] * shade + noise, 0.0, 255.0));
  }
  return out;
}

// A PNG of size by size pixels with a see-through hole in the middle: one opaque colour, or
// painted (kind 0 or 1) when painted.
std::vector<unsigned char> checkerPng(int size, std::array<unsigned char, 3> color, bool painted, int kind) {
  std::vector<unsigned char> pixels;
  uint32_t grain = 12345u + static_cast<uint32_t>(kind);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The hole spans about half the picture each way: with size 32, x and y from 9 to 23 are
      // transparent. The colour is still written there.
      const bool hole = std::abs(2 * x - size) < size / 2 && std::abs(2 * y - size) < size / 2;
      const std::array<unsigned char, 3> c = painted ? paintedColor(kind, x, y, size, grain) : color;
      pixels.insert(pixels.end(), {c[0], c[1], c[2], static_cast<unsigned char>(hole ? 0 : 255)});
    }
  }
  std::vector<unsigned char> png;
  // The library hands the encoded bytes to a plain function pointer, so the lambda captures
  // nothing and reaches png through the context argument.
  stbi_write_png_to_func(
      [](void* context, void* data, int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + length);
      },
      &png, size, size, 4, pixels.data(), size * 4);
  return png;
}

// Appends two materials, which get indices 1 and 2 when the plain one is already there, as
// humanoidModel expects. In painted mode the colours are ignored, and kind picks a different
// picture for each.
void addTexturedMaterials(tinygltf::Model& model, bool painted) {
  int kind = 0;
  for (const std::array<unsigned char, 3> color :
       {std::array<unsigned char, 3>{200, 40, 40}, std::array<unsigned char, 3>{40, 40, 200}}) {
    const std::vector<unsigned char> png = painted ? checkerPng(96, color, true, kind++)
                                                   : checkerPng(32, color, false, 0);
    tinygltf::Image image;
    image.mimeType = "image/png";
    image.bufferView = addView(model, png.data(), png.size(), 0);
    model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model.images.size()) - 1;
    model.textures.push_back(texture);
    tinygltf::Material material;
    material.pbrMetallicRoughness.baseColorTexture.index = static_cast<int>(model.textures.size()) - 1;
    // Without this the default mode would ignore alpha and the hole would show as solid.
    material.alphaMode = "MASK";
    model.materials.push_back(material);
  }
}

}  // namespace

// Returns the index of the new accessor. The type must be VEC2, VEC3, VEC4 or MAT4, since anything
// else is counted as 16 components: 72 floats as VEC3 give 24 elements.
int addFloatAccessor(tinygltf::Model& model, const std::vector<float>& values, int type, int target) {
  tinygltf::Accessor accessor;
  accessor.bufferView = addView(model, values.data(), values.size() * 4, target);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  const int components = type == TINYGLTF_TYPE_VEC2   ? 2
                         : type == TINYGLTF_TYPE_VEC3 ? 3
                         : type == TINYGLTF_TYPE_VEC4 ? 4
                                                      : 16;
  accessor.count = values.size() / static_cast<size_t>(components);
  accessor.type = type;
  // glTF demands bounds for positions. They are computed for each VEC3 accessor and start from
  // extremes that the first value replaces.
  if (type == TINYGLTF_TYPE_VEC3) {
    accessor.minValues = {1e30, 1e30, 1e30};
    accessor.maxValues = {-1e30, -1e30, -1e30};
    for (size_t i = 0; i < values.size(); ++i) {
      accessor.minValues[i % 3] = std::min(accessor.minValues[i % 3], static_cast<double>(values[i]));
      accessor.maxValues[i % 3] = std::max(accessor.maxValues[i % 3], static_cast<double>(values[i]));
    }
  }
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size()) - 1;
}

// Builds one of three kinds of body. When skinned, the geometry lands in shared arrays and becomes
// a single mesh bound to the joints. With meshNodes, each joint's box hangs on an extra node below
// it. Otherwise the box sits on the joint's own node.
tinygltf::Model humanoidModel(const std::vector<Joint>& joints, const ModelOptions& options) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  tinygltf::Material plain;
  plain.pbrMetallicRoughness.baseColorFactor = {0.8, 0.6, 0.4, 1.0};
  model.materials.push_back(plain);
  if (options.textured) addTexturedMaterials(model, options.painted);
  model.scenes.emplace_back();
  model.defaultScene = 0;
  tinygltf::Node armature;
  armature.name = "Armature";
  model.nodes.push_back(armature);
  model.scenes[0].nodes.push_back(0);
  // Node 0 is the armature, so joint j is node j + 1. That holds as long as other nodes are added
  // after the joints, as the holders and the body are.
  const auto nodeOf = [](int joint) { return joint + 1; };
  const std::vector<Quaternion> axes = worldTurns(joints);
  for (size_t j = 0; j < joints.size(); ++j) {
    tinygltf::Node node;
    node.name = joints[j].name;
    // The node's translation is in its parent's axes.
    const Vector3 offset = parentTurn(joints, axes, j).conjugate().rotate(joints[j].offset);
    node.translation = {offset.x, offset.y, offset.z};
    if (joints[j].turn.w != 1.0)
      node.rotation = {joints[j].turn.x, joints[j].turn.y, joints[j].turn.z, joints[j].turn.w};
    model.nodes.push_back(node);
  }
  // Joints may name parents made after them.
  for (size_t j = 0; j < joints.size(); ++j) {
    const int parent = joints[j].parent < 0 ? 0 : nodeOf(joints[j].parent);
    model.nodes[static_cast<size_t>(parent)].children.push_back(nodeOf(static_cast<int>(j)));
  }
  std::vector<float> positions;
  std::vector<float> uvs;
  std::vector<float> weights;
  std::vector<uint16_t> jointIndices;
  std::vector<unsigned> indices;
  // Kept apart by joint so that they can be sorted by material at the end, when all vertices are
  // known.
  std::vector<std::vector<unsigned>> perJoint(joints.size());
  std::vector<int> childOf(joints.size(), -1);
  // Running backwards lets the lowest index win: the hips' box reaches to the spine and not to a
  // leg. A joint without children keeps -1 and gets a small cube.
  for (size_t j = joints.size(); j-- > 0;) {
    if (joints[j].parent >= 0) childOf[static_cast<size_t>(joints[j].parent)] = static_cast<int>(j);
  }
  for (size_t j = 0; j < joints.size(); ++j) {
    // Skinned boxes and boxes on mesh nodes are placed in the model's frame.
    const Vector3 at = options.skinned || options.meshNodes ? worldPosition(joints, static_cast<int>(j)) : Vector3{};
    const Vector3 toChild = childOf[j] >= 0 ? joints[static_cast<size_t>(childOf[j])].offset : Vector3{};
    // On a joint's own node the box is in that joint's axes, so the way to the child is turned
    // into them and starts from zero.
    const Vector3 end = at + (options.skinned || options.meshNodes ? toChild : axes[j].conjugate().rotate(toChild));
    std::vector<float> boxPositions;
    std::vector<float> boxUvs;
    std::vector<unsigned> boxIndices;
    // One tube stands in for two boxes. It is made at the upper arm and reaches to the hand, and
    // the forearm's own pass adds nothing. Its indices already count from the shared arrays, so
    // they skip the shift below.
    if (options.skinned && options.blendedLeftArm && (j == LUpperArm || j == LForeArm)) {
      if (j == LUpperArm) {
        addBlendedTube(at, end, worldPosition(joints, LHand), 0.03, LUpperArm, LForeArm, positions, uvs, jointIndices,
                       weights, perJoint[j]);
      }
      continue;
    }
    addBox(at, end, 0.03, options.boxSegments, boxPositions, boxUvs, boxIndices);
    // Each box numbers its vertices from 0, so in the shared arrays it is shifted past those
    // already there. Separate meshes need no shift.
    const auto first = static_cast<unsigned>(options.skinned ? positions.size() / 3 : 0);
    for (unsigned& index : boxIndices) index += first;
    if (options.skinned) {
      positions.insert(positions.end(), boxPositions.begin(), boxPositions.end());
      uvs.insert(uvs.end(), boxUvs.begin(), boxUvs.end());
      for (size_t v = 0; v < boxPositions.size() / 3; ++v) {
        // These numbers refer to the skin's joint list, not to nodes. The skin lists joints in the
        // same order, so j fits. The whole weight goes to one joint, which moves the box rigidly.
        jointIndices.insert(jointIndices.end(), {static_cast<uint16_t>(j), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      perJoint[j] = boxIndices;
    } else {
      tinygltf::Primitive primitive;
      primitive.attributes["POSITION"] =
          addFloatAccessor(model, boxPositions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
      primitive.attributes["TEXCOORD_0"] =
          addFloatAccessor(model, boxUvs, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
      primitive.indices = addIndexAccessor(model, boxIndices);
      primitive.material = 0;
      primitive.mode = TINYGLTF_MODE_TRIANGLES;
      tinygltf::Mesh mesh;
      mesh.primitives.push_back(primitive);
      model.meshes.push_back(mesh);
      const int meshIndex = static_cast<int>(model.meshes.size()) - 1;
      if (options.meshNodes) {
        tinygltf::Node holder;
        holder.name = "Cube." + std::to_string(j);
        holder.mesh = meshIndex;
        // At the model's origin, where a suite leaves the origin of a part parented to a bone.
        holder.translation = {-at.x, -at.y, -at.z};
        // Takes the holder's index before it is pushed, when the node count is exactly that index.
        model.nodes[static_cast<size_t>(nodeOf(static_cast<int>(j)))].children.push_back(
            static_cast<int>(model.nodes.size()));
        model.nodes.push_back(holder);
      } else {
        model.nodes[static_cast<size_t>(nodeOf(static_cast<int>(j)))].mesh = meshIndex;
      }
    }
  }
  if (!options.skinned) return model;
  const int position = addFloatAccessor(model, positions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  const int uv = addFloatAccessor(model, uvs, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
  const int weight = addFloatAccessor(model, weights, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
  tinygltf::Accessor jointAccessor;
  // Two bytes for each index and four indices for each vertex, in step with the weights.
  jointAccessor.bufferView = addView(model, jointIndices.data(), jointIndices.size() * 2, TINYGLTF_TARGET_ARRAY_BUFFER);
  jointAccessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  jointAccessor.count = jointIndices.size() / 4;
  jointAccessor.type = TINYGLTF_TYPE_VEC4;
  model.accessors.push_back(jointAccessor);
  const int jointsAccessor = static_cast<int>(model.accessors.size()) - 1;
  tinygltf::Mesh mesh;
  // Plain boxes first; with textures the limbs' boxes (from the left shoulder on) are textured.
  std::array<std::vector<unsigned>, 3> byMaterial;
  for (size_t j = 0; j < joints.size(); ++j) {
    // Materials alternate along the limbs: the left shoulder, 6, gets 1 and the upper arm, 7, gets
    // 2. Joints added after the roles, such as fingers and twists, stay plain.
    const size_t material = options.textured && j >= LShoulder && j < RoleCount ? 1 + (j % 2) : 0;
    byMaterial[material].insert(byMaterial[material].end(), perJoint[j].begin(), perJoint[j].end());
  }
  for (size_t material = 0; material < byMaterial.size(); ++material) {
    // Without textures two of the three lists are empty, and glTF allows no accessor without
    // elements.
    if (byMaterial[material].empty()) continue;
    tinygltf::Primitive primitive;
    // The primitives share the same vertex data and differ only in their indices and material.
    primitive.attributes = {{"POSITION", position},
                            {"TEXCOORD_0", uv},
                            {"JOINTS_0", jointsAccessor},
                            {"WEIGHTS_0", weight}};
    primitive.indices = addIndexAccessor(model, byMaterial[material]);
    primitive.material = static_cast<int>(material);
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    mesh.primitives.push_back(primitive);
  }
  model.meshes.push_back(mesh);
  std::vector<float> inverseBind;
  tinygltf::Skin skin;
  for (size_t j = 0; j < joints.size(); ++j) {
    // The inverse of the joint's transform: its axes transposed, then its position taken off.
    const Vector3 p = worldPosition(joints, static_cast<int>(j));
    // The joint's axes in the model's frame. They are unit length and at right angles, so the
    // inverse of the rotation is its transpose.
    const std::array<Vector3, 3> columns{axes[j].rotate({1.0, 0.0, 0.0}), axes[j].rotate({0.0, 1.0, 0.0}),
                                         axes[j].rotate({0.0, 0.0, 1.0})};
    for (size_t col = 0; col < 3; ++col) {
      for (size_t row = 0; row < 3; ++row) {
        // Matrices are stored column by column. Writing component col of each axis puts the axes
        // into the rows, which is the transpose.
        const Vector3& axis = columns[row];
        inverseBind.push_back(static_cast<float>(col == 0 ? axis.x : col == 1 ? axis.y : axis.z));
      }
      inverseBind.push_back(0.0f);
    }
    // The last column moves the joint's position to the origin, measured in the joint's axes. For
    // unturned hips at (0, 1, 0) it is (0, -1, 0, 1).
    for (const Vector3& axis : columns) inverseBind.push_back(static_cast<float>(-axis.dot(p)));
    inverseBind.push_back(1.0f);
    // Must follow the order of the matrices and of the vertices' joint numbers, since all three
    // are matched by position.
    skin.joints.push_back(nodeOf(static_cast<int>(j)));
  }
  skin.inverseBindMatrices = addFloatAccessor(model, inverseBind, TINYGLTF_TYPE_MAT4, 0);
  model.skins.push_back(skin);
  tinygltf::Node body;
  body.name = "Body";
  // The skinned body is the model's one mesh and one skin, so both have index 0.
  body.mesh = 0;
  body.skin = 0;
  model.nodes.push_back(body);
  model.nodes[0].children.push_back(static_cast<int>(model.nodes.size()) - 1);
  return model;
}

// A model with neither joints nor skin, just a box on one node. The half-width also extends the
// ends, so the box reaches from y -0.2 to 2.0.
tinygltf::Model singleBoxModel() {
  tinygltf::Model model;
  model.asset.version = "2.0";
  std::vector<float> positions;
  std::vector<float> uvs;
  std::vector<unsigned> indices;
  addBox({0.0, 0.0, 0.0}, {0.0, 1.8, 0.0}, 0.2, 1, positions, uvs, indices);
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] =
      addFloatAccessor(model, positions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  primitive.indices = addIndexAccessor(model, indices);
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(primitive);
  model.meshes.push_back(mesh);
  tinygltf::Node node;
  node.name = "Statue";
  node.mesh = 0;
  model.nodes.push_back(node);
  model.scenes.emplace_back();
  model.scenes[0].nodes = {0};
  model.defaultScene = 0;
  return model;
}

// Writes the binary form. The string serves only as a byte container and may hold zero bytes, so
// it is copied by its length.
std::vector<uint8_t> glbBytes(const tinygltf::Model& model) {
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&model, out, false, true);
  const std::string text = out.str();
  return {text.begin(), text.end()};
}

// Writes the text form, with the buffer's data embedded in the JSON.
std::string gltfJson(const tinygltf::Model& model) {
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&model, out, true, false);
  return out.str();
}

namespace {

std::string base64(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    // Missing bytes at the end count as zero, so the last group is still 24 bits.
    for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < left ? bytes[i + k] : 0u);
    // left bytes give left + 1 digits and the rest is padding: the single byte 77 makes the digits
    // 19 and 16, giving TQ==. Empty input gives an empty string.
    for (size_t k = 0; k < 4; ++k) out += k <= left ? digits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

}  // namespace

// Moves the data behind the accessors into EXT_meshopt_compression form by editing the model's
// JSON. Images have no accessor, so their views stay uncompressed in buffer 0. The model needs a
// buffer, as its data is read from buffer 0.
std::vector<uint8_t> meshoptCompressed(const tinygltf::Model& model, bool binary) {
  nlohmann::json document = nlohmann::json::parse(gltfJson(model));
  const std::vector<unsigned char>& data = model.buffers[0].data;
  // In a .glb the compressed data follows the model's own in the binary chunk, buffer 0.
  std::vector<unsigned char> compressed = binary ? data : std::vector<unsigned char>{};
  // With one buffer in the model, the binary form has the compressed data in 0 and the fallback in
  // 1; the text form keeps 0 and adds 1 and 2. The pushes below must match this order.
  const int compressedBuffer = binary ? 0 : static_cast<int>(model.buffers.size());
  const int fallbackBuffer = static_cast<int>(model.buffers.size()) + (binary ? 0 : 1);
  for (const tinygltf::Accessor& accessor : model.accessors) {
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    nlohmann::json& written = document["bufferViews"][static_cast<size_t>(accessor.bufferView)];
    // A view shared by several accessors is compressed once, on the first of them.
    if (written.contains("extensions")) continue;
    const bool indices = view.target == TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
    // Views without a stride of their own are tightly packed, so the size of an element is used:
    // 12 bytes for three floats, 8 for four joint numbers.
    const size_t stride =
        view.byteStride != 0
            ? view.byteStride
            : static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType)) *
                                  tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type)));
    const size_t count = view.byteLength / stride;
    // The bound is the worst case. The encoder returns the size it really used, and the vector is
    // then cut to that.
    std::vector<unsigned char> encoded(indices ? meshopt_encodeIndexBufferBound(count, count)
                                               : meshopt_encodeVertexBufferBound(count, stride));
    if (indices) {
      // Copied out because the encoder takes whole integers and the buffer is made of bytes.
      std::vector<unsigned> values(count);
      std::memcpy(values.data(), data.data() + view.byteOffset, count * 4);
      encoded.resize(meshopt_encodeIndexBuffer(encoded.data(), encoded.size(), values.data(), count));
    } else {
      encoded.resize(
          meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), data.data() + view.byteOffset, count, stride));
    }
    while (compressed.size() % 4 != 0) compressed.push_back(0);
    // The view keeps its offset and length, which now refer to the fallback buffer, while the
    // extension tells where the compressed bytes are.
    written["buffer"] = fallbackBuffer;
    written["extensions"]["EXT_meshopt_compression"] = {{"buffer", compressedBuffer},
                                                        {"byteOffset", compressed.size()},
                                                        {"byteLength", encoded.size()},
                                                        {"byteStride", stride},
                                                        {"count", count},
                                                        {"mode", indices ? "TRIANGLES" : "ATTRIBUTES"}};
    compressed.insert(compressed.end(), encoded.begin(), encoded.end());
  }
  while (compressed.size() % 4 != 0) compressed.push_back(0);
  nlohmann::json encodedBuffer;
  encodedBuffer["byteLength"] = compressed.size();
  if (binary) {
    // Has no uri, which in a .glb marks the buffer as the one held in the binary chunk.
    document["buffers"][0] = encodedBuffer;
  } else {
    encodedBuffer["uri"] = "data:application/octet-stream;base64," + base64(compressed);
    document["buffers"].push_back(encodedBuffer);
  }
  nlohmann::json fallback;
  // Has a length but no data. The length must cover the offsets that the redirected views still
  // use.
  fallback["byteLength"] = data.size();
  fallback["extensions"]["EXT_meshopt_compression"]["fallback"] = true;
  document["buffers"].push_back(fallback);
  // On a model without extensions these arrays do not exist yet, and push_back turns the missing
  // value into one.
  document["extensionsUsed"].push_back("EXT_meshopt_compression");
  document["extensionsRequired"].push_back("EXT_meshopt_compression");
  std::string text = document.dump();
  if (!binary) return {text.begin(), text.end()};
  while (text.size() % 4 != 0) text += ' ';
  std::vector<uint8_t> glb{'g', 'l', 'T', 'F'};
  const auto word = [&](size_t value) {
    // Writes four bytes, lowest first, as the format wants, whatever the machine's own order.
    for (int shift = 0; shift < 32; shift += 8) glb.push_back(static_cast<uint8_t>(value >> shift));
  };
  word(2);
  // The total includes the 12-byte header and 8 bytes ahead of each chunk: 100 bytes of text and
  // 200 of data give 328. Both chunks are already padded to a multiple of 4, the text with spaces
  // and the data with zeros.
  word(12 + 8 + text.size() + 8 + compressed.size());
  word(text.size());
  glb.insert(glb.end(), {'J', 'S', 'O', 'N'});
  glb.insert(glb.end(), text.begin(), text.end());
  word(compressed.size());
  glb.insert(glb.end(), {'B', 'I', 'N', '\0'});
  glb.insert(glb.end(), compressed.begin(), compressed.end());
  return glb;
}

}  // namespace gltftest
