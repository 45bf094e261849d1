// Eye joints found by name in the common rig families, and the joints that only look like them.

#include <gtest/gtest.h>

#include "gltf/JointNames.h"

namespace {

TEST(EyeJointNames, GiveTheEyesSideAndPassOverEverythingElse) {
  const struct {
    const char* name;
    BodySide side;
  } cases[] = {
      {"mixamorig:LeftEye", BodySide::Left},
      {"RightEye", BodySide::Right},
      {"eye.L", BodySide::Left},
      {"eye_r", BodySide::Right},
      {"lEye", BodySide::Left},
      {"J_Adj_R_FaceEye", BodySide::Right},
      {"Eyeball_L", BodySide::Left},
      {"LeftEyeTarget", BodySide::Middle},
      {"eye_L_end", BodySide::Middle},
      {"EyeLid.L", BodySide::Middle},
      {"Eye", BodySide::Middle},
      {"LeftHand", BodySide::Middle},
  };
  for (const auto& c : cases) EXPECT_EQ(eyeSideOf(c.name), c.side) << c.name;
}

}  // namespace
