#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/SdlWindowState.h"
#include "platform/Window.h"

namespace platform {

namespace {

// The least the drawing needs: a 5/5/5 colour buffer, a 16-bit depth buffer, two buffers.
constexpr int minimumColourBits = 5;
constexpr int minimumDepthBits = 16;

bool startVideo(WindowKind kind, std::string& message) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (kind == WindowKind::Offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // Closing the window asks to close and never quits.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Termination signals are the program's own (os/Termination.h), whatever is running.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    message = std::string("cannot start the video subsystem") + (kind == WindowKind::Offscreen ? " (offscreen)" : "") +
              ": " + SDL_GetError();
    return false;
  }
  // Where no display can be reached SDL goes on to a driver of its own without one, and a
  // window there would show nowhere while the program ran on.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (kind == WindowKind::OnScreen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    message = "cannot open a window: no display could be reached";
    return false;
  }
  // Keep the GL library loaded until exit: SDL would otherwise unload it with the last
  // window, and whatever the driver still holds then could no longer be attributed to it.
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    message = std::string("cannot load the OpenGL library: ") + SDL_GetError();
    return false;
  }
  return true;
}

void requestContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, minimumColourBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, minimumColourBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, minimumColourBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, minimumDepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// Checks the current context against the requested colour and depth sizes; some drivers
// hand out a context that falls short instead of refusing. A context that reports a single
// buffer still shows every frame (the swap then has nothing to do), and the X server's
// software path has been seen to report one now and then, so that only gets a line for the
// developer. The offscreen driver always draws into a single pixel buffer.
bool contextMeetsAttributes(WindowKind kind, std::string& message) {
  int red = 0, green = 0, blue = 0, depth = 0, doubleBuffer = 0;
  SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
  SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
  SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
  if (red < minimumColourBits || green < minimumColourBits || blue < minimumColourBits || depth < minimumDepthBits) {
    message = "no RGB format with " + std::to_string(minimumColourBits) + " bits per colour and " +
              std::to_string(minimumDepthBits) + " depth bits (got " + std::to_string(red) + "/" +
              std::to_string(green) + "/" + std::to_string(blue) + " colour, " + std::to_string(depth) + " depth)";
    return false;
  }
  if (kind == WindowKind::OnScreen && doubleBuffer == 0) {
    debugOutput("the GL context reports a single buffer; frames are drawn where they are shown");
  }
  return true;
}

// The window's visual or surface is chosen at its creation, so a GL window that cannot be
// made fails either for its pixel format or for the window itself; a window without GL
// tells the two apart.
bool plainWindowPossible() {
  SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return false;
  SDL_DestroyWindow(probe);
  return true;
}

// A window manager reports its frame shortly after the window is mapped; without one
// nothing is ever reported, so the wait is bounded.
constexpr int frameWaitSteps = 20;
constexpr Uint32 frameWaitStepMs = 10;

bool frameBorders(SDL_Window* sdlWindow, int& top, int& left, int& bottom, int& right) {
  for (int step = 0; step < frameWaitSteps; ++step) {
    if (SDL_GetWindowBordersSize(sdlWindow, &top, &left, &bottom, &right) != 0) return false;
    if (top + left + bottom + right != 0) return true;
    SDL_Delay(frameWaitStepMs);
    SDL_PumpEvents();
  }
  return false;
}

// Where the window manager draws a frame, the requested size is the outer size, so the
// client area shrinks by the frame; without one the client keeps the whole size.
void fitOuterSize(SDL_Window* sdlWindow, int width, int height) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!frameBorders(sdlWindow, top, left, bottom, right)) return;
  const int clientWidth = width - left - right;
  const int clientHeight = height - top - bottom;
  if (clientWidth > 0 && clientHeight > 0) SDL_SetWindowSize(sdlWindow, clientWidth, clientHeight);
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
    message = SDL_GetError();
    error = plainWindowPossible() ? WindowError::PixelFormat : WindowError::Window;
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
  if (!contextMeetsAttributes(options.kind, message)) {
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(sdlWindow);
    error = WindowError::PixelFormat;
    return nullptr;
  }
  // Frames follow one another as fast as they are drawn.
  SDL_GL_SetSwapInterval(0);
  if (options.visible) fitOuterSize(sdlWindow, options.width, options.height);
  SDL_StartTextInput();

  auto* window = new Window;
  window->sdlWindow = sdlWindow;
  window->context = context;
  window->title = options.title;
  window->shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
  window->ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
  if (options.kind == WindowKind::Offscreen) startFramePacing(window->pacing);
  // The caller sets its viewport from the first message, before it draws a frame.
  WindowMessage size;
  size.type = MessageType::Size;
  window->pending.push_back(size);
  return window;
}

void releaseContext(Window& window) {
  if (window.context != nullptr) {
    stopFramePacing(window.pacing);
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

void swapBuffers(Window& window) {
  paceFrame(window.pacing);
  SDL_GL_SwapWindow(window.sdlWindow);
}

void clientSize(const Window& window, int& width, int& height) {
  SDL_GL_GetDrawableSize(window.sdlWindow, &width, &height);
}

void setTitle(Window& window, const std::string& newTitle) {
  window.title = newTitle;
  SDL_SetWindowTitle(window.sdlWindow, newTitle.c_str());
}

std::string title(const Window& window) { return window.title; }

void captureMouse(Window& window, bool capture) {
  (void)window;  // SDL captures for the window that has the focus, which is this one
  SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void debugOutput(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace platform
