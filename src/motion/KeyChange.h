#pragma once

#include <span>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "motion/PoseKeys.h"

// One change of a model's keys that holds only what it changes, so that undo of a key press
// on a long capture costs one key, not the motion: a key put in or taken out, a key exchanged
// for the one at its place, or the whole key set exchanged (a load, or keys started afresh).
// Applying a change turns it into its inverse: applying it again takes it back.
struct KeyChange {
  enum class Kind { Insert, Remove, Exchange, Whole };
  Kind kind = Kind::Whole;
  int index = 0;  // Insert, Remove, Exchange: the key's index among the keys
  // Insert and Exchange: the one key it puts at index (its bone count the keys'); Whole: the
  // key set it puts in place; Remove: nothing.
  PoseKeys held;
};

// Applies change to keys (which it was made for) and makes it its inverse.
void applyKeyChange(PoseKeys& keys, KeyChange& change);

// The change that sets the key at time as setKey does, replacing a key at that time; keys of
// another bone count, or none, start afresh with this key alone.
KeyChange keySetChange(const PoseKeys& keys, double time, std::span<const Quaternion> orientations,
                       const Vector3& position);
// The change that removes the key at index.
KeyChange keyRemoveChange(int index);
// The change that puts replacement in place of the keys.
KeyChange keysReplaceChange(PoseKeys replacement);
