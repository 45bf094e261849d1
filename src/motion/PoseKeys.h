#pragma once

#include <optional>
#include <span>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"

// Two key times closer than this, in seconds, are one time.
inline constexpr double keyTimeTolerance = 1e-6;

// A key's bone orientation at single precision: a unit quaternion to about 1e-7, at half the
// memory, so a long capture's every frame fits as a key.
struct KeyOrientation {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

// A model's pose keys: at each time every bone's orientation and the model position.
struct PoseKeys {
  int boneCount = 0;                         // orientations per key
  std::vector<double> times;                 // seconds, ascending, no two within keyTimeTolerance
  std::vector<KeyOrientation> orientations;  // boneCount per key, keys in time order
  std::vector<Vector3> positions;            // one per key
};

// The number of keys.
inline int keyCount(const PoseKeys& keys) { return static_cast<int>(keys.times.size()); }

// The index of the key at time (within keyTimeTolerance), or -1 when there is none.
int keyAt(const PoseKeys& keys, double time);

// Sets the key at time to the given unit orientations (one per bone) and position, replacing
// a key at that time. The first key fixes boneCount; a key of another bone count is refused
// (returns false, keys untouched), as is a time that is not finite.
bool setKey(PoseKeys& keys, double time, std::span<const Quaternion> orientations, const Vector3& position);

// Removes the key at time; false when there is none.
bool removeKey(PoseKeys& keys, double time);

// The time of the last key before time, or none (keys within keyTimeTolerance do not count).
std::optional<double> previousKeyTime(const PoseKeys& keys, double time);
// The time of the first key after time, or none.
std::optional<double> nextKeyTime(const PoseKeys& keys, double time);

// The pose at time into orientations (boneCount of them) and position: between two keys each
// bone's shortest-arc slerp and the position linear, the nearest key's pose before the first
// and after the last. Needs at least one key; allocates nothing.
void evaluatePose(const PoseKeys& keys, double time, std::span<Quaternion> orientations, Vector3& position);
