#pragma once

#include <string>
#include <string_view>

#include "model/SafeFileRead.h"
#include "motion/BvhCapture.h"

// The largest BVH file the programs read: a long capture at a high frame rate.
inline constexpr size_t bvhFileLimit = size_t{512} << 20;
// The most joints (end sites included) a capture may declare.
inline constexpr size_t bvhJointLimit = 4096;

// Parses the text of a BVH file: HIERARCHY with one ROOT (JOINT and End Site blocks, OFFSET,
// CHANNELS of up to six named position and rotation channels), then MOTION with "Frames: N"
// (N > 0), "Frame Time: T" (finite, > 0) and N lines of as many finite values as there are
// channels, every number within 1e9 of zero. Lines after the last frame are ignored. On an error returns false with capture
// untouched and error "line N: what is wrong".
bool parseBvh(std::string_view text, BvhCapture& capture, std::string& error);

// Reads and parses the BVH file at path (see readRegularFile; at most bvhFileLimit bytes).
// Unless Read, capture is untouched and error names the file and says why (and where).
FileReadResult readBvhFile(const std::string& path, BvhCapture& capture, std::string& error);
