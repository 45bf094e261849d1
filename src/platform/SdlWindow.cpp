#include <SDL.h>

#include <cstdio>

#include "platform/Window.h"

namespace platform {

struct Window {
  SDL_Window* sdlWindow = nullptr;
  SDL_GLContext context = nullptr;
  std::string title;
  bool offscreen = false;
};

namespace {

BoxResponder boxResponder = nullptr;

bool startVideo(WindowKind kind, std::string& message) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  const char* driver = kind == WindowKind::Offscreen ? "offscreen" : nullptr;
  if (kind == WindowKind::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    message = std::string("cannot start the video subsystem") + (driver ? " (offscreen)" : "") + ": " +
              SDL_GetError();
    return false;
  }
  return true;
}

void requestContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace

Window* createWindow(const WindowOptions& options, WindowError& error, std::string& message) {
  error = WindowError::None;
  if (!startVideo(options.kind, message)) {
    error = WindowError::Video;
    return nullptr;
  }
  requestContextAttributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                           options.width, options.height, flags);
  if (sdlWindow == nullptr) {
    // A window that cannot offer the pixel format is refused at creation on this platform.
    message = SDL_GetError();
    error = WindowError::PixelFormat;
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  if (context == nullptr || SDL_GL_MakeCurrent(sdlWindow, context) != 0) {
    message = SDL_GetError();
    if (context != nullptr) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(sdlWindow);
    error = WindowError::Context;
    return nullptr;
  }
  auto* window = new Window;
  window->sdlWindow = sdlWindow;
  window->context = context;
  window->title = options.title;
  window->offscreen = options.kind == WindowKind::Offscreen;
  return window;
}

void releaseContext(Window& window) {
  if (window.context != nullptr) {
    SDL_GL_DeleteContext(window.context);
    window.context = nullptr;
  }
}

void destroyWindow(Window* window) {
  if (window == nullptr) return;
  releaseContext(*window);
  if (window->sdlWindow != nullptr) SDL_DestroyWindow(window->sdlWindow);
  delete window;
}

bool pollMessage(Window& window, WindowMessage& message) {
  (void)window;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      message = {};
      message.type = MessageType::Close;
      return true;
    }
  }
  return false;
}

void swapBuffers(Window& window) { SDL_GL_SwapWindow(window.sdlWindow); }

void clientSize(const Window& window, int& width, int& height) {
  SDL_GL_GetDrawableSize(window.sdlWindow, &width, &height);
}

void setTitle(Window& window, const std::string& newTitle) {
  window.title = newTitle;
  SDL_SetWindowTitle(window.sdlWindow, newTitle.c_str());
}

std::string title(const Window& window) { return window.title; }

void captureMouse(Window& window, bool capture) {
  (void)window;
  SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void setBoxResponder(BoxResponder responder) { boxResponder = responder; }

BoxAnswer showMessageBox(Window* owner, const std::string& caption, const std::string& text, BoxButtons buttons) {
  if (boxResponder != nullptr) return boxResponder(caption, text, buttons);
  SDL_MessageBoxButtonData buttonData[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  if (buttons == BoxButtons::Ok) buttonData[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = owner != nullptr ? owner->sdlWindow : nullptr;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = buttons == BoxButtons::Ok ? 1 : 2;
  data.buttons = buttonData;
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    // No box can be shown (no display): say so where a developer sees it and do not go on.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
  }
  return pressed == 1 ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void debugOutput(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace platform
