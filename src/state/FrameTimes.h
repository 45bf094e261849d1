#pragma once

#include <deque>

// How long the frames of the last second took to draw, for the read-out of the frame time.
struct FrameTimes {
  struct Entry {
    double endSeconds = 0.0;    // when the frame was finished, on a steady clock
    double milliseconds = 0.0;  // how long it took to draw
  };
  std::deque<Entry> entries;  // oldest first, all within one second of the newest

  // Adds a frame that ended at endSeconds (not before the previous one) and forgets the
  // frames that ended more than a second before it.
  void add(double endSeconds, double milliseconds);
  // The mean drawing time of the frames kept, in milliseconds; 0 when none was drawn.
  double averageMilliseconds() const;
};
