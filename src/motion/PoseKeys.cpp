/*
 * Edits, searches and samples pose keys sorted by time. Times, positions and orientations are
 * parallel arrays, so each insertion or removal must touch all three at the same key. Setting,
 * removing and stepping treat times within the tolerance as one, while evaluatePose compares exact
 * times. Orientations are narrowed to floats when stored, and widened and normalised again before
 * they are used.
 */
#include "motion/PoseKeys.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "motion/Slerp.h"

namespace {

// A stored orientation back at double precision and unit norm.
Quaternion widened(const KeyOrientation& k) {
  Quaternion q(k.x, k.y, k.z, k.w);
  // Rounding to floats leaves the length off by about 1e-7, which this corrects before the
  // quaternion is interpolated or handed out.
  q.normalize();
  return q;
}

KeyOrientation narrowed(const Quaternion& q) {
  return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

// The first key at or after time - keyTimeTolerance.
size_t firstFrom(const PoseKeys& keys, double time) {
  return static_cast<size_t>(std::lower_bound(keys.times.begin(), keys.times.end(), time - keyTimeTolerance) -
                             keys.times.begin());
}

}  // namespace

int keyAt(const PoseKeys& keys, double time) {
  const size_t i = firstFrom(keys, time);
  // firstFrom bounds the key only from below, so the upper side is tested here: with keys at 1 and
  // 2 s, a time of 1.5 finds the key at 2, which is too late, and gives -1.
  return i < keys.times.size() && keys.times[i] <= time + keyTimeTolerance ? static_cast<int>(i) : -1;
}

bool setKey(PoseKeys& keys, double time, std::span<const Quaternion> orientations, const Vector3& position) {
  assert(std::all_of(orientations.begin(), orientations.end(),
                     [](const Quaternion& q) { return isUnitNormSquared(q.normSquared()); }));
  if (!std::isfinite(time)) return false;
  // An empty set takes its bone count from this key, even if removeKey emptied it and it had
  // another count before.
  if (keys.times.empty()) {
    keys.boneCount = static_cast<int>(orientations.size());
  } else if (orientations.size() != static_cast<size_t>(keys.boneCount)) {
    return false;
  }
  const auto bones = static_cast<size_t>(keys.boneCount);
  const int existing = keyAt(keys, time);
  size_t index = 0;
  if (existing >= 0) {
    index = static_cast<size_t>(existing);
    // The key takes the exact new time, which may differ from the old one by up to the tolerance.
    keys.times[index] = time;
  } else {
    index = firstFrom(keys, time);
    keys.times.insert(keys.times.begin() + static_cast<std::ptrdiff_t>(index), time);
    keys.positions.insert(keys.positions.begin() + static_cast<std::ptrdiff_t>(index), position);
    // Opens a gap of one key's orientations at the right place; the shared code below fills it,
    // just as it overwrites an existing key.
    keys.orientations.insert(keys.orientations.begin() + static_cast<std::ptrdiff_t>(index * bones), bones, {});
  }
  keys.positions[index] = position;
  std::transform(orientations.begin(), orientations.end(),
                 keys.orientations.begin() + static_cast<std::ptrdiff_t>(index * bones), narrowed);
  return true;
}

bool removeKey(PoseKeys& keys, double time) {
  const int found = keyAt(keys, time);
  if (found < 0) return false;
  const auto index = static_cast<std::ptrdiff_t>(found);
  const auto bones = static_cast<std::ptrdiff_t>(keys.boneCount);
  keys.times.erase(keys.times.begin() + index);
  keys.positions.erase(keys.positions.begin() + index);
  // With 32 bones, removing the key at index 2 erases orientations 64 to 95.
  keys.orientations.erase(keys.orientations.begin() + index * bones, keys.orientations.begin() + (index + 1) * bones);
  return true;
}

std::optional<double> previousKeyTime(const PoseKeys& keys, double time) {
  // firstFrom already stops at a key that counts as being at time, so the one before it is truly
  // earlier.
  const size_t i = firstFrom(keys, time);
  if (i == 0) return std::nullopt;
  return keys.times[i - 1];
}

std::optional<double> nextKeyTime(const PoseKeys& keys, double time) {
  // Adding the tolerance steps over a key at time itself: with keys at 0, 1 and 2 s, a time of 1
  // gives 2.
  const auto after = std::upper_bound(keys.times.begin(), keys.times.end(), time + keyTimeTolerance);
  if (after == keys.times.end()) return std::nullopt;
  return *after;
}

void evaluatePose(const PoseKeys& keys, double time, std::span<Quaternion> orientations, Vector3& position) {
  const auto bones = static_cast<size_t>(keys.boneCount);
  assert(!keys.times.empty() && orientations.size() == bones);
  assert(keys.positions.size() == keys.times.size() && keys.orientations.size() == keys.times.size() * bones);
  const size_t after =
      static_cast<size_t>(std::upper_bound(keys.times.begin(), keys.times.end(), time) - keys.times.begin());
  // upper_bound finds the first key strictly after time. At the exact time of the last key it
  // finds none, so that key's pose is returned without interpolation.
  if (after == 0 || after == keys.times.size()) {
    const size_t held = after == 0 ? 0 : after - 1;
    position = keys.positions[held];
    for (size_t b = 0; b < bones; ++b) orientations[b] = widened(keys.orientations[held * bones + b]);
    return;
  }
  const size_t before = after - 1;
  // before is at or ahead of time and after is strictly later, so the divisor is not zero and t is
  // at least 0 and below 1. Keys at 1 and 3 s with a time of 1.5 give t = 0.25.
  const double t = (time - keys.times[before]) / (keys.times[after] - keys.times[before]);
  position = keys.positions[before] * (1.0 - t) + keys.positions[after] * t;
  for (size_t b = 0; b < bones; ++b) {
    orientations[b] =
        slerpShortest(widened(keys.orientations[before * bones + b]), widened(keys.orientations[after * bones + b]), t);
  }
}
