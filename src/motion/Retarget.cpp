#include "motion/Retarget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/HumanSkeleton.h"
#include "model/Model.h"

namespace {

constexpr int hipBone = boneWithRole(BoneRole::Hip);
constexpr Quaternion modelFromGltf{1.0, 0.0, 0.0, 0.0};  // y up, facing +z to y down, facing -z
constexpr Vector3 boneAxis{0.0, 0.0, 1.0};

Quaternion unit(Quaternion q) {
  q.normalize();
  return q;
}

// The smallest turn that takes the unit direction from onto the unit direction to.
Quaternion swingBetween(const Vector3& from, const Vector3& to) {
  const double along = from.dot(to);
  if (along < -1.0 + 1e-12) {
    const Vector3 side = std::fabs(from.x) < 0.9 ? Vector3(1.0, 0.0, 0.0) : Vector3(0.0, 1.0, 0.0);
    return Quaternion(from.cross(side).normalized(), 0.0);
  }
  return unit(Quaternion(from.cross(to), 1.0 + along));
}

// The part of the turn q about the vertical (y) axis.
Quaternion headingOf(const Quaternion& q) {
  const Quaternion twist(0.0, q.y, 0.0, q.w);
  return twist.normSquared() < 1e-18 ? identity : unit(twist);
}

// Bones whose direction follows their capture segment; the others turn as their joints do.
bool followsSegment(BoneRole role) {
  switch (role) {
    case BoneRole::Torso:
    case BoneRole::Head:
    case BoneRole::Clavicle:
    case BoneRole::Shoulder:
    case BoneRole::UpperArm:
    case BoneRole::LowerArm:
    case BoneRole::HipSocket:
    case BoneRole::UpperLeg:
    case BoneRole::LowerLeg: return true;
    default: return false;
  }
}

// What the retargeting needs of the capture and the character, worked out once.
struct Plan {
  std::vector<int> segmentEnd;                // per bone: the capture joint its segment runs to, -1 for none
  std::vector<std::vector<int>> endChildren;  // per bone without a segment end: the joint's children
  std::vector<int> mappedAncestor;            // per bone: nearest mapped bone above it, -1 for none
  Quaternion captureToModel;                  // capture axes to the model's
  std::vector<Quaternion> restWorld;          // per bone, the character's rest axes in the model
  int hips = 0;                               // capture joint of the hip bone
  double scale = 1.0;                         // character pelvis height over the capture's
  double characterPelvis = 0.0;               // the character's pelvis height in model units
};

// The character's pelvis height: from its lowest joint or bone end up to the hip bone's end.
double pelvisHeight(const Model& model, const std::vector<Quaternion>& world) {
  std::vector<Vector3> joint(world.size());
  double lowest = 0.0;
  for (size_t b = 0; b < world.size(); ++b) {
    const Bone& bone = model.bones[b];
    if (bone.parent != nullptr) {
      const auto p = static_cast<size_t>(bone.parent - model.bones.data());
      joint[b] = joint[p] + world[p].rotate(bone.jointOffset ? *bone.jointOffset * bone.parent->scale
                                                             : boneAxis * (bone.parent->length * bone.parent->scale));
    }
    lowest = std::max({lowest, joint[b].y, (joint[b] + world[b].rotate(boneAxis * (bone.length * bone.scale))).y});
  }
  const Bone& hip = model.bone(hipBone);
  return lowest - (joint[hipBone] + world[hipBone].rotate(boneAxis * (hip.length * hip.scale))).y;
}

// Whether every joint but the end sites carries its three position channels: a capture that
// may give its skeleton's shape in its frames' positions rather than in its offsets.
bool positionsOnEveryJoint(const BvhCapture& capture) {
  std::vector<int> positions(capture.joints.size(), 0);
  for (const BvhChannel& channel : capture.channels) {
    const BvhChannelKind kind = channel.kind;
    if (kind == BvhChannelKind::Xposition || kind == BvhChannelKind::Yposition || kind == BvhChannelKind::Zposition) {
      ++positions[static_cast<size_t>(channel.joint)];
    }
  }
  for (size_t j = 0; j < capture.joints.size(); ++j) {
    if (!capture.joints[j].endSite && positions[j] < 3) return false;
  }
  return true;
}

// The capture's hierarchy in the pose of the given local turns and translations as an import
// scene, y up (see captureRestScene); world gets each joint's axes in the capture's own axes.
ImportScene poseScene(const BvhCapture& capture, std::span<const Quaternion> turns,
                      std::span<const Vector3> translations, std::vector<Quaternion>& world) {
  const size_t n = capture.joints.size();
  world.resize(n);
  std::vector<Vector3> at(n);
  bvhWorldPose(capture, turns, translations, world, at);
  Vector3 low = at[0];
  Vector3 high = at[0];
  for (const Vector3& p : at) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  // z up to y up: a quarter turn back about x.
  const Quaternion up = high.z - low.z > high.y - low.y ? Quaternion::axisAngle({1.0, 0.0, 0.0}, -std::numbers::pi / 2)
                                                        : identity;
  ImportScene scene;
  scene.joints.resize(n);
  for (size_t j = 0; j < n; ++j) {
    ImportJoint& joint = scene.joints[j];
    joint.name = capture.joints[j].name;
    joint.parent = capture.joints[j].parent;
    joint.children = capture.joints[j].children;
    joint.position = up.rotate(at[j]);
    joint.rotation = up;
  }
  return scene;
}

// The capture's hierarchy in the pose of its first frame; restTurns gets each joint's axes there.
ImportScene firstFrameScene(const BvhCapture& capture, std::vector<Quaternion>& restTurns) {
  std::vector<Quaternion> turns(capture.joints.size());
  std::vector<Vector3> translations(capture.joints.size());
  bvhFramePose(capture, 0, turns, translations);
  return poseScene(capture, turns, translations, restTurns);
}

// Maps the capture's joints in its rest pose, every channel zero; when that fails and every
// joint carries positions, in the pose of its first frame, whose joints' axes then go to
// restTurns (left empty otherwise). The scene mapped goes to scene.
bool mapCapture(const BvhCapture& capture, const std::vector<MapLine>& map, ImportScene& scene, JointMapping& mapping,
                std::vector<Quaternion>& restTurns, std::string& error) {
  scene = captureRestScene(capture);
  if (mapJoints(scene, map, mapping, error)) return true;
  if (!positionsOnEveryJoint(capture)) {
    error = "the capture's hierarchy: " + error;
    return false;
  }
  std::string firstFrameError;
  scene = firstFrameScene(capture, restTurns);
  if (mapJoints(scene, map, mapping, firstFrameError)) {
    error.clear();
    return true;
  }
  error = "the capture's hierarchy: " + error +
          "; in the pose of its first frame (its joints all carry positions): " + firstFrameError;
  return false;
}

}  // namespace

ImportScene captureRestScene(const BvhCapture& capture) {
  const size_t n = capture.joints.size();
  const std::vector<Quaternion> turns(n, identity);
  std::vector<Vector3> offsets(n);
  for (size_t j = 0; j < n; ++j) offsets[j] = capture.joints[j].offset;
  std::vector<Quaternion> world;
  return poseScene(capture, turns, offsets, world);
}

bool retargetCapture(const BvhCapture& capture, const Model& model, std::span<const Quaternion> rest,
                     const std::vector<MapLine>& map, PoseKeys& keys, std::string& error) {
  if (!hasHumanSkeleton(model) || rest.size() != model.bones.size()) {
    error = "a motion capture can only be put on a character whose first 32 bones are the human ones";
    return false;
  }
  ImportScene scene;
  JointMapping mapping;
  std::vector<Quaternion> restTurns;
  if (!mapCapture(capture, map, scene, mapping, restTurns, error)) return false;
  const auto jointOf = [&](int bone) { return mapping.joint[static_cast<size_t>(bone)]; };
  const auto restAt = [&](int joint) { return scene.joints[static_cast<size_t>(joint)].position; };

  Plan plan;
  plan.hips = jointOf(hipBone);
  // Turned so the capture's left lies at +x, as the importer turns a model, then into the model's axes.
  double yaw = 0.0;
  for (const BoneRole role : {BoneRole::UpperLeg, BoneRole::UpperArm}) {
    const int l = jointOf(boneWithRole(role, BodySide::Left));
    const int r = jointOf(boneWithRole(role, BodySide::Right));
    const Vector3 across = restAt(l) - restAt(r);
    if (std::hypot(across.x, across.z) > 1e-9) {
      yaw = std::atan2(across.z, across.x);
      break;
    }
  }
  plan.captureToModel = modelFromGltf * Quaternion::axisAngle({0.0, 1.0, 0.0}, yaw) * scene.joints[0].rotation;

  plan.restWorld.resize(humanBoneCount);
  plan.segmentEnd.assign(humanBoneCount, -1);
  plan.endChildren.resize(humanBoneCount);
  plan.mappedAncestor.assign(humanBoneCount, -1);
  for (int b = 0; b < humanBoneCount; ++b) {
    const auto i = static_cast<size_t>(b);
    const int parent = boneRoles[i].parent;
    plan.restWorld[i] = parent < 0 ? unit(rest[i]) : unit(plan.restWorld[static_cast<size_t>(parent)] * rest[i]);
    for (int a = parent; a > 0; a = boneRoles[static_cast<size_t>(a)].parent) {
      if (jointOf(a) >= 0) {
        plan.mappedAncestor[i] = a;
        break;
      }
    }
    if (jointOf(b) < 0 || !followsSegment(boneRoles[i].role)) continue;
    int next = chainChild(b);
    while (next >= 0 && jointOf(next) < 0) next = chainChild(next);
    if (next >= 0) {
      plan.segmentEnd[i] = jointOf(next);
    } else {
      plan.endChildren[i] = capture.joints[static_cast<size_t>(jointOf(b))].children;
    }
  }

  // Pelvis heights, in the model's axes (y down).
  double captureLowest = -1e300;
  for (const ImportJoint& joint : scene.joints)
    captureLowest = std::max(captureLowest, modelFromGltf.rotate(joint.position).y);
  // The scene's positions are y up; in the model's axes y runs down.
  const double capturePelvis = captureLowest - modelFromGltf.rotate(restAt(plan.hips)).y;
  plan.characterPelvis = pelvisHeight(model, plan.restWorld);
  if (!(capturePelvis > 1e-9) || !(plan.characterPelvis > 1e-9)) {
    error = "the capture's hips do not lie above its feet in its rest pose";
    return false;
  }
  plan.scale = plan.characterPelvis / capturePelvis;

  const size_t n = capture.joints.size();
  std::vector<Quaternion> turns(n);
  std::vector<Vector3> translations(n);
  std::vector<Quaternion> world(n);
  std::vector<Vector3> at(n);
  // Bones beyond the 32 (fingers, twist bones) keep their rest turns.
  std::vector<Quaternion> pose(rest.begin(), rest.end());
  std::vector<Quaternion> boneWorld(humanBoneCount);
  const Quaternion toModel = plan.captureToModel;
  const Quaternion fromModel = toModel.conjugate();
  // A capture joint's turn from its rest pose (all channels zero: no turn at all; else its
  // first frame's), in model axes. Products of unit turns stay unit to rounding, so only the
  // bones' turns are renormalised.
  const auto turnOf = [&](int joint) {
    const auto j = static_cast<size_t>(joint);
    return restTurns.empty() ? toModel * world[j] * fromModel
                             : toModel * world[j] * restTurns[j].conjugate() * fromModel;
  };
  const auto atModel = [&](int joint) { return toModel.rotate(at[static_cast<size_t>(joint)]); };

  PoseKeys built;
  built.times.reserve(capture.frameCount);
  built.positions.reserve(capture.frameCount);
  built.orientations.reserve(capture.frameCount * model.bones.size());
  Vector3 startHips;
  double floor = 0.0;
  for (size_t frame = 0; frame < capture.frameCount; ++frame) {
    bvhFramePose(capture, frame, turns, translations);
    bvhWorldPose(capture, turns, translations, world, at);
    if (frame == 0) {
      startHips = atModel(plan.hips);
      floor = -1e300;
      for (size_t j = 0; j < n; ++j) floor = std::max(floor, atModel(static_cast<int>(j)).y);
    }
    for (int b = 0; b < humanBoneCount; ++b) {
      const auto i = static_cast<size_t>(b);
      const int joint = jointOf(b);
      const int parent = boneRoles[i].parent;
      if (b == 0) {
        boneWorld[i] = headingOf(turnOf(plan.hips)) * plan.restWorld[i];
      } else if (joint < 0 || b == hipBone) {
        boneWorld[i] = boneWorld[static_cast<size_t>(parent)] * rest[i];
      } else if (plan.segmentEnd[i] >= 0 || !plan.endChildren[i].empty()) {
        Vector3 end;
        if (plan.segmentEnd[i] >= 0) {
          end = atModel(plan.segmentEnd[i]);
        } else {
          for (const int child : plan.endChildren[i]) end = end + atModel(child);
          end = end * (1.0 / static_cast<double>(plan.endChildren[i].size()));
        }
        const Vector3 segment = end - atModel(joint);
        const Quaternion turned = turnOf(joint) * plan.restWorld[i];
        boneWorld[i] = segment.length() > 1e-12 ? swingBetween(turned.rotate(boneAxis), segment.normalized()) * turned
                                                : turned;
      } else {
        // Turns against the nearest mapped bone above as the capture's joint turns against that bone's joint.
        const int above = plan.mappedAncestor[i];
        const auto a = static_cast<size_t>(above < 0 ? 0 : above);
        const Quaternion aboveTurn = above < 0 ? identity : turnOf(jointOf(above));
        const Quaternion carried = boneWorld[a] * plan.restWorld[a].conjugate();
        boneWorld[i] = carried * aboveTurn.conjugate() * turnOf(joint) * plan.restWorld[i];
      }
      pose[i] = unit(parent < 0 ? boneWorld[i] : boneWorld[static_cast<size_t>(parent)].conjugate() * boneWorld[i]);
    }
    const Vector3 hips = atModel(plan.hips);
    const Vector3 travel = (hips - startHips) * plan.scale;
    const double height = (floor - hips.y) * plan.scale;
    const Vector3 position(model.position.x + travel.x, model.position.y + plan.characterPelvis - height,
                           model.position.z + travel.z);
    setKey(built, static_cast<double>(frame) * capture.frameTime, pose, position);
  }
  keys = std::move(built);
  return true;
}
