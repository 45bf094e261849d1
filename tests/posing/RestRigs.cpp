/*
 * Turns a rig's few angles into a full set of bone orientations and poses them. restWorld aims
 * each bone in the model's frame, localFrom expresses those turns against the parents, and posed
 * bends chosen joints of such a local set; worldFrom takes a local set back to the model's frame.
 */
#include "posing/RestRigs.h"

#include <cmath>

#include "posing/Directions.h"
#include "posing/PosingFixture.h"

const Rig restRigs[3] = {
    {"TPose", 0.0, 10.0, 0.0, 0.0, 0.0},
    {"APose", 45.0, 60.0, 8.0, 0.0, 0.0},
    {"LeaningAndTwisted", 20.0, 35.0, 4.0, 12.0, 30.0},
};

namespace {

// Takes the components of a direction, not angles, and scales them to unit length, with +z as the
// fallback.
Vector3 fromDegrees(double x, double y, double z) { return unitOr({x, y, z}, {0.0, 0.0, 1.0}); }

Vector3 restDirection(const Rig& rig, size_t bone) {
  const double side = boneRoles[bone].side == BodySide::Right ? -1.0 : 1.0;
  const double arm = rig.armDrop * M_PI / 180.0;
  const double socket = rig.socketDrop * M_PI / 180.0;
  const double leg = rig.legSpread * M_PI / 180.0;
  const double lean = rig.spineLean * M_PI / 180.0;
  switch (boneRoles[bone].role) {
    case BoneRole::Root:
    case BoneRole::Hip: return {0.0, -1.0, 0.0};
    case BoneRole::Torso:
    case BoneRole::Head: return {0.0, -std::cos(lean), -std::sin(lean)};
    case BoneRole::Hair: return fromDegrees(0.0, 1.0, 0.4);
    case BoneRole::Clavicle: return fromDegrees(side, -0.2, 0.0);
    case BoneRole::Shoulder:
    case BoneRole::UpperArm:
    case BoneRole::LowerArm:
    // y points down, so a positive sine lowers the arm: 45 degrees on the left gives about (0.71,
    // 0.71, 0).
    case BoneRole::Hand: return {side * std::cos(arm), std::sin(arm), 0.0};
    case BoneRole::HipSocket: return {side * std::cos(socket), std::sin(socket), 0.0};
    case BoneRole::UpperLeg:
    case BoneRole::LowerLeg:
    case BoneRole::Ankle: return {side * std::sin(leg), std::cos(leg), 0.0};
    case BoneRole::Toe: return {0.0, 0.0, -1.0};
    case BoneRole::Flap: return fromDegrees(0.0, 1.0, -0.2);
  }
  return {0.0, 0.0, 1.0};
}

}  // namespace

HumanTurns restWorld(const Rig& rig) {
  HumanTurns world;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const Vector3 along = restDirection(rig, b);
    // The right factor acts first: +z is brought onto the bone's direction, then the twist spins
    // about that direction and leaves it in place.
    world[b] = turnDegrees(along, rig.twist) * turnBetween({0.0, 0.0, 1.0}, along);
  }
  return world;
}

HumanTurns localFrom(const HumanTurns& world) {
  HumanTurns local;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const int parent = boneRoles[b].parent;
    local[b] = parent < 0 ? world[b] : unit(world[static_cast<size_t>(parent)].conjugate() * world[b]);
  }
  return local;
}

HumanTurns worldFrom(const HumanTurns& local) {
  HumanTurns world;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const int parent = boneRoles[b].parent;
    // Reads the parent's result from this same pass, so a parent must come before its children in
    // boneRoles.
    world[b] = parent < 0 ? unit(local[b]) : unit(world[static_cast<size_t>(parent)] * local[b]);
  }
  return world;
}


HumanTurns posed(const HumanTurns& rest) {
  HumanTurns pose = rest;
  const auto turn = [&](BoneRole role, BodySide side, const Vector3& axis, double degrees) {
    const auto b = static_cast<size_t>(boneWithRole(role, side));
    // Multiplying on the right turns the bone about its own axes; its descendants follow because
    // their turns are relative to it.
    pose[b] = unit(pose[b] * turnDegrees(axis, degrees));
  };
  turn(BoneRole::Hip, BodySide::Middle, {0.0, 0.0, 1.0}, 25.0);
  turn(BoneRole::Torso, BodySide::Middle, {1.0, 0.0, 0.0}, 20.0);
  turn(BoneRole::UpperArm, BodySide::Left, {1.0, 1.0, 0.0}, 70.0);
  turn(BoneRole::LowerArm, BodySide::Left, {1.0, 0.0, 0.0}, 80.0);
  turn(BoneRole::Hand, BodySide::Left, {0.0, 0.0, 1.0}, 40.0);
  turn(BoneRole::UpperLeg, BodySide::Right, {1.0, 0.0, 0.0}, -50.0);
  turn(BoneRole::LowerLeg, BodySide::Right, {1.0, 0.0, 0.0}, 60.0);
  return pose;
}
