#include "actions/FieldOfView.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <limits>

#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "support/OffscreenGl.h"

namespace {

// The vertical field of view the loaded projection has, in degrees.
double loadedFieldOfView() {
  double projection[16] = {};
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  return 2.0 * std::atan(1.0 / projection[5]) * 180.0 / 3.14159265358979323846;
}

TEST(FieldOfView, SetsTheStateAndTheProjectionWithinItsRange) {
  offscreenGl(320, 200);
  session().viewportWidth = 320;
  session().viewportHeight = 200;
  const struct {
    double asked;
    double kept;
  } cases[] = {{30.0, 30.0}, {45.0, 45.0}, {1.0, narrowestFieldOfView}, {500.0, widestFieldOfView}};
  for (const auto& c : cases) {
    setFieldOfView(session(), c.asked);
    EXPECT_EQ(session().interaction.fieldOfView, c.kept) << c.asked;
    EXPECT_NEAR(loadedFieldOfView(), c.kept, 1e-5) << c.asked;  // GL keeps matrices in single precision
  }
  // No number is no field of view: the last one stays.
  setFieldOfView(session(), std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(session().interaction.fieldOfView, widestFieldOfView);
  session().interaction = InteractionState{};
  EXPECT_EQ(session().interaction.fieldOfView, 45.0);
}

}  // namespace
