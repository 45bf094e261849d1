#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

// Of the bones a triangle's corners are weighted to (bone index and weight, a bone any number
// of times), the one whose weights sum highest, the lowest index among equals; none when no
// bone's sum is above 0 (weights that are not numbers count for nothing).
template <size_t N>
int heaviestWeightedBone(std::array<std::pair<int, double>, N> weights, size_t count, int none) {
  // Each bone's weights are summed in the order given, so the sums are those of a running total.
  std::stable_sort(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(count),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  int best = none;
  double bestTotal = 0.0;
  for (size_t i = 0; i < count;) {
    double total = 0.0;
    size_t next = i;
    for (; next < count && weights[next].first == weights[i].first; ++next) total += weights[next].second;
    if (bestTotal < total) {
      bestTotal = total;
      best = weights[i].first;
    }
    i = next;
  }
  return best;
}
