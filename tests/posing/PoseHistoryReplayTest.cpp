// Undo and redo through long random sessions of the replay program on the sample character:
// the test keeps its own list of the poses the steps lead to and checks every state line
// against it, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "posing/ReplayDirectory.h"

namespace {

// What one action of the session is, for the checks of the state line that follows it.
enum class Action { Edit, NotAnEdit, Undo, Redo };

struct SessionAction {
  Action action = Action::NotAnEdit;
  std::string label;  // Edit: the step's label; empty: the bone selected before it ("drag of ...")
};

class UndoSession {
 public:
  explicit UndoSession(unsigned seed) : random(seed) { state(Action::NotAnEdit); }

  void anything(int count) {
    for (int i = 0; i < count; ++i) {
      switch (pick(0, 16)) {
        case 0:
        case 1:
        case 2:
          leftDrag();
          state(Action::Edit, "");
          break;
        case 3:
          line("key BACKSPACE");
          state(Action::Edit, "bone reset");
          break;
        case 4: load(); break;
        case 5:
          ctrlKey("M");
          state(Action::Edit, "mirror");
          break;
        case 6:
          line("shift down");
          ctrlKey("M");
          line("shift up");
          state(Action::Edit, "side copy");
          break;
        case 7:
          line("char t");
          leftDrag();
          line("char t");
          state(Action::Edit, "model move");
          break;
        case 8:
        case 9: undo(); break;
        case 10: redo(); break;
        case 11:
          line(std::string("char ") + pickOf({"[", "]", "space", "i", "{", "w"}));
          state(Action::NotAnEdit);
          break;
        case 12:
          click();
          state(Action::NotAnEdit);
          break;
        case 13:
          rightDrag();
          state(Action::NotAnEdit);
          break;
        case 15:
          line("char c");
          leftDrag();
          line("char c");
          state(Action::NotAnEdit);
          break;
        case 14: save(); break;
        default:
          line("char i");
          leftDrag();
          state(Action::Edit, "");
          break;
      }
    }
  }

  // Every step taken back, then every step done again, and one more of each.
  void undoAllThenRedoAll(int steps) {
    for (int i = 0; i <= steps; ++i) undo();
    for (int i = 0; i <= steps; ++i) redo();
  }

  std::string text() const { return script.str(); }
  const std::vector<SessionAction>& actions() const { return stateActions; }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  const char* pickOf(std::initializer_list<const char*> choices) {
    return choices.begin()[pick(0, static_cast<int>(choices.size()) - 1)];
  }

  void line(const std::string& command) { script << command << '\n'; }

  void state(Action action, std::string label = "") {
    line("state");
    stateActions.push_back({action, std::move(label)});
  }

  std::string position() { return std::to_string(pick(200, 440)) + " " + std::to_string(pick(40, 260)); }

  void ctrlKey(const char* key) {
    line("ctrl down");
    line(std::string("key ") + key);
    line("ctrl up");
  }

  void leftDrag() {
    line("down left " + position());
    for (int i = pick(0, 4); i > 0; --i) line("move " + position());
    line("up left " + position());
  }

  void rightDrag() {
    line("down right " + position());
    line("move " + position());
    line("up right " + position());
  }

  void click() {
    const std::string at = position();
    line("down left " + at);
    line("up left " + at);
  }

  void save() {
    line("answer ok");
    line("key F2");
    state(Action::NotAnEdit);
  }

  // Cancelled or with no file yet, a load changes nothing and so leaves no step.
  void load() {
    line(pick(0, 3) == 0 ? "answer cancel" : "answer ok");
    line("key F3");
    line("answer ok");
    state(Action::Edit, "pose load");
  }

  void undo() {
    ctrlKey("Z");
    state(Action::Undo);
  }

  void redo() {
    if (pick(0, 1) == 0) {
      ctrlKey("Y");
    } else {
      line("shift down");
      ctrlKey("Z");
      line("shift up");
    }
    state(Action::Redo);
  }

  std::mt19937 random;
  std::ostringstream script;
  std::vector<SessionAction> stateActions;
};

// Every orientation component and the model position, bit for bit comparable.
using Pose = std::vector<double>;

Pose poseOf(const nlohmann::json& state) {
  Pose pose;
  for (const auto& bone : state.at("bones")) {
    for (const auto& component : bone.at("orientation")) pose.push_back(component.get<double>());
  }
  for (const auto& component : state.at("modelPosition")) pose.push_back(component.get<double>());
  return pose;
}

bool sameBits(const Pose& a, const Pose& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

// The history as the test expects it: the poses its steps lead to, their labels, and how
// many of them are done.
struct ExpectedHistory {
  std::vector<Pose> poses;
  std::vector<std::string> labels;  // labels[k] leads from poses[k] to poses[k + 1]
  size_t done = 0;

  void push(const Pose& pose, const std::string& label) {
    poses.resize(done + 1);
    labels.resize(done);
    poses.push_back(pose);
    labels.push_back(label);
    ++done;
  }
};

class PoseHistoryReplay : public ReplayDirectoryTest {
 protected:
  // Checks each state line against the expected history; returns the number of steps made.
  int expectHistoryFollowed(const UndoSession& session) {
    const std::vector<nlohmann::json> states = run(session.text());
    EXPECT_EQ(states.size(), session.actions().size());
    if (states.size() != session.actions().size() || states.empty()) return 0;
    ExpectedHistory history;
    history.poses.push_back(poseOf(states[0]));
    int stepsMade = 0;
    for (size_t i = 1; i < states.size(); ++i) {
      const SessionAction& action = session.actions()[i];
      const Pose pose = poseOf(states[i]);
      const Pose& current = history.poses[history.done];
      const std::string title = states[i].at("title");
      SCOPED_TRACE("state " + std::to_string(i));
      switch (action.action) {
        case Action::NotAnEdit: EXPECT_TRUE(sameBits(pose, current)) << "the pose changed outside the history"; break;
        case Action::Edit:
          if (!sameBits(pose, current)) {
            const std::string label =
                action.label.empty() ? "drag of " + states[i - 1].at("selectedBone").get<std::string>() : action.label;
            history.push(pose, label);
            ++stepsMade;
          }
          break;
        case Action::Undo:
          if (history.done == 0) {
            EXPECT_EQ(title, "Nothing to undo");
          } else {
            --history.done;
            EXPECT_EQ(title, "Undo: " + history.labels[history.done]);
          }
          EXPECT_TRUE(sameBits(pose, history.poses[history.done]));
          break;
        case Action::Redo:
          if (history.done + 1 == history.poses.size()) {
            EXPECT_EQ(title, "Nothing to redo");
          } else {
            EXPECT_EQ(title, "Redo: " + history.labels[history.done]);
            ++history.done;
          }
          EXPECT_TRUE(sameBits(pose, history.poses[history.done]));
          break;
      }
      EXPECT_EQ(states[i].at("undoSteps"), history.done);
      EXPECT_EQ(states[i].at("redoSteps"), history.poses.size() - 1 - history.done);
      if (::testing::Test::HasFailure()) return stepsMade;
    }
    return stepsMade;
  }
};

TEST_F(PoseHistoryReplay, LongRandomSessionsUndoAndRedoEveryEditBitForBit) {
  for (const unsigned seed : {11u, 2025u, 77777u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    UndoSession session(seed);
    session.anything(400);
    session.undoAllThenRedoAll(400);
    const int steps = expectHistoryFollowed(session);
    EXPECT_GT(steps, 100) << "the session made too few edits to test much";
  }
}

}  // namespace
