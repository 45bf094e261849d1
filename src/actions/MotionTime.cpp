// The timeline: the current time, its frame rate, stepping, jumping to keys and playback.

#include "actions/MotionTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "actions/Messages.h"
#include "actions/Motion.h"
#include "state/Session.h"

// A time too long for the buffer is cut by snprintf, not written past its end.
std::string timeText(double time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", time);
  return text;
}

// The stepping, key jumps and playback below all set the time through here, which keeps it finite
// and at least 0; an infinite or NaN time becomes 0.
void setMotionTime(Session& session, double time) {
  session.motion.time = std::isfinite(time) ? std::max(0.0, time) : 0.0;
  showPoseAtTime(session);
}

double motionFrameSeconds(Session& session) { return 1.0 / session.motion.framesPerSecond; }

void setFramesPerSecond(Session& session, double framesPerSecond) {
  // std::clamp would let a NaN through, as its comparisons with it are false; infinities simply
  // clamp to the nearer limit.
  if (std::isnan(framesPerSecond)) return;
  session.motion.framesPerSecond = std::clamp(framesPerSecond, slowestFrameRate, fastestFrameRate);
}

void stepMotionTime(Session& session, int frames) {
  // Whole frames from 0, so stepping lands on the times a motion of this frame rate has.
  const double frame = std::round(session.motion.time / motionFrameSeconds(session)) + frames;
  // At 30 frames a second, 0.04 s is 1.2 frames and rounds to 1: a step on gives 2/30 s, a step
  // back 0.
  setMotionTime(session, frame * motionFrameSeconds(session));
  showTitle(session, "Time " + timeText(session.motion.time));
}

void jumpToNeighbourKey(Session& session, int direction) {
  const PoseKeys& keys = currentKeys(session);
  // A direction of 0 counts as forward.
  const std::optional<double> next = direction < 0 ? previousKeyTime(keys, session.motion.time)
                                                   : nextKeyTime(keys, session.motion.time);
  if (!next) {
    showTitle(session, direction < 0 ? "No key before " + timeText(session.motion.time) + "."
                                     : "No key after " + timeText(session.motion.time) + ".");
    return;
  }
  setMotionTime(session, *next);
  showTitle(session, "Key at " + timeText(session.motion.time));
}

void togglePlaying(Session& session) {
  session.motion.playing = !session.motion.playing;
  showTitle(session, session.motion.playing ? "Playing." : "Paused at " + timeText(session.motion.time) + ".");
}

void advancePlayback(Session& session, double elapsed) {
  const PoseKeys& keys = currentKeys(session);
  if (!session.motion.playing || keys.times.empty()) return;
  const double first = keys.times.front();
  const double length = keys.times.back() - first;
  double time = session.motion.time + elapsed;
  // Without looping, playback stops exactly on the last key, so the final pose is the one shown.
  if (!session.motion.loop && time >= keys.times.back()) {
    session.motion.playing = false;
    time = keys.times.back();
  } else if (time > keys.times.back() || time < first) {
    // With keys from 1 s to 3 s, a time of 3.2 s wraps to 1 + fmod(2.2, 2) = 1.2 s, and a time
    // before 1 s starts at 1 s. A single key has length 0, where fmod would give NaN, so its own
    // time is taken.
    time = length > 0.0 ? first + std::fmod(std::max(0.0, time - first), length) : first;
  }
  setMotionTime(session, time);
}
