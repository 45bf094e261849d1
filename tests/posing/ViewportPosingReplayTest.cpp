/*
 * Replays scripts of mouse, key and wheel input against the program and checks the states it
 * reports while posing in the viewport. A script holds one command per line, and run returns one
 * JSON state for each "state" in it. Cases that press on a bone first take a framed state, project
 * the bone's joint and tip into window pixels and write those pixels into a second script. That
 * works because both scripts begin with the same commands and so reach the same view and pose.
 * Scene y points down with the floor at 0, so the largest y of the model's bounds is its lowest
 * point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "posing/PosingFixture.h"
#include "posing/ReplayDirectory.h"
#include "posing/ScenePixels.h"
#include "support/TestFiles.h"

namespace {

using Json = nlohmann::json;

// The state lists a quaternion as x, y, z, w, the order the constructor takes.
Quaternion quat(const Json& q) {
  return {q[0].get<double>(), q[1].get<double>(), q[2].get<double>(), q[3].get<double>()};
}

int boneIndex(const Json& state, const std::string& name) {
  for (size_t i = 0; i < state["bones"].size(); ++i) {
    if (state["bones"][i]["name"] == name) return static_cast<int>(i);
  }
  // Fails the test but returns a valid index, so the caller's lookups still find a bone and the
  // message names the missing one.
  ADD_FAILURE() << name << " not found";
  return 0;
}

Vector3 joint(const Json& state, const std::string& name) {
  return vec(state["bones"][boneIndex(state, name)]["joint"]);
}
Vector3 tip(const Json& state, const std::string& name) { return vec(state["bones"][boneIndex(state, name)]["tip"]); }

class ViewportPosing : public ReplayDirectoryTest {
 protected:
  // The state after the script's start: the character framed in orbit mode.
  Json framed() {
    // A run that gave no state yields a null value. Callers check for it before they read bones
    // from it.
    const std::vector<Json> states = run("char f\nframe\nstate\n");
    return states.empty() ? Json() : states.back();
  }
};

// A reach toward a pointer moved by an offset (pixels) from where it grabbed the right hand.
struct ReachCase {
  const char* name;
  // Offsets in window pixels with y down, so dy -60 lies above the grabbed point.
  int dx;
  int dy;
  bool reachable;
};

using tablerows::operator<<;

const ReachCase reachCases[] = {
    {"UpAndIn", 25, -60, true},
    {"OutToTheSide", -40, -20, true},
    {"UpALittle", 10, -15, true},
    {"FarAway", -300, -250, false},
};

class ViewportReach : public ViewportPosing, public ::testing::WithParamInterface<ReachCase> {};

}  // namespace

TEST_P(ViewportReach, TheTipLandsOnAReachablePointerAndPointsAtAnUnreachableOne) {
  const Json start = framed();
  ASSERT_FALSE(start.is_null());
  // Halfway between joint and tip, so that the press lands on the hand itself and not on a joint
  // shared with its neighbour.
  const Pixel grab = project(start, (joint(start, "r_hand") + tip(start, "r_hand")) * 0.5);
  // Rounded before the offset is added, because the script can press only whole pixels. The checks
  // below then compare with the very pixel that was sent.
  const Pixel pointer{std::round(grab.x) + GetParam().dx, std::round(grab.y) + GetParam().dy};
  // Ctrl is held just for the press that starts the reach and let go before the move. The three
  // states are taken during the drag, after the button is released and after Ctrl+Z.
  const std::vector<Json> states =
      run("char f\nframe\nctrl down\ndown left " + at(grab) + "\nctrl up\nmove " + at(pointer) + "\nstate\nup left " +
          at(pointer) + "\nstate\nctrl down\nkey Z\nstate\n");
  ASSERT_EQ(states.size(), 3u);
  const Json& reached = states[0];
  EXPECT_EQ(reached["selectedBone"], "r_hand");
  const Pixel shown = project(reached, tip(reached, "r_hand"));
  if (GetParam().reachable) {
    // A pixel's centre lies half a pixel in from its corner, hence the 0.5. The tip has to come
    // within one pixel of it.
    EXPECT_LE(std::hypot(shown.x - (pointer.x + 0.5), shown.y - (pointer.y + 0.5)), 1.0);
  } else {
    const Pixel shoulder = project(reached, joint(reached, "r_arm_upper"));
    // A target out of reach is judged by direction only: seen from the shoulder, the tip and the
    // pointer must lie on the same line within half a degree. Both angles are measured with y
    // down, so they compare directly.
    const double toTip = std::atan2(shown.y - shoulder.y, shown.x - shoulder.x);
    const double toPointer = std::atan2(pointer.y + 0.5 - shoulder.y, pointer.x + 0.5 - shoulder.x);
    EXPECT_NEAR(toTip, toPointer, 0.5 * degreesToRadians);
  }
  // The whole drag counts as a single undo step.
  EXPECT_EQ(states[1]["undoSteps"], 1);
  EXPECT_EQ(states[2]["bones"], start["bones"]) << "undo gives the start pose back bit for bit";
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewportReach, ::testing::ValuesIn(reachCases), caseName<ReachCase>);

TEST_F(ViewportPosing, AReachedHandFollowsTheForearmUnlessShiftKeepsItsTurnInTheScene) {
  const Json start = framed();
  ASSERT_FALSE(start.is_null());
  const Json& startHand = start["bones"][boneIndex(start, "r_hand")];
  // The direction in the scene, to set against the stored orientation, which is relative to the
  // forearm. With Shift the first must stay and without it the second, and the two cannot both
  // stay once the forearm has turned.
  const Vector3 startDirection = (tip(start, "r_hand") - joint(start, "r_hand")).normalized();
  const Pixel grab = project(start, (joint(start, "r_hand") + tip(start, "r_hand")) * 0.5);
  const Pixel pointer{std::round(grab.x) + 25, std::round(grab.y) - 60};
  for (const bool shift : {false, true}) {
    const std::string held = shift ? "shift down\n" : "";
    const std::vector<Json> states =
        run("char f\nframe\nctrl down\n" + held + "down left " + at(grab) + "\nmove " + at(pointer) + "\nstate\n");
    ASSERT_EQ(states.size(), 1u);
    const Json& reached = states[0];
    const Pixel shown = project(reached, tip(reached, "r_hand"));
    EXPECT_LE(std::hypot(shown.x - (pointer.x + 0.5), shown.y - (pointer.y + 0.5)), 1.0) << "shift " << shift;
    const Json& hand = reached["bones"][boneIndex(reached, "r_hand")];
    const Vector3 direction = (tip(reached, "r_hand") - joint(reached, "r_hand")).normalized();
    if (shift) {
      EXPECT_TRUE(nearVector(direction, startDirection, 1e-9)) << "the hand keeps its turn in the scene";
    } else {
      EXPECT_EQ(hand["orientation"], startHand["orientation"]) << "the hand keeps its turn on the forearm";
      // A dot product below the cosine of 5 degrees means the hand has turned by more than 5
      // degrees. Without this a reach that barely moved the forearm would pass as well.
      EXPECT_LT(direction.dot(startDirection), std::cos(5.0 * degreesToRadians)) << "and turns with it";
    }
  }
}

// A Ctrl drag that begins beside every bone turns nothing (no undo step either), where the
// same drag without Ctrl turns the selected bone.
TEST_F(ViewportPosing, ACtrlDragThatMissesEveryBoneMovesNothing) {
  // Begins at (8, 8), in the corner beside the figure. The same text is used with and without
  // Ctrl, so the last state proves that this drag does turn a bone when Ctrl is not involved.
  const std::string drag = "down left 8 8\nmove 60 60\nmove 200 150\nup left 200 150\n";
  const std::vector<Json> states =
      run("char f\nframe\nchar ]\nchar ]\nstate\nctrl down\n" + drag + "ctrl up\nframe\nstate\n" + drag + "state\n");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[1]["bones"], states[0]["bones"]);
  EXPECT_EQ(states[1]["modelPosition"], states[0]["modelPosition"]);
  EXPECT_EQ(states[1]["selectedBone"], states[0]["selectedBone"]);
  EXPECT_EQ(states[1]["undoSteps"], states[0]["undoSteps"]);
  EXPECT_NE(states[2]["bones"], states[1]["bones"]) << "without Ctrl the drag turns the selected bone";
}

// While Ctrl is held the bone under the pointer is tinted, in plain and in supersampled frames;
// off every bone, without Ctrl, or once Ctrl is let go, the frame is the one drawn without it,
// byte for byte.
TEST_F(ViewportPosing, HoldingCtrlHighlightsTheBoneUnderThePointerAndNothingElse) {
  const Json start = framed();
  ASSERT_FALSE(start.is_null());
  const Pixel grab = project(start, (joint(start, "r_hand") + tip(start, "r_hand")) * 0.5);
  const std::string onHand = at(grab);
  for (const std::string frames : {"plain", "supersampled"}) {
    SCOPED_TRACE(frames);
    // Four pictures: the pointer on the hand without Ctrl, with Ctrl, with Ctrl at the empty
    // corner, and back on the hand after Ctrl is let go. The frame before each screenshot draws
    // the latest input.
    run(std::string(frames == "plain" ? "" : "char a\n") + "char f\nframe\nmove " + onHand +
        "\nframe\nscreenshot plain.png\nctrl down\nframe\nscreenshot hover.png\n"
        "move 8 8\nframe\nscreenshot off.png\nmove " +
        onHand + "\nctrl up\nframe\nscreenshot released.png\n");
    const DecodedPng plain = readPngFile(directory / "plain.png");
    const DecodedPng hover = readPngFile(directory / "hover.png");
    ASSERT_TRUE(plain.ok && hover.ok);
    EXPECT_EQ(readPngFile(directory / "off.png").rgba, plain.rgba) << "Ctrl held off every bone";
    EXPECT_EQ(readPngFile(directory / "released.png").rgba, plain.rgba) << "Ctrl let go";
    // Every changed pixel is nearer the yellow tint than it was, and lies about the hand.
    const Pixel wrist = project(start, joint(start, "r_hand"));
    const Pixel fingers = project(start, tip(start, "r_hand"));
    // Sums the distances of red, green and blue from the tint (255, 230, 51), so a smaller value
    // means a colour closer to it.
    const auto nearTint = [](const uint8_t* p) {
      return std::abs(p[0] - 255) + std::abs(p[1] - 230) + std::abs(p[2] - 51);
    };
    int changed = 0;
    for (int y = 0; y < plain.height; ++y) {
      for (int x = 0; x < plain.width; ++x) {
        // Four bytes per pixel, row after row: in a picture 640 wide, pixel (10, 2) starts at byte
        // (2 * 640 + 10) * 4 = 5160.
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(plain.width) + static_cast<size_t>(x)) * 4;
        // Compares the three colour bytes and leaves alpha out.
        if (std::equal(&plain.rgba[at], &plain.rgba[at] + 3, &hover.rgba[at])) continue;
        ++changed;
        EXPECT_LT(nearTint(&hover.rgba[at]), nearTint(&plain.rgba[at])) << x << ", " << y;
        // The hand is wider than the line from its joint to its tip, so the box around the two
        // projected points gets 25 pixels on each side.
        EXPECT_TRUE(x >= std::min(wrist.x, fingers.x) - 25 && x <= std::max(wrist.x, fingers.x) + 25 &&
                    y >= std::min(wrist.y, fingers.y) - 25 && y <= std::max(wrist.y, fingers.y) + 25)
            << x << ", " << y << " is far from the hand";
      }
    }
    // The checks in the loop run only for changed pixels, so without this count two equal pictures
    // would pass.
    EXPECT_GT(changed, 20) << "the hand under the pointer is highlighted";
  }
}

// Every corner of the state's model box within the scene's viewport.
::testing::AssertionResult boxInView(const Json& state) {
  const Vector3 low = vec(state["modelBounds"]["min"]);
  const Vector3 high = vec(state["modelBounds"]["max"]);
  // The three bits of the number choose the high or the low value of x, y and z: corner 5 is high
  // x, low y, high z.
  for (int corner = 0; corner < 8; ++corner) {
    const Pixel p =
        project(state, {corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z});
    if (!(p.x >= 0.0 && p.x <= 640.0 && p.y >= 0.0 && p.y <= 480.0))
      return ::testing::AssertionFailure() << "corner " << corner << " at " << p.x << ", " << p.y;
  }
  return ::testing::AssertionSuccess();
}

// Takes the source tree from the environment, or else the working directory, so without the
// variable the test has to run from the source tree.
std::string sourcePose(const char* name) {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/poses/" + name + ".txt";
}

// Standing, and lying along the line of sight when framed, so that the orbit turns it across.
TEST_F(ViewportPosing, OrbitingKeepsTheCharacterCentredAtEveryYaw) {
  for (const std::string& start : {std::string(), "apply " + sourcePose("lie") + "\n"}) {
    SCOPED_TRACE(start);
    std::string script = start + "char f\nframe\n";
    // 100 pixels across turn the camera by 30 degrees: twelve drags go round once.
    for (int turn = 0; turn < 12; ++turn)
      script += "down right 200 200\nmove 300 200\nup right 300 200\nframe\nstate\n";
    // The thirteenth drag goes 80 pixels up instead of across and so checks the centring at
    // another tilt as well.
    script += "down right 300 200\nmove 300 120\nup right 300 120\nframe\nstate\n";
    const std::vector<Json> states = run(script);
    ASSERT_EQ(states.size(), 13u);
    for (const Json& state : states) {
      const Pixel centre = project(state, vec(state["orbitCentre"]));
      EXPECT_NEAR(centre.x, 320.0, 0.5) << "yaw " << state["cameraYaw"];
      EXPECT_NEAR(centre.y, 240.0, 0.5) << "yaw " << state["cameraYaw"];
      EXPECT_TRUE(boxInView(state)) << "yaw " << state["cameraYaw"];
    }
    // The twelfth state closes the circle. Its yaw reads 360 and not 0, as the angle adds up
    // without wrapping.
    EXPECT_NEAR(states[11]["cameraYaw"].get<double>(), 360.0, 1e-3);
  }
}

// Framed standing, the character lies down (a library pose) and then walks away (a motion of
// two keys 700 units apart): the orbit centre follows it, and it stays in view.
TEST_F(ViewportPosing, TheOrbitFollowsAPoseAppliedAndAMotionWalkingAway) {
  std::string script =
      "char f\nframe\nchar k\ntime 1\nchar t\ndown left 300 200\nmove 1000 200\nup left 1000 200\n"
      "char t\nchar k\n";
  // Five states at times 0, 0.25, 0.5, 0.75 and 1, from the first key to the second. The lying
  // pose is then applied back at time 0 and gives the sixth.
  for (int step = 0; step <= 4; ++step) script += "time " + std::to_string(0.25 * step) + "\nframe\nstate\n";
  script += "time 0\napply " + sourcePose("lie") + "\nframe\nstate\n";
  const std::vector<Json> states = run(script);
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[4]["modelPosition"][0], 700.0);
  for (const Json& state : states) {
    EXPECT_TRUE(boxInView(state)) << "at x " << state["modelPosition"][0];
    const Pixel centre = project(state, vec(state["orbitCentre"]));
    EXPECT_NEAR(centre.x, 320.0, 0.5);
  }
  // Minimum plus maximum, halved below, is the middle of the box. The orbit centre must match it
  // for the new pose and not for the one that was framed.
  const Vector3 lying = vec(states[5]["modelBounds"]["min"]) + vec(states[5]["modelBounds"]["max"]);
  EXPECT_TRUE(nearVector(vec(states[5]["orbitCentre"]), lying * 0.5, 1e-9)) << "centred on the lying figure";
}

TEST_F(ViewportPosing, TheWheelInAndOutGivesTheDistanceBackExactly) {
  // Runs once with the program's own camera and once in orbit mode. In the first the eye is 1280
  // units further away than cameraDistance says, so that amount is added before ratios are
  // compared.
  for (const bool orbit : {false, true}) {
    const std::string mode = orbit ? "char f\n" : "";
    const std::vector<Json> states =
        run(mode +
            "state\nwheel 1\nstate\nwheel -1\nstate\nwheel 7\nwheel -3\nwheel -4\nstate\nwheel -5\nwheel 5\nstate\n");
    ASSERT_EQ(states.size(), 5u);
    const double start = states[0]["cameraDistance"].get<double>();
    const double eye = orbit ? start : start + 1280.0;
    const double nearer = states[1]["cameraDistance"].get<double>() + (orbit ? 0.0 : 1280.0);
    // One notch divides the eye's distance by 1.1.
    EXPECT_NEAR(nearer, eye / 1.1, 1e-9) << "a notch toward the screen";
    // In each of these states the notches so far add up to zero, as in 7 - 3 - 4. The comparison
    // is exact, so a distance that gathers rounding errors from notch to notch does not pass.
    for (size_t i : {2u, 3u, 4u}) EXPECT_EQ(states[i]["cameraDistance"].get<double>(), start) << "orbit " << orbit;
  }
}

// However far the wheel turns, the eye stays a finite distance from the centre, at least one
// unit, and the first notch back moves it again.
TEST_F(ViewportPosing, TheWheelKeepsTheEyeAFiniteDistanceAwayThatTurningBackChanges) {
  for (const bool orbit : {false, true}) {
    SCOPED_TRACE(orbit ? "orbiting" : "the program's camera");
    std::string script = orbit ? "char f\n" : "";
    for (int i = 0; i < 12; ++i) script += "wheel 1000\n";
    script += "state\nwheel -1\nstate\n";
    for (int i = 0; i < 30; ++i) script += "wheel -1000\n";
    script += "state\nwheel 1\nstate\n";
    const std::vector<Json> states = run(script);
    ASSERT_EQ(states.size(), 4u);
    std::vector<double> eyes;
    for (const Json& state : states) {
      // nlohmann/json writes an infinite or NaN number as null. This stops at such a value before
      // get would throw on it.
      ASSERT_TRUE(state["cameraDistance"].is_number()) << state["cameraDistance"];
      eyes.push_back(state["cameraDistance"].get<double>() + (orbit ? 0.0 : 1280.0));
    }
    EXPECT_GE(eyes[0], 1.0);
    // After 12000 notches inward a single notch back must already change the distance by the full
    // factor of 1.1, so turns beyond the limit are not saved up. The tolerance grows with the
    // distance.
    EXPECT_NEAR(eyes[1], eyes[0] * 1.1, 1e-9 * eyes[1]) << "the first notch out";
    EXPECT_LE(eyes[2], 1e6);
    EXPECT_NEAR(eyes[3], eyes[2] / 1.1, 1e-9 * eyes[2]) << "the first notch in";
  }
}

// The first drag lifts the model and the second turns a bone, so the lowest vertex has to be found
// in the posed figure. The state before the drop must lie more than 20 units above the floor, or
// the drop would have little to do.
TEST_F(ViewportPosing, DropToFloorPutsTheLowestVertexOnTheFloorAsOneStep) {
  const std::vector<Json> states =
      run("char t\ndown left 300 300\nmove 340 230\nup left 340 230\nchar t\nchar ]\nchar space\n"
          "down left 300 300\nmove 300 260\nup left 300 260\nstate\nchar g\nstate\n");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_LT(states[0]["modelBounds"]["max"][1].get<double>(), -20.0);
  EXPECT_NEAR(states[1]["modelBounds"]["max"][1].get<double>(), 0.0, 1e-9);
  EXPECT_EQ(states[1]["undoSteps"].get<int>(), states[0]["undoSteps"].get<int>() + 1);
}

TEST_F(ViewportPosing, RestOrientationAndRestPoseGiveTheStartPoseBitForBitInOneStepEach) {
  std::string script = "state\nchar t\ndown left 300 300\nmove 320 280\nup left 320 280\nchar t\n";
  // Twenty bones are turned one after another, with a change of drag mode between them, so that
  // the pose differs from the start in many places before anything is reset.
  for (int bone = 0; bone < 20; ++bone)
    script += "char ]\ndown left 300 300\nmove 337 271\nup left 337 271\nchar space\n";
  script +=
      "state\nctrl down\nkey BACKSPACE\nctrl up\nstate\nctrl down\nshift down\nkey BACKSPACE\nshift up\nctrl up\nstate\n";
  const std::vector<Json> states = run(script);
  ASSERT_EQ(states.size(), 4u);
  const Json& start = states[0];
  const Json& posed = states[1];
  const int selected = posed["selectedBoneIndex"].get<int>();
  // Makes sure that the selected bone has really left its start orientation; otherwise the reset
  // of that bone would prove nothing.
  ASSERT_NE(posed["bones"][selected]["orientation"], start["bones"][selected]["orientation"]);
  for (size_t i = 0; i < start["bones"].size(); ++i) {
    // Ctrl+Backspace resets the selected bone alone, so the others are expected as they were
    // posed. With Shift added the whole pose and the model's position go back, in a second undo
    // step.
    const Json& expected = static_cast<int>(i) == selected ? start["bones"][i] : posed["bones"][i];
    EXPECT_EQ(states[2]["bones"][i]["orientation"], expected["orientation"]) << i;
  }
  EXPECT_EQ(states[2]["undoSteps"].get<int>(), posed["undoSteps"].get<int>() + 1);
  EXPECT_EQ(states[3]["bones"], start["bones"]);
  EXPECT_EQ(states[3]["modelPosition"], start["modelPosition"]);
  EXPECT_EQ(states[3]["undoSteps"].get<int>(), posed["undoSteps"].get<int>() + 2);
}

namespace {

// The unit turn from a bone's frame to the scene, from the orientations (or rest orientations)
// of the state's bones, following the sample's parents.
Quaternion worldTurn(const Json& state, const std::vector<int>& chain, const char* which) {
  // Multiplies from the root downwards, each bone's turn on the right of its parent's, so the
  // chain must list parents first. Each quaternion is normalised before it is used, so the product
  // stays a pure rotation.
  Quaternion turn = identity;
  for (int bone : chain) {
    Quaternion q = quat(state["bones"][bone][which]);
    q.normalize();
    turn = turn * q;
  }
  return turn;
}

// The bones from the root down to the bone with that name, in the sample's hierarchy.
std::vector<int> chainTo(const Json& state, const std::string& name) {
  const std::vector<std::string> arm = {"root", "hip", "torso"};
  std::vector<std::string> names;
  // The first two characters are the side: "r_leg_upper" gives root, hip, r_leg, r_leg_upper. A
  // name with "arm" in it takes the longer way through the torso and two more arm bones, and other
  // names are treated as legs.
  if (name.find("arm") != std::string::npos) {
    names = {"root",
             "hip",
             "torso",
             name.substr(0, 2) + "arm1",
             name.substr(0, 2) + "arm2",
             name.substr(0, 2) + "arm_upper"};
  } else {
    names = {"root", "hip", name.substr(0, 2) + "leg", name.substr(0, 2) + "leg_upper"};
  }
  std::vector<int> chain;
  for (const std::string& each : names) chain.push_back(boneIndex(state, each));
  return chain;
}

}  // namespace

TEST_F(ViewportPosing, RandomDragsWithLimitsNeverFoldAKneeForwardOrAnElbowBackward) {
  // The fixed seed gives the same numbers in each run with one standard library. The distributions
  // may map them differently in another library, so the test must not depend on particular drags.
  std::mt19937 random(2718u);
  std::uniform_int_distribution<int> step(-60, 60);
  std::uniform_int_distribution<int> mode(0, 5);
  std::ostringstream script;
  script << "char l\nchar f\nframe\nstate\n";
  // Every bone from the arms down to the toes, in every mode, then reaches on the limbs.
  for (int bone = 0; bone < 32; ++bone) {
    script << "char ]\n";
    for (int drag = 0; drag < 6; ++drag) {
      const int m = mode(random);
      // One draw in six, on average, asks for the chain drag, and the others step to the next drag
      // mode.
      if (m == 4) script << "char i\n";
      else script << "char space\n";
      script << "down left 320 240\n";
      for (int move = 0; move < 4; ++move) script << "move " << 320 + step(random) << ' ' << 240 + step(random) << "\n";
      script << "up left 300 200\nstate\n";
    }
  }
  // The points are pressed with Ctrl to start a reach on whatever lies there. The moves are three
  // times as wide as before, up to 180 pixels each way, to pull the limbs to their limits.
  for (const char* grab : {"250 250", "390 255", "305 400", "340 400", "262 230"}) {
    for (int drag = 0; drag < 3; ++drag) {
      script << "ctrl down\ndown left " << grab << "\nctrl up\n";
      for (int move = 0; move < 4; ++move)
        script << "move " << 320 + 3 * step(random) << ' ' << 240 + 3 * step(random) << "\n";
      script << "up left 300 200\nstate\n";
    }
  }
  const std::vector<Json> states = run(script.str());
  // The script asks for 1 + 32 * 6 + 5 * 3 = 208 states. The bound only makes sure that the checks
  // below have plenty to look at.
  ASSERT_GT(states.size(), 100u);
  const Json& start = states[0];
  struct Hinge {
    const char* lower;
    double towardFront;
  };
  for (const Hinge& hinge :
       {Hinge{"l_arm_lower", 1.0}, Hinge{"r_arm_lower", 1.0}, Hinge{"l_leg_lower", -1.0}, Hinge{"r_leg_lower", -1.0}}) {
    const std::string upperName = std::string(hinge.lower).replace(std::string(hinge.lower).find("lower"), 5, "upper");
    const std::vector<int> chain = chainTo(start, upperName);
    // The scene's front, -z, expressed in the upper bone's frame at rest; the conjugate is the
    // inverse of a unit turn. Turned by the posed bone further down, it tells where the front of
    // that limb has gone.
    const Vector3 frontHere = worldTurn(start, chain, "restOrientation").conjugate().rotate({0.0, 0.0, -1.0});
    for (const Json& state : states) {
      const Vector3 upper = (tip(state, upperName) - joint(state, upperName)).normalized();
      const Vector3 lower = (tip(state, hinge.lower) - joint(state, hinge.lower)).normalized();
      const Vector3 front = worldTurn(state, chain, "orientation").rotate(frontHere);
      // Both directions lose their part along the upper bone, so only the sideways lean remains.
      // It is positive when the lower bone leans toward the front, negative when it leans to the
      // back and zero for a straight limb, which is why a tiny negative value is let through.
      const double lean = (lower - upper * lower.dot(upper)).dot(front - upper * front.dot(upper));
      ASSERT_GE(lean * hinge.towardFront, -1e-6) << hinge.lower << " folds the wrong way";
      // The dot product of the two directions falls as the bend grows, so staying above this
      // cosine keeps the bend at 150 degrees or less, with half a degree to spare.
      ASSERT_GE(upper.dot(lower), std::cos(150.5 * degreesToRadians)) << hinge.lower << " folds beyond 150 degrees";
    }
  }
}

TEST_F(ViewportPosing, PinnedFeetStayWhileTheHipsMove) {
  const std::vector<Json> states = run(
      // The hip twists 30 degrees about its length (roll); the model goes down 60 and aside 10;
      // the hip leans 6 degrees (heading); with the limits on the model moves again.
      "state\nchar p\nchar ]\nchar space\nchar space\ndown left 300 300\nmove 315 300\nmove 330 300\nup left 330 300\n"
      "state\nchar t\ndown left 300 300\nmove 300 330\nmove 310 360\nup left 310 360\nchar t\nstate\n"
      "char space\nchar space\ndown left 300 300\nmove 303 300\nmove 306 300\nup left 306 300\nstate\n"
      "char l\nchar t\ndown left 300 300\nmove 290 320\nup left 290 320\nstate\n");
  ASSERT_EQ(states.size(), 5u);
  // Each state is compared with the very first one, not with the one before, so a slow drift of
  // the feet over several moves would show too.
  for (size_t i = 1; i < states.size(); ++i) {
    for (const char* ankle : {"l_boot1", "r_boot1"}) {
      EXPECT_LT((joint(states[i], ankle) - joint(states[0], ankle)).length(), 0.5) << ankle << " after step " << i;
    }
  }
  // Feet that stay put mean little if the body never moved; the model went down by 60, so the hip
  // joint must be more than 40 units from its start.
  EXPECT_GT((joint(states[2], "l_leg_upper") - joint(states[0], "l_leg_upper")).length(), 40.0) << "the hips moved";
}

// The panel at 640 by 480 with Bones open: the selected bone's first angle field is at
// (476, 248); with Bones folded (a click on its header at 437, 49) it is at (476, 105).
TEST_F(ViewportPosing, AnAngleFieldTakesTypingOnASingleClick) {
  // Press and release come in separate frames at one spot, and further frames pass before the
  // typing, as with a real single click.
  const std::vector<Json> states = run(
      "key F1\nframe\ndown left 476 248\nframe\nup left 476 248\nframe\nframe\ntype 30\nkey RETURN\nframe\nstate\n");
  ASSERT_EQ(states.size(), 1u);
  const Quaternion root = quat(states[0]["bones"][0]["orientation"]);
  // A turn of 30 degrees about y has sin 15 = 0.2588 as its y part and cos 15 = 0.9659 as its
  // scalar.
  EXPECT_NEAR(root.y, std::sin(15.0 * degreesToRadians), 1e-12);
  EXPECT_NEAR(root.w, std::cos(15.0 * degreesToRadians), 1e-12);
  EXPECT_EQ(states[0]["undoSteps"], 1);
}

TEST_F(ViewportPosing, WithLimitsAHingeIsTypedAsOneBendHeldInItsRange) {
  std::string script = "char l\nkey F1\nframe\ndown left 437 49\nup left 437 49\nframe\n";
  // Seventeen steps from the first selected bone reach the right forearm. The loop over the states
  // checks the name, so a change in the sample's bone order is reported and not measured on
  // another bone.
  for (int bone = 0; bone < 17; ++bone) script += "char ]\n";
  for (const char* bend : {"95", "200", "-40"}) {
    script += std::string("frame\ndown left 476 105\nframe\nup left 476 105\nframe\nframe\ntype ") + bend +
              "\nkey RETURN\nframe\nstate\n";
  }
  const std::vector<Json> states = run(script);
  ASSERT_EQ(states.size(), 3u);
  // The range of this hinge is 0 to 150 degrees: 95 is kept, 200 is held at 150 and -40 at 0.
  const double kept[] = {95.0, 150.0, 0.0};
  for (size_t i = 0; i < states.size(); ++i) {
    ASSERT_EQ(states[i]["selectedBone"], "r_arm_lower");
    const Vector3 upper = (tip(states[i], "r_arm_upper") - joint(states[i], "r_arm_upper")).normalized();
    const Vector3 lower = (tip(states[i], "r_arm_lower") - joint(states[i], "r_arm_lower")).normalized();
    // Rounding can carry the dot product of two unit vectors slightly past 1 when the arm is
    // straight, and acos would then give NaN, so it is clamped first.
    EXPECT_NEAR(std::acos(std::clamp(upper.dot(lower), -1.0, 1.0)) / degreesToRadians, kept[i], 1e-6) << i;
  }
}

// F2 keeps where the model was moved to and F3 puts it back there; a library pose without a
// placement sets a model that stood on the floor back on it, and leaves one in the air in place.
TEST_F(ViewportPosing, APoseFileKeepsThePlacementAndAPoseWithoutOneKeepsTheFloor) {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  // Stops here when the variable is not set, since the next line builds a string from it and a
  // null pointer must not reach that.
  ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  const std::string kneel = std::string("apply ") + source + "/poses/kneel.txt\nstate\n";
  const std::string moved = "char t\ndown left 300 200\nmove 340 150\nup left 340 150\nchar t\n";
  // The states follow the saving, the reset of the whole pose, the loading and the kneeling pose.
  // Each "answer ok" stands before the key that needs it.
  const std::vector<Json> states =
      run(moved +
          "answer ok\nkey F2\nstate\nctrl down\nshift down\nkey BACKSPACE\nshift up\nctrl up\nstate\n"
          "answer ok\nkey F3\nstate\n" +
          kneel);
  ASSERT_EQ(states.size(), 4u);
  const Vector3 placed = vec(states[0]["modelPosition"]);
  // The drag from (300, 200) to (340, 150) moves the model by 40 across and 50 up, which is -50 as
  // y points down.
  EXPECT_EQ(placed.x, 40.0);
  EXPECT_EQ(placed.y, -50.0);
  EXPECT_EQ(states[1]["modelPosition"], Json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_EQ(states[2]["modelPosition"], states[0]["modelPosition"]) << "loaded back where it was saved";
  EXPECT_EQ(states[3]["modelPosition"], states[0]["modelPosition"]) << "a model in the air stays where it is";
  EXPECT_NE(states[3]["bones"], states[2]["bones"]);

  // A second run applies the same pose to a model that has not been moved. Kneeling changes the
  // height of the figure, so it takes a shift in y to stand it on the floor, while x and z stay 0.
  const std::vector<Json> grounded = run(kneel);
  ASSERT_EQ(grounded.size(), 1u);
  EXPECT_NEAR(grounded[0]["modelBounds"]["max"][1].get<double>(), 0.0, 1e-9)
      << "the kneeling model stands on the floor";
  EXPECT_EQ(grounded[0]["modelPosition"][0], 0.0);
  EXPECT_EQ(grounded[0]["modelPosition"][2], 0.0);
}

// Every starter pose applied to the sample standing on the floor leaves it on the floor.
TEST_F(ViewportPosing, EveryStarterPoseAppliedStandsSitsOrLiesOnTheFloor) {
  const std::vector<const char*> poses = {"stand",  "walk", "run",   "sit-chair",    "sit-floor", "kneel",
                                          "crouch", "wave", "point", "arms-crossed", "jump",      "lie"};
  std::string script;
  // Ctrl+Z after each state takes the pose back, so each one starts from the standing figure and
  // the undo count reads 1 every time.
  for (const char* pose : poses) script += "apply " + sourcePose(pose) + "\nstate\nctrl down\nkey Z\nctrl up\n";
  const std::vector<Json> states = run(script);
  ASSERT_EQ(states.size(), poses.size());
  for (size_t i = 0; i < poses.size(); ++i) {
    EXPECT_NEAR(states[i]["modelBounds"]["max"][1].get<double>(), 0.0, 1.0) << poses[i];
    EXPECT_EQ(states[i]["undoSteps"], 1) << poses[i];
  }
}
