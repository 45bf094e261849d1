/*
 * Turns a model and its pose keys into BVH text and writes that text to a file. writeBvhFile first
 * checks the motion against the limits the BVH reader sets, then has bvhText build the whole text
 * in memory, checks its size and hands it to the file writer in one piece. bvhText walks the bone
 * tree from bone 0 once for the hierarchy and once more for each frame. Both walks go depth first
 * over the same children, which is what lines up a frame's values with the declared channels.
 */
#include "motion/BvhWrite.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/Model.h"
#include "motion/BvhRead.h"
#include "os/AtomicFile.h"

namespace {

constexpr double radiansToDegrees = 1.0 / degreesToRadians;

// A format may use fewer than three of the values, since snprintf ignores surplus arguments; the
// frame time line relies on this and passes zeros.
void appendf(std::string& text, const char* format, double a, double b, double c) {
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c);
  text.append(buffer, static_cast<size_t>(n));
}

void writeJoint(std::string& text, const Model& model, const Bone& bone, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  const bool root = bone.parent == nullptr;
  text += indent + (root ? "ROOT " : "JOINT ") + bone.name + "\n" + indent + "{\n";
  if (!root && bone.jointOffset) {
    const Vector3 at = *bone.jointOffset * bone.parent->scale;
    appendf(text, (indent + "  OFFSET %.6f %.6f %.6f\n").c_str(), at.x, at.y, at.z);
  } else {
    // Without a joint offset the bone starts at its parent's tip, along z: a parent of length 2 at
    // scale 1.5 gives "OFFSET 0.000000 0.000000 3.000000".
    const double offset = root ? 0.0 : bone.parent->length * bone.parent->scale;
    appendf(text, (indent + "  OFFSET %.6f %.6f %.6f\n").c_str(), 0.0, 0.0, offset);
  }
  // The rotation order here is tied to two other places: writeFrame writes z, x, y in this order,
  // and zxyAnglesOf splits a turn for exactly this product. Changing one alone would make files
  // read back as other poses.
  text += indent + (root ? "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                         : "  CHANNELS 3 Zrotation Xrotation Yrotation\n");
  for (const Bone* child : bone.children) writeJoint(text, model, *child, depth + 1);
  // A bone's length shows in the file only through what hangs from its tip, so a childless bone
  // needs an End Site to record it. End sites declare no channels, hence writeFrame has nothing to
  // write for them.
  if (bone.children.empty()) {
    text += indent + "  End Site\n" + indent + "  {\n";
    appendf(text, (indent + "    OFFSET %.6f %.6f %.6f\n").c_str(), 0.0, 0.0, bone.length * bone.scale);
    text += indent + "  }\n";
  }
  text += indent + "}\n";
}

// The frame's values in the order writeJoint declares the channels: the bones depth first.
void writeFrame(std::string& text, const Model& model, const Bone& bone, const std::vector<Quaternion>& pose,
                const Vector3& position) {
  // The index comes from the bone's address, so bone must be an element of model.bones itself,
  // never a copy.
  const auto index = static_cast<size_t>(&bone - model.bones.data());
  Quaternion turn = pose[index];
  if (bone.parent == nullptr) {
    // Only the root is turned into the file's axes, its position as well as its orientation; the
    // other bones' turns are written unchanged. The half turn about x makes a position (1, 2, 3)
    // into (1, -2, -3).
    const Vector3 p = bvhFromModel.rotate(position);
    appendf(text, "%.6f %.6f %.6f ", p.x, p.y, p.z);
    turn = bvhFromModel * turn;
  }
  const Vector3 angles = zxyAnglesOf(turn);
  appendf(text, "%.6f %.6f %.6f ", angles.z, angles.x, angles.y);
  for (const Bone* child : bone.children) writeFrame(text, model, *child, pose, position);
}

// The frames of the keys' BVH: one every 1/30 s from 0 to the last key's time.
double frameCountOf(const PoseKeys& keys) {
  // Rounds to the nearest frame: a last key at 0.51 s gives floor(15.3 + 0.5) + 1 = 16 frames, the
  // last at 0.5 s. The count stays a double so that a huge key time can be compared with the limit
  // before it is cast to an integer.
  const double last = keys.times.empty() ? 0.0 : std::max(0.0, keys.times.back());
  return std::floor(last * bvhFramesPerSecond + 0.5) + 1.0;
}

// Whether the model's placement at every frame is a number the reader accepts: linear between
// keys, it lies within the keys' own positions (the model's own when there are none).
bool positionsReadBack(const Model& model, const PoseKeys& keys) {
  const auto within = [](const Vector3& p) {
    // A NaN coordinate fails these comparisons as well, so it is refused along with the values
    // that are too large.
    return std::fabs(p.x) <= bvhNumberLimit && std::fabs(p.y) <= bvhNumberLimit && std::fabs(p.z) <= bvhNumberLimit;
  };
  if (keys.times.empty()) return within(model.position);
  return std::all_of(keys.positions.begin(), keys.positions.end(), within);
}

// The fallback to identity keeps non-finite numbers out of the angles and so out of the text.
Quaternion unitOf(Quaternion q) {
  q.normalize();
  return q.isFinite() ? q : identity;
}

}  // namespace

Vector3 zxyAnglesOf(const Quaternion& q) {
  assert(isUnitNormSquared(q.normSquared()));
  // With M = Rz(a) Rx(b) Ry(c): M21 = sin b, (M01, M11) = cos b (-sin a, cos a) and
  // (M20, M22) = cos b (-sin c, cos c).
  const Matrix4 m = q.toMatrix();
  // The matrix is stored column by column, so m[4] is row 0 of column 1.
  const double m00 = m.m[0], m10 = m.m[1], m20 = m.m[2], m01 = m.m[4], m11 = m.m[5], m21 = m.m[6], m22 = m.m[10];
  // cosB is never negative, which holds b within -90 .. 90. For a quarter turn about z, M01 = -1
  // and M11 = 0, so cosB = 1 and the angles come out as x 0, y 0, z 90.
  const double cosB = std::hypot(m01, m11);
  const double b = std::atan2(m21, cosB);
  // Here M01, M11, M20 and M22 are all close to zero, and atan2 would turn their rounding errors
  // into arbitrary angles.
  if (cosB < 1e-9) {
    // Rx(±90) makes the z and y turns one: all of it goes to z.
    return Vector3(b, 0.0, std::atan2(m10, m00)) * radiansToDegrees;
  }
  return Vector3(b, std::atan2(-m20, m22), std::atan2(-m01, m11)) * radiansToDegrees;
}

// Needs at least one bone, with the root at index 0. When there are keys, their boneCount must
// equal the number of bones, as evaluatePose requires.
std::string bvhText(const Model& model, const PoseKeys& keys) {
  std::string text = "HIERARCHY\n";
  writeJoint(text, model, model.bones[0], 0);
  const auto frames = static_cast<long>(frameCountOf(keys));
  text += "MOTION\nFrames: " + std::to_string(frames) + "\n";
  // Every digit of the double, so frame times read back exactly.
  appendf(text, "Frame Time: %.17g\n", 1.0 / bvhFramesPerSecond, 0.0, 0.0);
  std::vector<Quaternion> pose(model.bones.size());
  Vector3 position = model.position;
  for (long frame = 0; frame < frames; ++frame) {
    if (keys.times.empty()) {
      for (size_t b = 0; b < pose.size(); ++b) pose[b] = model.bones[b].orientation;
    } else {
      evaluatePose(keys, static_cast<double>(frame) / bvhFramesPerSecond, pose, position);
    }
    // zxyAnglesOf asserts a unit quaternion, and the model's own orientations arrive here without
    // having passed through evaluatePose.
    for (Quaternion& q : pose) q = unitOf(q);
    writeFrame(text, model, model.bones[0], pose, position);
    // Every group of values ends in a space; the one after the frame's last value becomes the line
    // break.
    text.back() = '\n';
  }
  return text;
}

bool writeBvhFile(const std::string& path, const Model& model, const PoseKeys& keys, std::string& reason) {
  const double frames = frameCountOf(keys);
  const size_t limit = motionFrameLimit(model.bones.size());
  // An infinite last key time gives an infinite count, which fails this test too, so bvhText only
  // ever gets a count from here that fits its cast.
  if (!(frames <= static_cast<double>(limit))) {
    char count[64];
    std::snprintf(count, sizeof count, "%.15g", frames);
    reason = std::string("the motion's ") + count +
             " frames (one every 1/30 s up to its last key) are more than a motion of " +
             std::to_string(model.bones.size()) + " bones may hold: at most " + std::to_string(limit);
    return false;
  }
  // The reader counts end sites as joints, and each childless bone adds one: 4000 bones with 100
  // leaves make 4100, over the limit of 4096.
  const auto leaves = static_cast<size_t>(
      std::count_if(model.bones.begin(), model.bones.end(), [](const Bone& bone) { return bone.children.empty(); }));
  if (model.bones.size() + leaves > bvhJointLimit) {
    reason = "the model's " + std::to_string(model.bones.size()) + " bones and their " + std::to_string(leaves) +
             " end sites are more joints than a BVH file may declare (" + std::to_string(bvhJointLimit) + ")";
    return false;
  }
  if (!positionsReadBack(model, keys)) {
    reason = "the model is placed farther than " + std::to_string(static_cast<long>(bvhNumberLimit)) +
             " units from the origin, beyond what a BVH file may hold";
    return false;
  }
  const std::string text = bvhText(model, keys);
  if (text.size() > bvhFileLimit) {
    reason = "the motion's BVH text of " + std::to_string(text.size()) + " bytes is larger than a BVH file may be (" +
             std::to_string(bvhFileLimit) + " bytes)";
    return false;
  }
  return os::writeFileWhole(path, text, os::ExistingFile::Replace, reason);
}
