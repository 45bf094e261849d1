#pragma once

#include <string>

struct Session;

// The frame rates the timeline takes, in frames a second.
inline constexpr double slowestFrameRate = 1.0;
inline constexpr double fastestFrameRate = 240.0;

// One frame of the time the Left and Right keys step and the replay's idle turns play: 1 / framesPerSecond.
double motionFrameSeconds(Session& session);
// Sets the timeline's frame rate, held to slowestFrameRate .. fastestFrameRate (a value that is
// not a number leaves it as it is).
void setFramesPerSecond(Session& session, double framesPerSecond);

// Left/Right: the time one frame (1/30 s) back or on, never below 0.
void stepMotionTime(Session& session, int frames);
// Ctrl+Left/Ctrl+Right: the time of the key before (direction -1) or after (1) the current time.
void jumpToNeighbourKey(Session& session, int direction);
// Ctrl+Space: plays (looping from the first key to the last) or pauses.
void togglePlaying(Session& session);
// The time set to seconds (below 0 taken as 0); with keys the current model takes their pose at it.
void setMotionTime(Session& session, double seconds);
// While playing, moves the time on by seconds, back to the first key's time past the last.
void advancePlayback(Session& session, double seconds);

// The time as the titles show it: seconds with three decimals and " s".
std::string timeText(double time);
