/*
 * Describes edits to a key set and applies them so that each can be taken back. The functions that
 * make a change leave the keys alone; applyKeyChange moves or swaps data between the keys and the
 * change's held set, then turns Insert into Remove or the reverse. An index fits the key set only
 * as it stood when the change was made or last applied, so several changes have to be undone in
 * the reverse of the order they were applied.
 */
#include "motion/KeyChange.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

using Offset = std::ptrdiff_t;

// Orientations lie in one flat array, boneCount to a key: with 32 bones, the key at index 2 starts
// at 64.
Offset firstOrientation(const PoseKeys& keys, int index) {
  return static_cast<Offset>(index) * static_cast<Offset>(keys.boneCount);
}

// Exchanges the key at index with the one key held.
void exchangeKey(PoseKeys& keys, int index, PoseKeys& held) {
  std::swap(keys.times[static_cast<size_t>(index)], held.times.front());
  std::swap(keys.positions[static_cast<size_t>(index)], held.positions.front());
  // The swap runs over held's length, so held must carry exactly one key of the same bone count,
  // or the neighbouring key would be overwritten.
  std::swap_ranges(held.orientations.begin(), held.orientations.end(),
                   keys.orientations.begin() + firstOrientation(keys, index));
}

// Puts the one key held in at index, leaving held empty.
void insertKey(PoseKeys& keys, int index, PoseKeys& held) {
  keys.times.insert(keys.times.begin() + index, held.times.front());
  keys.positions.insert(keys.positions.begin() + index, held.positions.front());
  keys.orientations.insert(keys.orientations.begin() + firstOrientation(keys, index), held.orientations.begin(),
                           held.orientations.end());
  held = PoseKeys{};
}

// Takes the key at index out of keys into held.
void takeKeyOut(PoseKeys& keys, int index, PoseKeys& held) {
  // The key is copied into held before anything is erased. Erasing from times and positions leaves
  // these two iterators valid, as they point into orientations.
  const auto first = keys.orientations.begin() + firstOrientation(keys, index);
  const auto last = first + static_cast<Offset>(keys.boneCount);
  held.boneCount = keys.boneCount;
  held.times.assign(1, keys.times[static_cast<size_t>(index)]);
  held.positions.assign(1, keys.positions[static_cast<size_t>(index)]);
  held.orientations.assign(first, last);
  keys.times.erase(keys.times.begin() + index);
  keys.positions.erase(keys.positions.begin() + index);
  keys.orientations.erase(first, last);
}

}  // namespace

void applyKeyChange(PoseKeys& keys, KeyChange& change) {
  switch (change.kind) {
    // Whole and Exchange are swaps and thus their own inverses, so their kind stays as it is.
    case KeyChange::Kind::Whole: std::swap(keys, change.held); break;
    case KeyChange::Kind::Exchange: exchangeKey(keys, change.index, change.held); break;
    case KeyChange::Kind::Insert:
      insertKey(keys, change.index, change.held);
      change.kind = KeyChange::Kind::Remove;
      break;
    case KeyChange::Kind::Remove:
      takeKeyOut(keys, change.index, change.held);
      change.kind = KeyChange::Kind::Insert;
      break;
  }
}

KeyChange keySetChange(const PoseKeys& keys, double time, std::span<const Quaternion> orientations,
                       const Vector3& position) {
  KeyChange change;
  setKey(change.held, time, orientations, position);
  // A new change is of kind Whole, so returning here makes the single held key replace the entire
  // set.
  if (keys.times.empty() || keys.boneCount != change.held.boneCount) return change;
  const int existing = keyAt(keys, time);
  if (existing >= 0) {
    change.kind = KeyChange::Kind::Exchange;
    change.index = existing;
  } else {
    // This is the same search setKey does, so the key lands where setKey would put it: with keys
    // at 0, 1 and 2 s, a time of 1.5 gives index 2.
    const auto after = std::lower_bound(keys.times.begin(), keys.times.end(), time - keyTimeTolerance);
    change.kind = KeyChange::Kind::Insert;
    change.index = static_cast<int>(after - keys.times.begin());
  }
  return change;
}

KeyChange keyRemoveChange(int index) { return {KeyChange::Kind::Remove, index, {}}; }

KeyChange keysReplaceChange(PoseKeys replacement) { return {KeyChange::Kind::Whole, 0, std::move(replacement)}; }
