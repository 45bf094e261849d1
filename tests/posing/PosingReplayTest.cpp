#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "posing/ReplayDirectory.h"

namespace {

// What a state line after a pose action must show.
enum class PoseCheck { None, SavedNow, LoadedSaved, Unchanged };

// A random session of keys, characters and drags on the sample character: first every bone
// in every mode, then anything at all, with pose saves and loads in between. Each pose
// action is framed by two state lines so the run can be checked afterwards.
class SessionScript {
 public:
  // poseFileGiven: the directory starts with a pose file whose content the checks do not know.
  SessionScript(unsigned seed, bool poseFileGiven) : random(seed), poseFile(poseFileGiven ? Unknown : Absent) {}

  void line(const std::string& command) { script << command << '\n'; }

  void sweepEveryBoneAndMode(int boneCount) {
    for (int bone = 0; bone < boneCount; ++bone) {
      for (int mode = 0; mode < 4; ++mode) {
        leftDrag();
        state();
        line("char space");
      }
      line("char i");  // the two-bone chain, where the bone has a grandparent
      leftDrag();
      state();
      line("key BACKSPACE");
      leftDrag();
      line("char ]");
      if (bone % 8 == 0) poseAction();
    }
    line("frame");
    state();
  }

  void anything(int steps) {
    for (int i = 0; i < steps; ++i) {
      switch (pick(0, 19)) {
        case 0:
        case 1: line(std::string("char ") + pickOf({"[", "]", "i", "space", "{", "}"})); break;
        case 2: line(std::string("char ") + pickOf({"c", "t", "w", "s", "x", "I"})); break;
        case 3: line(std::string("key ") + pickOf({"BACKSPACE", "F1", "F5", "RETURN", "A"})); break;
        case 4: poseAction(); break;
        case 5: rightDrag(); break;
        case 6: line(std::string("type ") + pickOf({"i]i", " [ ", "ii  ", "]]]i", "c t"})); break;
        case 7:
          if (pick(0, 9) == 0) line("frame");
          break;
        case 8: state(); break;
        default: leftDrag(); break;
      }
    }
    line("frame");
    state();
  }

  std::string text() const { return script.str(); }
  const std::vector<PoseCheck>& checks() const { return stateChecks; }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  const char* pickOf(std::initializer_list<const char*> choices) {
    return choices.begin()[pick(0, static_cast<int>(choices.size()) - 1)];
  }

  // A client position, now and then far outside the window (the mouse is captured).
  std::string position() {
    if (pick(0, 9) == 0) return std::to_string(pick(-3000, 3000)) + " " + std::to_string(pick(-3000, 3000));
    return std::to_string(pick(-50, 690)) + " " + std::to_string(pick(-50, 530));
  }

  void state(PoseCheck check = PoseCheck::None) {
    line("state");
    stateChecks.push_back(check);
  }

  void moves(int count) {
    for (int i = 0; i < count; ++i) line("move " + position());
  }

  void leftDrag() {
    const bool shift = pick(0, 7) == 0;
    if (shift) line("shift down");
    line("down left " + position());
    moves(pick(1, 6));
    if (pick(0, 9) == 0) {  // the right button joins in; releasing it ends the drag
      line("down right " + position());
      moves(2);
      line("up right " + position());
      moves(1);
    }
    line("up left " + position());
    if (shift) line("shift up");
  }

  void rightDrag() {
    line("down right " + position());
    moves(pick(1, 4));
    line("up right " + position());
  }

  // A save or a load, answered OK or Cancel, between two state lines.
  void poseAction() {
    const bool ok = pick(0, 3) != 0;
    const bool save = pick(0, 1) == 0;
    state();
    line(ok ? "answer ok" : "answer cancel");
    line(save ? "key F2" : "key F3");
    if (save) {
      state(ok ? PoseCheck::SavedNow : PoseCheck::Unchanged);
      if (ok) poseFile = Saved;
    } else if (!ok || poseFile == Absent) {
      state(PoseCheck::Unchanged);
    } else {
      state(poseFile == Saved ? PoseCheck::LoadedSaved : PoseCheck::None);
    }
    line("answer ok");
  }

  std::mt19937 random;
  std::ostringstream script;
  std::vector<PoseCheck> stateChecks;
  enum { Absent, Unknown, Saved } poseFile;
};

std::vector<double> orientationsOf(const nlohmann::json& state) {
  std::vector<double> values;
  for (const auto& bone : state.at("bones")) {
    for (const auto& component : bone.at("orientation")) {
      values.push_back(component.is_number() ? component.get<double>() : std::nan(""));
    }
  }
  return values;
}

class PosingReplay : public ReplayDirectoryTest {
 protected:
  // Every state line shows finite orientations and IK distance, every saved pose loads back
  // to six decimals, and a cancelled or file-less action leaves the pose as it was.
  void expectSessionSound(const SessionScript& session) {
    const std::vector<nlohmann::json> states = run(session.text());
    ASSERT_EQ(states.size(), session.checks().size());
    std::vector<double> savedPose;
    for (size_t i = 0; i < states.size(); ++i) {
      const std::vector<double> pose = orientationsOf(states[i]);
      for (size_t k = 0; k < pose.size(); ++k) ASSERT_TRUE(std::isfinite(pose[k])) << "state " << i << ", value " << k;
      ASSERT_TRUE(states[i].at("ikDistance").is_number()) << "state " << i;
      switch (session.checks()[i]) {
        case PoseCheck::SavedNow: savedPose = pose; break;
        case PoseCheck::LoadedSaved:
          ASSERT_EQ(pose.size(), savedPose.size());
          for (size_t k = 0; k < pose.size(); ++k) EXPECT_NEAR(pose[k], savedPose[k], 5e-7 + 1e-12) << "state " << i;
          break;
        case PoseCheck::Unchanged: EXPECT_EQ(pose, orientationsOf(states[i - 1])) << "state " << i; break;
        case PoseCheck::None: break;
      }
    }
  }
};

TEST_F(PosingReplay, RandomSessionKeepsEveryOrientationFiniteAndEverySavedPoseLoadsBack) {
  SessionScript session(20240617u, false);
  session.sweepEveryBoneAndMode(32);
  session.anything(3000);
  expectSessionSound(session);
}

// A hand-edited pose file may hold quaternions of any norm, zero included; posing the bones
// it sets, and chains through them, must still give finite orientations.
TEST_F(PosingReplay, PoseFileWithDegenerateOrientationsStillPosesSoundly) {
  std::ofstream(directory / "Ilvan.txt") << "0 0 0 0 l_leg_lower\n"
                                            "0 0 0 2 hip\n"
                                            "1e300 0 0 1e300 l_arm_lower\n"
                                            "3e-310 0 0 0 torso\n"
                                            "0 0 5 0 r_leg_lower\n"
                                            "0 0 0 -1 flap1\n";
  SessionScript session(7u, true);
  session.line("key F3");
  session.sweepEveryBoneAndMode(32);
  session.line("key F3");
  session.anything(500);
  expectSessionSound(session);
}

}  // namespace
