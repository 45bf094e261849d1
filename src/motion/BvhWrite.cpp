#include "motion/BvhWrite.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/Model.h"

namespace {

constexpr double radiansToDegrees = 1.0 / degreesToRadians;

void appendf(std::string& text, const char* format, double a, double b, double c) {
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c);
  text.append(buffer, static_cast<size_t>(n));
}

void writeJoint(std::string& text, const Model& model, const Bone& bone, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  const bool root = bone.parent == nullptr;
  text += indent + (root ? "ROOT " : "JOINT ") + bone.name + "\n" + indent + "{\n";
  const double offset = root ? 0.0 : bone.parent->length * bone.parent->scale;
  appendf(text, (indent + "  OFFSET %.6f %.6f %.6f\n").c_str(), 0.0, 0.0, offset);
  text += indent + (root ? "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                         : "  CHANNELS 3 Zrotation Xrotation Yrotation\n");
  for (const Bone* child : bone.children) writeJoint(text, model, *child, depth + 1);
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
  const auto index = static_cast<size_t>(&bone - model.bones.data());
  Quaternion turn = pose[index];
  if (bone.parent == nullptr) {
    const Vector3 p = bvhFromModel.rotate(position);
    appendf(text, "%.6f %.6f %.6f ", p.x, p.y, p.z);
    turn = bvhFromModel * turn;
  }
  const Vector3 angles = zxyAnglesOf(turn);
  appendf(text, "%.6f %.6f %.6f ", angles.z, angles.x, angles.y);
  for (const Bone* child : bone.children) writeFrame(text, model, *child, pose, position);
}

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
  const double m00 = m.m[0], m10 = m.m[1], m20 = m.m[2], m01 = m.m[4], m11 = m.m[5], m21 = m.m[6], m22 = m.m[10];
  const double cosB = std::hypot(m01, m11);
  const double b = std::atan2(m21, cosB);
  if (cosB < 1e-9) {
    // Rx(±90) makes the z and y turns one: all of it goes to z.
    return Vector3(b, 0.0, std::atan2(m10, m00)) * radiansToDegrees;
  }
  return Vector3(b, std::atan2(-m20, m22), std::atan2(-m01, m11)) * radiansToDegrees;
}

std::string bvhText(const Model& model, const PoseKeys& keys) {
  std::string text = "HIERARCHY\n";
  writeJoint(text, model, model.bones[0], 0);
  const double last = keys.times.empty() ? 0.0 : std::max(0.0, keys.times.back());
  const auto frames = static_cast<long>(std::floor(last * bvhFramesPerSecond + 0.5)) + 1;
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
    for (Quaternion& q : pose) q = unitOf(q);
    writeFrame(text, model, model.bones[0], pose, position);
    text.back() = '\n';
  }
  return text;
}
