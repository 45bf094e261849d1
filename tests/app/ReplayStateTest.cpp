/*
 * Checks the JSON text that replayStateJson makes from a session and a list of message boxes. The
 * tests change the fixture's session or model, ask for the text and parse it back, so text that
 * isn't valid JSON fails at the parse. They cover the order of the keys, numbers surviving the
 * round trip, the escaping of awkward text and the role of a bone. Order is checked through
 * ordered_json, since the plain json type sorts its keys.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/ReplayState.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"

namespace {

using ReplayStateTest = ShellTest;

TEST_F(ReplayStateTest, HoldsEveryKeyInOrder) {
  // The empty list means that no message box has been shown, which the empty messageBoxes array
  // below confirms.
  const nlohmann::ordered_json state = nlohmann::ordered_json::parse(replayStateJson(session(), {}));
  std::vector<std::string> keys;
  for (const auto& item : state.items()) keys.push_back(item.key());
  const std::vector<std::string> expected = {"title",
                                             "viewport",
                                             "currentModelIndex",
                                             "currentModel",
                                             "selectedBoneIndex",
                                             "selectedBone",
                                             "dragMode",
                                             "dragModeName",
                                             "cameraYaw",
                                             "cameraPitch",
                                             "cameraDistance",
                                             "clipPlanePosition",
                                             "clipPlaneAngleX",
                                             "clipPlaneAngleZ",
                                             "supersampling",
                                             "clipPlaneMode",
                                             "softShadows",
                                             "moveModelMode",
                                             "wireframe",
                                             "dragging",
                                             "dragStartedWithRight",
                                             "lastMouse",
                                             "ikDistance",
                                             "statusMessage",
                                             "modelPosition",
                                             "undoSteps",
                                             "redoSteps",
                                             "panelVisible",
                                             "time",
                                             "keys",
                                             "playing",
                                             "orbitCharacter",
                                             "feetPinned",
                                             "jointLimits",
                                             "floorGrid",
                                             "readableOverlays",
                                             "sceneViewport",
                                             "orbitCentre",
                                             "modelBounds",
                                             "bones",
                                             "statusLines",
                                             "messageBoxes",
                                             "library",
                                             "reference"};
  // The whole lists are compared, so a key that is added, dropped or moved fails here, and the
  // expected list must change together with the state.
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(state["currentModel"], "Ilvan");
  EXPECT_EQ(state["selectedBone"], "root");
  EXPECT_EQ(state["dragModeName"], "heading");
  EXPECT_EQ(state["cameraDistance"], 500.0);
  EXPECT_EQ(state["clipPlanePosition"], nlohmann::json::parse("[0.0, 0.0, -400.0]"));
  EXPECT_EQ(state["bones"].size(), static_cast<size_t>(fixtureBoneCount));
  EXPECT_EQ(state["bones"][3]["name"], "head");
  EXPECT_TRUE(state["messageBoxes"].empty());
  // Two ordered_json objects are equal only if their keys also come in the same order, so this
  // fixes the order inside reference too.
  EXPECT_EQ(state["reference"], nlohmann::ordered_json::parse(R"({"path": "", "shown": true, "opacity": 1.0})"));
}

TEST_F(ReplayStateTest, NumbersReadBackExactlyAndNonFiniteOnesAreNull) {
  // The sum is 0.30000000000000004, which takes 17 significant digits to write. With 16 it would
  // read back as 0.3, a different double.
  session().interaction.cameraYaw = 0.1 + 0.2;
  session().interaction.cameraPitch = -1.0 / 3.0;
  // The smallest positive double, which a writer that drops subnormal numbers would turn into 0.
  session().interaction.ikDistance = 5e-324;
  // JSON has no way to write NaN or infinity, so such values are expected as null and the text
  // stays parseable.
  session().interaction.clipPlaneAngleX = std::numeric_limits<double>::quiet_NaN();
  session().interaction.clipPlaneAngleZ = -std::numeric_limits<double>::infinity();
  // The first value is the next double above 1, about 1.0000000000000002. The infinity sits among
  // finite numbers to show that only its own element becomes null, not the whole orientation.
  model().bone(1).orientation = {std::nextafter(1.0, 2.0), std::numeric_limits<double>::infinity(), 1e300, -0.0};
  session().interaction.lastMouseX = -32768;
  const nlohmann::json state = nlohmann::json::parse(replayStateJson(session(), {}));
  EXPECT_EQ(state["cameraYaw"].get<double>(), 0.1 + 0.2);
  EXPECT_EQ(state["cameraPitch"].get<double>(), -1.0 / 3.0);
  EXPECT_EQ(state["ikDistance"].get<double>(), 5e-324);
  EXPECT_TRUE(state["clipPlaneAngleX"].is_null());
  EXPECT_TRUE(state["clipPlaneAngleZ"].is_null());
  const nlohmann::json& orientation = state["bones"][1]["orientation"];
  EXPECT_EQ(orientation[0].get<double>(), std::nextafter(1.0, 2.0));
  EXPECT_TRUE(orientation[1].is_null());
  EXPECT_EQ(orientation[2].get<double>(), 1e300);
  // -0.0 equals 0.0 in a comparison, so only the sign bit shows that the minus survived. It also
  // has to be written as a floating-point number, because the parser reads a plain "-0" as the
  // integer 0.
  EXPECT_TRUE(std::signbit(orientation[3].get<double>()));
  EXPECT_EQ(state["lastMouse"][0], -32768);
}

TEST_F(ReplayStateTest, TextsAreEscapedAndBoxesListed) {
  model().name = "Quote\"Back\\slash";
  // The status message is a fixed char array, so sizeof gives its full size as the limit. The line
  // feed at the end is a control character, which a JSON string may hold only in escaped form.
  std::snprintf(session().interaction.statusMessage, sizeof session().interaction.statusMessage, "angle: %g\n", 0.5);
  // The byte ff can't occur in UTF-8, and the parser would refuse it if it were copied through.
  model().bone(2).name = "bad\xff byte";
  const nlohmann::json state = nlohmann::json::parse(
      replayStateJson(session(), {{"GLIlvan", "Save to Ilvan.txt?", "cancel"}, {"Error", "Could not save", "ok"}}));
  EXPECT_EQ(state["currentModel"], "Quote\"Back\\slash");
  EXPECT_EQ(state["statusMessage"], "angle: 0.5\n");
  // The bad byte is replaced by U+FFFD, the bytes ef bf bd in UTF-8, and the text on both sides of
  // it is kept.
  EXPECT_EQ(state["bones"][2]["name"], "bad\xef\xbf\xbd byte");
  // This must stop the test on failure, since indexing a const JSON array past its end is
  // undefined.
  ASSERT_EQ(state["messageBoxes"].size(), 2u);
  EXPECT_EQ(state["messageBoxes"][0]["caption"], "GLIlvan");
  EXPECT_EQ(state["messageBoxes"][0]["text"], "Save to Ilvan.txt?");
  EXPECT_EQ(state["messageBoxes"][0]["answer"], "cancel");
  EXPECT_EQ(state["messageBoxes"][1]["caption"], "Error");
}

TEST_F(ReplayStateTest, EveryBoneGivesItsRoleOrNull) {
  model().bone(3).role = "head";
  model().bone(2).role = "r_index3";
  const nlohmann::json state = nlohmann::json::parse(replayStateJson(session(), {}));
  const nlohmann::json& bones = state["bones"];
  EXPECT_EQ(bones[3]["role"], "head");
  EXPECT_EQ(bones[2]["role"], "r_index3");
  // A bone without a role still has the key, with null as its value rather than an empty string.
  EXPECT_TRUE(bones[1]["role"].is_null());
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(replayStateJson(session(), {}));
  std::vector<std::string> keys;
  for (const auto& item : ordered["bones"][0].items()) keys.push_back(item.key());
  // The parentheses around the vector keep the macro from taking the commas between the braces as
  // separators of its own arguments.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "role", "orientation", "restOrientation", "joint", "tip"}));
}

}  // namespace
