#include "motion/KeyChange.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "motion/PoseKeys.h"

namespace {

std::vector<Quaternion> pose(int bones, double turn) {
  std::vector<Quaternion> orientations;
  for (int b = 0; b < bones; ++b) orientations.push_back(Quaternion::axisAngle({0, 0, 1}, turn + 0.1 * b));
  return orientations;
}

PoseKeys keysAt(const std::vector<double>& times, int bones) {
  PoseKeys keys;
  for (double time : times) setKey(keys, time, pose(bones, time), {time, 0, 0});
  return keys;
}

// Bit for bit: the bone count, every time, position and stored orientation.
void expectSameKeys(const PoseKeys& got, const PoseKeys& want) {
  ASSERT_EQ(got.boneCount, want.boneCount);
  ASSERT_EQ(got.times, want.times);
  ASSERT_EQ(got.positions.size(), want.positions.size());
  ASSERT_EQ(got.orientations.size(), want.orientations.size());
  for (size_t i = 0; i < got.positions.size(); ++i) {
    EXPECT_EQ(got.positions[i].x, want.positions[i].x);
    EXPECT_EQ(got.positions[i].y, want.positions[i].y);
    EXPECT_EQ(got.positions[i].z, want.positions[i].z);
  }
  for (size_t i = 0; i < got.orientations.size(); ++i) {
    EXPECT_EQ(got.orientations[i].x, want.orientations[i].x);
    EXPECT_EQ(got.orientations[i].y, want.orientations[i].y);
    EXPECT_EQ(got.orientations[i].z, want.orientations[i].z);
    EXPECT_EQ(got.orientations[i].w, want.orientations[i].w);
  }
}

// One edit of the keys: a key set at time on bones bones, the key at time removed, or the
// keys replaced.
struct Edit {
  const char* what;
  enum { Set, Remove, Replace } kind;
  double time = 0.0;
  int bones = 2;
  std::optional<PoseKeys> replacement = std::nullopt;
};

// The edit as a copy of the whole motion gives it: the keys it leaves.
PoseKeys copiedEdit(PoseKeys keys, const Edit& edit) {
  if (edit.kind == Edit::Replace) return *edit.replacement;
  if (edit.kind == Edit::Remove) {
    removeKey(keys, edit.time);
    return keys;
  }
  if (!keys.times.empty() && keys.boneCount != edit.bones) keys = PoseKeys{};
  setKey(keys, edit.time, pose(edit.bones, -edit.time), {0, edit.time, 1});
  return keys;
}

KeyChange changeOf(const PoseKeys& keys, const Edit& edit) {
  if (edit.kind == Edit::Replace) return keysReplaceChange(*edit.replacement);
  if (edit.kind == Edit::Remove) return keyRemoveChange(keyAt(keys, edit.time));
  return keySetChange(keys, edit.time, pose(edit.bones, -edit.time), {0, edit.time, 1});
}

// Every kind of change, each applied where a copy of the whole motion would leave the keys,
// then all taken back one by one to each earlier set of keys, put forward again, and half
// taken back and forward once more: each time bit for bit.
TEST(KeyChange, EveryChangeAndItsInverseGiveWhatACopyOfTheMotionGives) {
  const std::vector<Edit> edits = {
      {"a key between two", Edit::Set, 0.5},
      {"a key in place of the first", Edit::Set, 0.0},
      {"a key within the tolerance of one, which takes its time", Edit::Set, 1.0 + 0.5e-6},
      {"a key after the last", Edit::Set, 5.0},
      {"the first key removed", Edit::Remove, 0.0},
      {"the last key removed", Edit::Remove, 5.0},
      {"a key of another bone count starts afresh", Edit::Set, 3.0, 3},
      {"the only key removed keeps the bone count", Edit::Remove, 3.0, 3},
      {"a key on no keys takes its own bone count", Edit::Set, 4.0, 2},
      {"the keys replaced", Edit::Replace, 0.0, 2, keysAt({0.0, 0.25, 0.75, 2.0}, 4)},
      {"a key set on the replacement", Edit::Set, 0.25, 4},
  };
  PoseKeys keys = keysAt({0.0, 1.0, 2.0}, 2);
  std::vector<PoseKeys> before;
  std::vector<KeyChange> changes;
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    const PoseKeys want = copiedEdit(keys, edit);
    before.push_back(keys);
    changes.push_back(changeOf(keys, edit));
    applyKeyChange(keys, changes.back());
    expectSameKeys(keys, want);
  }
  const PoseKeys last = keys;
  for (size_t i = edits.size(); i-- > 0;) {
    SCOPED_TRACE(edits[i].what);
    applyKeyChange(keys, changes[i]);
    expectSameKeys(keys, before[i]);
  }
  for (size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(edits[i].what);
    applyKeyChange(keys, changes[i]);
    expectSameKeys(keys, i + 1 < edits.size() ? before[i + 1] : last);
  }
  for (size_t i = edits.size(); i-- > edits.size() / 2;) applyKeyChange(keys, changes[i]);
  expectSameKeys(keys, before[edits.size() / 2]);
  for (size_t i = edits.size() / 2; i < edits.size(); ++i) applyKeyChange(keys, changes[i]);
  expectSameKeys(keys, last);
}

}  // namespace
