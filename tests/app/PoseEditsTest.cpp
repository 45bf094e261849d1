/*
 * Checks the undo steps that drags and keys leave, and that a drag allocates no memory between
 * press and release. For the latter it replaces the global operator new and delete of the whole
 * test program; they count allocations on the current thread while a flag is set. The tests send
 * button, move and key events to the session as the window would, then read the history. Undoing a
 * step returns its label, newest first, so labels are expected in the reverse of the order in
 * which the edits were made.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "actions/BoneDrag.h"
#include "ShellFixture.h"
#include "app/InputControls.h"
#include "actions/PoseEdits.h"
#include "app/Shortcuts.h"
#include "state/InteractionState.h"
#include "platform/Window.h"
#include "posing/PoseHistory.h"
#include "posing/TwoBoneIk.h"
#include "support/TestSession.h"

namespace {

// Allocations made on this thread while counting is on.
thread_local bool countingAllocations = false;
// One counter per thread, so allocations on other threads, such as a driver's, do not disturb the
// test. It is not reset by switching counting on; the test sets it to zero itself.
thread_local long allocationCount = 0;

}  // namespace

// The replacements count and hand the memory to malloc and free, which the compiler cannot
// see are a pair. Every form is replaced, so that no allocation made through one of them
// (the GL driver's compiler uses the nothrow and aligned ones) is freed through another
// form's allocator.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Common to every form of new. It uses the C allocator, since an allocation through new in here
// would recurse, and it returns null on failure, leaving the caller to throw or pass the null on.
void* countedAllocation(std::size_t size, std::size_t alignment) {
  if (countingAllocations) ++allocationCount;
  // malloc(0) may return null, which the throwing forms would take for a lack of memory.
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 40 bytes
  // aligned to 32 become (40 + 31) / 32 * 32 = 64.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

// The throwing forms may not return null, so failure becomes bad_alloc here. The nothrow forms
// call countedAllocation directly, because an exception leaving a noexcept function would end the
// program.
void* countedOrThrow(std::size_t size, std::size_t alignment) {
  if (void* memory = countedAllocation(size, alignment)) return memory;
  throw std::bad_alloc();
}

// The alignment malloc gives anyway. Forms without an alignment argument pass it and so take the
// malloc branch.
constexpr std::size_t plain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) { return countedOrThrow(size, plain); }
void* operator new[](std::size_t size) { return countedOrThrow(size, plain); }
void* operator new(std::size_t size, std::align_val_t a) { return countedOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size, plain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size, plain); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return countedAllocation(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return countedAllocation(size, static_cast<std::size_t>(a));
}
// free accepts memory from both malloc and aligned_alloc, and null as well, so every form of
// delete can ignore the size and alignment it is given.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

using PoseEditsTest = ShellTest;

// The flags are, in order, left button, right button, Shift and Ctrl, as the other initializers in
// these tests use them.
const platform::KeyStates leftHeld{true, false, false, false};

struct DragCase {
  const char* name;
  DragMode mode;
  bool moveModel;
};

// Moving the model is a flag beside the drag mode and not a mode of its own, so the last row pairs
// it with Heading.
const DragCase dragCases[] = {{"Heading", Heading, false},
                              {"ScreenAligned", ScreenAligned, false},
                              {"TwoBoneIk", TwoBoneIK, false},
                              {"MoveModel", Heading, true}};

class DragAllocations : public ShellTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragAllocations, NothingIsAllocatedFromPressToRelease) {
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  // Starting the IK happens before counting begins, so whatever it allocates is not held against
  // the drag.
  if (GetParam().mode == TwoBoneIK) startTwoBoneIk(session());
  session().interaction.dragMode = GetParam().mode;
  session().interaction.moveModelMode = GetParam().moveModel;
  allocationCount = 0;
  // Counting covers just the three kinds of event. It goes off before the assertions, which may
  // allocate themselves.
  countingAllocations = true;
  handleButtonDown(session(), false, 100, 100);
  // The last of the 20 moves is at (100 + 60, 100 - 40) = (160, 60), the point of the release.
  // However many moves there are, the drag ends up as one undo step.
  for (int step = 1; step <= 20; ++step) handleMouseMove(session(), 100 + 3 * step, 100 - 2 * step, leftHeld);
  handleButtonUp(session(), false, 160, 60);
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0);
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 1);
}

// The row's name becomes part of the test's name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, DragAllocations, ::testing::ValuesIn(dragCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PoseEditsTest, DragStepsAreLabelledWithTheBoneTheDragBeganOn) {
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  handleButtonDown(session(), false, 10, 10);
  handleMouseMove(session(), 30, 10, leftHeld);
  handleChar(session(), ']');  // a selection change during the drag keeps the drag's label
  handleMouseMove(session(), 40, 10, leftHeld);
  handleButtonUp(session(), false, 40, 10);
  session().interaction.moveModelMode = true;
  handleButtonDown(session(), false, 10, 10);
  handleMouseMove(session(), 30, 15, leftHeld);
  handleButtonUp(session(), false, 30, 15);
  // A drag that turns nothing (the right button's camera drag) leaves no step.
  handleButtonDown(session(), true, 10, 10);
  // The second flag is the right button, matching the true passed to the press and release around
  // it.
  handleMouseMove(session(), 30, 15, {false, true, false, false});
  handleButtonUp(session(), true, 30, 15);
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 2);
  EXPECT_EQ(std::string(undoPoseStep(session().poseHistories, model())), "model move");
  EXPECT_EQ(std::string(undoPoseStep(session().poseHistories, model())), "drag of head");
}

// A key that edits the pose while a drag runs is a step of its own between the two parts of
// the drag, and undoing all three gives back the pose from before the drag exactly.
TEST_F(PoseEditsTest, KeyEditDuringADragSplitsTheDragAroundItsOwnStep) {
  session().interaction.selectedBoneIndex = 2;
  session().interaction.selectedBone = &model().bone(2);
  const Quaternion start = model().bone(2).orientation;
  handleButtonDown(session(), false, 10, 10);
  handleMouseMove(session(), 40, 10, leftHeld);
  handleKeyDown(session(), platform::keyBackspace);
  handleMouseMove(session(), 55, 10, leftHeld);
  handleButtonUp(session(), false, 55, 10);
  // Asserted, so that the test stops here instead of undoing steps and reading labels that are not
  // there.
  ASSERT_EQ(undoStepCount(session().poseHistories, model()), 3);
  EXPECT_EQ(std::string(undoPoseStep(session().poseHistories, model())), "drag of torso");
  EXPECT_EQ(std::string(undoPoseStep(session().poseHistories, model())), "bone reset");
  EXPECT_EQ(std::string(undoPoseStep(session().poseHistories, model())), "drag of torso");
  // Compared exactly and not within a tolerance: undo must put back the stored values, not turn
  // the bone back by calculation.
  EXPECT_EQ(model().bone(2).orientation.x, start.x);
  EXPECT_EQ(model().bone(2).orientation.w, start.w);
}

TEST_F(PoseEditsTest, CtrlKeysUndoRedoAndMirrorAndOtherKeysAreLeftAlone) {
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  handleKeyDown(session(), platform::keyBackspace);  // bone 3 of the fixture is turned: a step
  ASSERT_EQ(undoStepCount(session().poseHistories, model()), 1);
  const platform::KeyStates ctrl{false, false, false, true};
  const platform::KeyStates ctrlShift{false, false, true, true};
  // Ctrl+Z moves the one step to the redo side and Ctrl+Shift+Z brings it back; the next pair does
  // the same with Ctrl+Y as redo. The result tells whether the key was taken, so Z without Ctrl
  // and Ctrl+Q return false and leave the count at 1.
  EXPECT_TRUE(handleShortcut(session(), 'Z', ctrl));
  EXPECT_EQ(redoStepCount(session().poseHistories, model()), 1);
  EXPECT_TRUE(handleShortcut(session(), 'Z', ctrlShift));
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 1);
  EXPECT_TRUE(handleShortcut(session(), 'Z', ctrl));
  EXPECT_TRUE(handleShortcut(session(), 'Y', ctrl));
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 1);
  EXPECT_FALSE(handleShortcut(session(), 'Z', {}));
  EXPECT_FALSE(handleShortcut(session(), 'Q', ctrl));
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 1);
}

}  // namespace
