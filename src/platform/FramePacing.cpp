#include "platform/FramePacing.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// A wait gives up now and then only to be taken up again: the driver is still drawing.
constexpr GLuint64 waitStepNanoseconds = 1000000000;

template <class Function>
Function glFunction(const char* name) {
  return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

void waitFor(const FramePacing& pacing, GLsync mark) {
  while (pacing.clientWaitSync(mark, 0, waitStepNanoseconds) == GL_TIMEOUT_EXPIRED) {
  }
}

}  // namespace

void startFramePacing(FramePacing& pacing) {
  pacing = FramePacing{};
  const auto fenceSync = glFunction<PFNGLFENCESYNCPROC>("glFenceSync");
  const auto clientWaitSync = glFunction<PFNGLCLIENTWAITSYNCPROC>("glClientWaitSync");
  const auto deleteSync = glFunction<PFNGLDELETESYNCPROC>("glDeleteSync");
  if (fenceSync == nullptr || clientWaitSync == nullptr || deleteSync == nullptr) return;
  pacing.fenceSync = fenceSync;
  pacing.clientWaitSync = clientWaitSync;
  pacing.deleteSync = deleteSync;
}

void paceFrame(FramePacing& pacing) {
  if (pacing.fenceSync == nullptr || ++pacing.framesSinceMark < FramePacing::framesPerMark) return;
  pacing.framesSinceMark = 0;
  GLsync oldest = pacing.marks.front();
  if (oldest != nullptr) {
    waitFor(pacing, oldest);
    pacing.deleteSync(oldest);
  }
  std::rotate(pacing.marks.begin(), pacing.marks.begin() + 1, pacing.marks.end());
  // Setting a fence also hands the frames before it to the driver's drawing threads.
  pacing.marks.back() = pacing.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void stopFramePacing(FramePacing& pacing) {
  for (GLsync& mark : pacing.marks) {
    if (mark != nullptr) pacing.deleteSync(mark);
    mark = nullptr;
  }
}

}  // namespace platform
