#pragma once

#include <string>
#include <string_view>

#include "model/SafeFileRead.h"
#include "motion/BvhCapture.h"

// The largest BVH file the programs read: a long capture at a high frame rate.
inline constexpr size_t bvhFileLimit = size_t{512} << 20;
// The largest magnitude of any number: far beyond any body's size in any unit or any angle
// in degrees, and small enough that sums and squares of a capture's values stay finite.
inline constexpr double bvhNumberLimit = 1e9;
// The most joints (end sites included) a capture may declare.
inline constexpr size_t bvhJointLimit = 4096;
// The most bone keys a motion may hold, counted as its frames times its joints (end sites
// aside), at least 32 of them: the human bones a capture is retargeted onto. 2^23: 128 MB of
// key orientations, 262,144 frames of 32 joints (2 h 25 min at 30 frames a second, 36 min at
// 120). It bounds the memory of reading a capture and of its keys whatever its file claims.
inline constexpr size_t motionKeyLimit = size_t{1} << 23;

// The most frames a motion of joints joints may hold (see motionKeyLimit).
size_t motionFrameLimit(size_t joints);

// Parses the text of a BVH file: HIERARCHY with one ROOT (JOINT and End Site blocks, OFFSET,
// CHANNELS of up to six named position and rotation channels), then MOTION with "Frames: N"
// (N > 0, at most motionFrameLimit for its joints, checked before any frame is read),
// "Frame Time: T" (finite, > 0) and N lines of as many finite values as there are
// channels, every number within 1e9 of zero. Lines after the last frame are ignored. On an error returns false with capture
// untouched and error "line N: what is wrong".
bool parseBvh(std::string_view text, BvhCapture& capture, std::string& error);

// Reads and parses the BVH file at path (see readRegularFile; at most bvhFileLimit bytes).
// Unless Read, capture is untouched and error names the file and says why (and where).
FileReadResult readBvhFile(const std::string& path, BvhCapture& capture, std::string& error);
