#pragma once

#include <SDL_opengl.h>

#include <array>
#include <cstddef>

// Keeps the GL driver from running far ahead of an offscreen window's frames. A window's swap
// waits for the frame it shows; the offscreen surface shows nothing, so its swap neither
// flushes nor waits, and the driver goes on queuing frame after frame with the triangles it
// has sorted for each (Mesa's llvmpipe keeps up to 64 such batches, a gigabyte and more, when
// its drawing threads fall behind). Every framesPerMark frames a fence marks the frames so far,
// and the frames wait for the oldest of the marks kept: a few dozen frames at most stay
// queued, while the driver still draws several frames together.
namespace platform {

struct FramePacing {
  static constexpr int framesPerMark = 8;
  static constexpr size_t marksKept = 4;
  PFNGLFENCESYNCPROC fenceSync = nullptr;  // null: no pacing (a context without fences)
  PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
  PFNGLDELETESYNCPROC deleteSync = nullptr;
  int framesSinceMark = 0;
  std::array<GLsync, marksKept> marks{};  // the oldest first; null where none is set yet
};

// Looks up the fence functions of the current context.
void startFramePacing(FramePacing& pacing);
// Counts one frame handed to the driver; on every framesPerMark-th it waits for the oldest
// mark kept and sets a new one. Does nothing for pacing never started.
void paceFrame(FramePacing& pacing);
// Deletes the marks; the context must still be current.
void stopFramePacing(FramePacing& pacing);

}  // namespace platform
