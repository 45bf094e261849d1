#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ReplayState.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "model/Model.h"

// Each test starts from a fresh session with `modelCount` hand-built models in its models
// (each a chain root -> hip -> torso -> head plus arm bones, 32 bones named "root",
// "bone1", ... in all, the first four named as the character's), model 0 and its bone 0
// selected, no window, and every message box answered by the fixture and recorded.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the models with count fresh ones.
  void makeModels(int count);
  // Sets how later boxes are answered.
  void answerBoxes(bool ok);
  // Forgets the boxes shown so far.
  void clearBoxes();
  // The boxes shown so far.
  const std::vector<AnsweredBox>& boxes() const;
  // Everything the replay's state line shows, as a comparable snapshot.
  std::string snapshot() const;

  Model& model() { return session().models.front(); }
};

// The bone count of the fixture's models.
inline constexpr int fixtureBoneCount = 32;
