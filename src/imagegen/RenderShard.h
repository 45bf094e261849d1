#pragma once

#include <string>

// One of N equal shares of a job's renders: every N-th render starting at the K-th.
struct RenderShard {
  int index = 0;  // K, from 0
  int count = 1;  // N

  // Whether the render at renderIndex belongs to this shard.
  bool holds(size_t renderIndex) const {
    return renderIndex % static_cast<size_t>(count) == static_cast<size_t>(index);
  }
};

// Parses "K/N" (decimal, 0 <= K < N, N from 1 to 1000000). Returns false with what is wrong in error.
bool parseRenderShard(const std::string& text, RenderShard& shard, std::string& error);

// Parses the number of worker processes of --jobs N (decimal, 1 to 1024). Returns false with
// what is wrong in error.
bool parseWorkerCount(const std::string& text, int& count, std::string& error);
