/*
 * Keeps a sliding one-second window of frame times, trimmed on each add.
 */
#include "state/FrameTimes.h"

void FrameTimes::add(double endSeconds, double milliseconds) {
  // Pushed first, so the trimming loop stops at this entry at the latest.
  entries.push_back({endSeconds, milliseconds});
  while (entries.front().endSeconds < endSeconds - 1.0) entries.pop_front();
}

double FrameTimes::averageMilliseconds() const {
  if (entries.empty()) return 0.0;
  double sum = 0.0;
  for (const Entry& entry : entries) sum += entry.milliseconds;
  return sum / static_cast<double>(entries.size());
}
