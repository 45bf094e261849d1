/*
 * Feeds frames to FrameTimes in order of their end times and checks the average drawing time and
 * the number of entries kept.
 */
#include "state/FrameTimes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameTimes, TheAverageIsOverTheFramesOfTheLastSecond) {
  const struct {
    const char* name;
    std::vector<FrameTimes::Entry> frames;  // end time in seconds, drawing time in ms
    double average;
    size_t kept;
  } cases[] = {
      {"no frame yet", {}, 0.0, 0},
      {"one frame", {{5.0, 12.0}}, 12.0, 1},
      {"all within a second", {{1.0, 10.0}, {1.5, 20.0}, {2.0, 30.0}}, 20.0, 3},
      {"older frames are forgotten", {{0.0, 100.0}, {0.9, 100.0}, {1.95, 4.0}, {2.0, 8.0}}, 6.0, 2},
      {"a frame exactly a second old is kept", {{1.0, 2.0}, {2.0, 4.0}}, 3.0, 2},
      {"after a long pause only the new frame counts", {{1.0, 50.0}, {1.1, 50.0}, {60.0, 7.0}}, 7.0, 1},
  };
  // In the case of the forgotten frames the newest ends at 2.0, so those of 0.0 and 0.9 drop out
  // and (4 + 8) / 2 = 6 remains.
  for (const auto& c : cases) {
    FrameTimes times;
    for (const FrameTimes::Entry& frame : c.frames) times.add(frame.endSeconds, frame.milliseconds);
    EXPECT_DOUBLE_EQ(times.averageMilliseconds(), c.average) << c.name;
    EXPECT_EQ(times.entries.size(), c.kept) << c.name;
  }
}

}  // namespace
