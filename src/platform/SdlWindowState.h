#pragma once

#include <SDL.h>

#include <deque>
#include <string>

#include "platform/FramePacing.h"
#include "platform/Window.h"

// The SDL side of a Window, shared by the files of this module only.
namespace platform {

struct Window {
  SDL_Window* sdlWindow = nullptr;
  SDL_GLContext context = nullptr;
  std::string title;
  // Messages translated from one SDL event but not yet taken (text input gives several).
  std::deque<WindowMessage> pending;
  // Button, Shift and Ctrl states as of the last translated event, so that a button message
  // carries the state that includes its own press or release.
  Uint32 buttons = 0;
  // The Close a termination signal gives has been taken.
  bool terminationDelivered = false;
  bool shift = false;
  bool ctrl = false;
  // Started for an offscreen window only: a window's own swap waits for the frame it shows.
  FramePacing pacing;
};

// Appends the messages one SDL event gives for window to window.pending; events of other
// windows and of no interest give none.
void translateEvent(Window& window, const SDL_Event& event);

}  // namespace platform
