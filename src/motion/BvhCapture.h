#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"

// A motion capture as a BVH file holds it: a hierarchy of joints with offsets and channels,
// and frames of channel values.

enum class BvhChannelKind { Xposition, Yposition, Zposition, Xrotation, Yrotation, Zrotation };

// One channel of a frame, in the order the frame lists its values.
struct BvhChannel {
  int joint = 0;
  BvhChannelKind kind = BvhChannelKind::Xrotation;
};

// One joint; an end site is a joint with no name, no channels and no children of its own.
struct BvhJoint {
  std::string name;
  int parent = -1;            // -1 for the root; parents come before their children
  std::vector<int> children;  // in file order
  Vector3 offset;             // from the parent's joint, in the parent's frame
  bool endSite = false;
  int line = 0;  // where the joint is declared
};

struct BvhCapture {
  std::vector<BvhJoint> joints;
  std::vector<BvhChannel> channels;  // every joint's channels, in frame order
  int rotationChannels = 0;          // rotation values per frame
  int positionChannels = 0;          // position values per frame
  double frameTime = 0.0;            // seconds
  size_t frameCount = 0;
  // The frames' rotation values in degrees, at single precision (a ten-minute capture fits in
  // a third of the memory), and their position values at full precision.
  std::vector<float> rotations;
  std::vector<double> positions;
};

// Each joint's turn (its rotation channels in the order listed, each about its own turned
// axis) and translation from its parent's joint (offset plus position channels) in frame
// frame (< frameCount), one entry per joint in each span.
void bvhFramePose(const BvhCapture& capture, size_t frame, std::span<Quaternion> turns,
                  std::span<Vector3> translations);

// Each joint's position and axes in the capture's world for those local turns and
// translations, parents first.
void bvhWorldPose(const BvhCapture& capture, std::span<const Quaternion> turns, std::span<const Vector3> translations,
                  std::span<Quaternion> worldTurns, std::span<Vector3> worldPositions);
