#include "motion/PoseKeys.h"

#include <cmath>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "motion/MotionFixture.h"

namespace {

// The rotation a fraction t of the way from a to b, as a times the t-th power of the turn
// from a to b taken along its shorter arc: another road to what slerp gives.
Quaternion powerSlerp(const Quaternion& a, const Quaternion& b, double t) {
  Quaternion turn = a.conjugate() * b;
  if (turn.w < 0.0) turn = {-turn.x, -turn.y, -turn.z, -turn.w};
  const double half = std::atan2(turn.v().length(), turn.w);
  if (half < 1e-12) return a;
  return a * Quaternion::axisAngle(turn.v().normalized(), 2.0 * half * t);
}

Quaternion turn(double x, double y, double z, double degrees) {
  return Quaternion::axisAngle(Vector3(x, y, z).normalized(), degrees * degreesToRadians);
}

Quaternion negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

struct SlerpCase {
  const char* name;
  Quaternion from;
  Quaternion to;
};

class KeySlerp : public testing::TestWithParam<SlerpCase> {};

// Two keys a second apart on two bones, the second bone the other way round: every time
// between them gives each bone the test's own slerp and the position linear.
TEST_P(KeySlerp, BetweenTwoKeysEachBoneSlerpsAndThePositionIsLinear) {
  const SlerpCase& c = GetParam();
  PoseKeys keys;
  const std::vector<Quaternion> first{c.from, c.to};
  const std::vector<Quaternion> second{c.to, c.from};
  ASSERT_TRUE(setKey(keys, 1.0, first, {0.0, 10.0, 0.0}));
  ASSERT_TRUE(setKey(keys, 3.0, second, {20.0, -10.0, 4.0}));
  for (const double t : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
    std::vector<Quaternion> pose(2);
    Vector3 position;
    evaluatePose(keys, 1.0 + 2.0 * t, pose, position);
    expectSameRotation(pose[0], powerSlerp(c.from, c.to, t), 1e-6);
    expectSameRotation(pose[1], powerSlerp(c.to, c.from, t), 1e-6);
    EXPECT_NEAR(position.x, 20.0 * t, 1e-12);
    EXPECT_NEAR(position.y, 10.0 - 20.0 * t, 1e-12);
    EXPECT_NEAR(position.z, 4.0 * t, 1e-12);
    EXPECT_NEAR(pose[0].normSquared(), 1.0, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeySlerp,
                         testing::Values(SlerpCase{"OneAxis", turn(0, 0, 1, 10), turn(0, 0, 1, 100)},
                                         SlerpCase{"TwoAxes", turn(1, 0, 0, 40), turn(0, 1, 1, -70)},
                                         // The second key's sign flipped: the same rotation, so the same short way.
                                         SlerpCase{"SignFlipped", turn(1, 2, 3, 30), negated(turn(3, -1, 0, 150))},
                                         // Past half a turn apart the short way goes round the other side.
                                         SlerpCase{"LongWayRound", turn(0, 1, 0, -120), turn(0, 1, 0, 120)},
                                         SlerpCase{"NearlyEqual", turn(1, 1, 0, 45), turn(1, 1, 0, 45.001)},
                                         SlerpCase{"Equal", turn(0, 0, 1, 60), turn(0, 0, 1, 60)}),
                         [](const testing::TestParamInfo<SlerpCase>& param) { return param.param.name; });

TEST(PoseKeys, TheNearestKeyHoldsBeforeTheFirstAndAfterTheLast) {
  PoseKeys keys;
  const std::vector<Quaternion> a{turn(1, 0, 0, 30)};
  const std::vector<Quaternion> b{turn(0, 1, 0, 80)};
  ASSERT_TRUE(setKey(keys, 0.5, a, {1.0, 2.0, 3.0}));
  std::vector<Quaternion> pose(1);
  Vector3 position;
  evaluatePose(keys, -4.0, pose, position);  // one key holds everywhere
  expectSameRotation(pose[0], a[0], 1e-7);
  ASSERT_TRUE(setKey(keys, 2.0, b, {7.0, 8.0, 9.0}));
  for (const auto& [time, want, at] :
       {std::tuple{0.0, a[0], Vector3(1, 2, 3)}, std::tuple{0.5, a[0], Vector3(1, 2, 3)},
        std::tuple{2.0, b[0], Vector3(7, 8, 9)}, std::tuple{1e9, b[0], Vector3(7, 8, 9)}}) {
    evaluatePose(keys, time, pose, position);
    expectSameRotation(pose[0], want, 1e-7);
    EXPECT_EQ(position.x, at.x);
    EXPECT_EQ(position.z, at.z);
  }
}

TEST(PoseKeys, SettingAKeyAtATimeReplacesItAndKeysStayInTimeOrder) {
  PoseKeys keys;
  const std::vector<Quaternion> a{identity, turn(0, 0, 1, 10)};
  const std::vector<Quaternion> b{turn(1, 0, 0, 90), identity};
  ASSERT_TRUE(setKey(keys, 2.0, a, {}));
  ASSERT_TRUE(setKey(keys, 1.0, a, {}));
  ASSERT_TRUE(setKey(keys, 3.0, a, {}));
  ASSERT_TRUE(setKey(keys, 2.0 + keyTimeTolerance / 2, b, {5.0, 0.0, 0.0}));
  EXPECT_EQ(keys.times, (std::vector<double>{1.0, 2.0 + keyTimeTolerance / 2, 3.0}));
  EXPECT_EQ(keys.orientations.size(), 6u);
  EXPECT_EQ(keyAt(keys, 2.0), 1);
  std::vector<Quaternion> pose(2);
  Vector3 position;
  evaluatePose(keys, 2.0 + keyTimeTolerance / 2, pose, position);
  expectSameRotation(pose[0], b[0], 1e-7);
  EXPECT_EQ(position.x, 5.0);
  // Another bone count, or no time at all, is refused and changes nothing.
  EXPECT_FALSE(setKey(keys, 4.0, std::vector<Quaternion>(3), {}));
  EXPECT_FALSE(setKey(keys, std::nan(""), a, {}));
  EXPECT_EQ(keyCount(keys), 3);
}

TEST(PoseKeys, RemovalAndThePreviousAndNextKeys) {
  PoseKeys keys;
  const std::vector<Quaternion> a{identity};
  for (const double t : {0.0, 1.0, 2.5}) ASSERT_TRUE(setKey(keys, t, a, {}));
  EXPECT_EQ(previousKeyTime(keys, 1.0), 0.0);
  EXPECT_EQ(nextKeyTime(keys, 1.0), 2.5);
  EXPECT_EQ(previousKeyTime(keys, 1.7), 1.0);
  EXPECT_EQ(nextKeyTime(keys, 1.7), 2.5);
  EXPECT_EQ(previousKeyTime(keys, 0.0), std::nullopt);
  EXPECT_EQ(nextKeyTime(keys, 2.5), std::nullopt);
  EXPECT_FALSE(removeKey(keys, 1.5));
  EXPECT_TRUE(removeKey(keys, 1.0));
  EXPECT_EQ(keys.times, (std::vector<double>{0.0, 2.5}));
  EXPECT_EQ(keys.orientations.size(), 2u);
  EXPECT_EQ(nextKeyTime(keys, 0.0), 2.5);
}

}  // namespace
