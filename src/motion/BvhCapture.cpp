/*
 * Turns one frame of a capture's channel values into a pose, in two steps: bvhFramePose gives
 * turns and translations relative to the parent joint, and bvhWorldPose chains them down the
 * hierarchy. Both work on spans the caller has sized to one entry per joint.
 */
#include "motion/BvhCapture.h"

#include <cassert>

namespace {

Vector3 axisOf(BvhChannelKind kind) {
  switch (kind) {
    case BvhChannelKind::Xposition:
    case BvhChannelKind::Xrotation: return {1.0, 0.0, 0.0};
    case BvhChannelKind::Yposition:
    case BvhChannelKind::Yrotation: return {0.0, 1.0, 0.0};
    case BvhChannelKind::Zposition:
    case BvhChannelKind::Zrotation: break;
  }
  return {0.0, 0.0, 1.0};
}

bool isRotation(BvhChannelKind kind) {
  return kind == BvhChannelKind::Xrotation || kind == BvhChannelKind::Yrotation || kind == BvhChannelKind::Zrotation;
}

}  // namespace

void bvhFramePose(const BvhCapture& capture, size_t frame, std::span<Quaternion> turns,
                  std::span<Vector3> translations) {
  assert(frame < capture.frameCount);
  assert(turns.size() == capture.joints.size() && translations.size() == capture.joints.size());
  for (size_t j = 0; j < capture.joints.size(); ++j) {
    turns[j] = identity;
    translations[j] = capture.joints[j].offset;
  }
  // Rotation and position values lie in separate arrays, so each has its own start: with 57
  // rotation channels, frame 2 begins at rotation 114. The loop must visit the channels in file
  // order, since each one consumes the next value of its array.
  const float* rotation = capture.rotations.data() + frame * static_cast<size_t>(capture.rotationChannels);
  const double* position = capture.positions.data() + frame * static_cast<size_t>(capture.positionChannels);
  for (const BvhChannel& channel : capture.channels) {
    const auto j = static_cast<size_t>(channel.joint);
    const Vector3 axis = axisOf(channel.kind);
    if (isRotation(channel.kind)) {
      // The order of multiplication matters: channels Z, X, Y build the product Z * X * Y.
      turns[j] *= Quaternion::axisAngle(axis, static_cast<double>(*rotation++) * degreesToRadians);
    } else {
      // Position channels add to the offset set above; they do not replace it.
      translations[j] = translations[j] + axis * *position++;
    }
  }
}

void bvhWorldPose(const BvhCapture& capture, std::span<const Quaternion> turns, std::span<const Vector3> translations,
                  std::span<Quaternion> worldTurns, std::span<Vector3> worldPositions) {
  for (size_t j = 0; j < capture.joints.size(); ++j) {
    const int parent = capture.joints[j].parent;
    if (parent < 0) {
      worldTurns[j] = turns[j];
      worldPositions[j] = translations[j];
    } else {
      const auto p = static_cast<size_t>(parent);
      // Reads the parent's finished world entry, which works because parents have lower indices
      // than their children.
      worldTurns[j] = worldTurns[p] * turns[j];
      worldPositions[j] = worldPositions[p] + worldTurns[p].rotate(translations[j]);
    }
  }
}
