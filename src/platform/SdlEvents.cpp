#include <SDL.h>

#include "platform/SdlWindowState.h"
#include "os/Termination.h"
#include "platform/Window.h"

namespace platform {

namespace {

// Events carry the id of the window they happened in; pushed events may carry none.
bool belongsTo(const Window& window, Uint32 windowId) {
  return windowId == 0 || windowId == SDL_GetWindowID(window.sdlWindow);
}

void post(Window& window, MessageType type) {
  WindowMessage message;
  message.type = type;
  window.pending.push_back(message);
}

// The virtual-key code of an SDL key, or 0 for keys the program has no code for.
int virtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return keyF1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE: return keyBackspace;
    case SDLK_RETURN: return keyReturn;
    case SDLK_ESCAPE: return keyEscape;
    case SDLK_SPACE: return keySpace;
    case SDLK_TAB: return keyTab;
    case SDLK_PAGEUP: return keyPageUp;
    case SDLK_PAGEDOWN: return keyPageDown;
    case SDLK_END: return keyEnd;
    case SDLK_HOME: return keyHome;
    case SDLK_LEFT: return keyLeft;
    case SDLK_UP: return keyUp;
    case SDLK_RIGHT: return keyRight;
    case SDLK_DOWN: return keyDown;
    case SDLK_DELETE: return keyDelete;
    default: return 0;
  }
}

KeyStates keyStatesOf(const Window& window) {
  KeyStates keys;
  keys.leftButton = (window.buttons & SDL_BUTTON_LMASK) != 0;
  keys.rightButton = (window.buttons & SDL_BUTTON_RMASK) != 0;
  keys.shift = window.shift;
  keys.ctrl = window.ctrl;
  return keys;
}

void postMouse(Window& window, MessageType type, bool rightButton, int x, int y) {
  WindowMessage message;
  message.type = type;
  message.rightButton = rightButton;
  message.x = x;
  message.y = y;
  message.keys = keyStatesOf(window);
  window.pending.push_back(message);
}

void translateWindowEvent(Window& window, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: post(window, MessageType::Size); break;
    case SDL_WINDOWEVENT_EXPOSED: post(window, MessageType::Paint); break;
    case SDL_WINDOWEVENT_CLOSE: post(window, MessageType::Close); break;
    default: break;
  }
}

// Ctrl went down or up: the program hears of it at once, not only with the next mouse message.
void postKeyState(Window& window) {
  WindowMessage message;
  message.type = MessageType::KeyState;
  SDL_GetMouseState(&message.x, &message.y);
  message.keys = keyStatesOf(window);
  window.pending.push_back(message);
}

void translateKey(Window& window, const SDL_KeyboardEvent& event) {
  const bool ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
  const bool ctrlChanged = ctrl != window.ctrl;
  window.shift = (event.keysym.mod & KMOD_SHIFT) != 0;
  window.ctrl = ctrl;
  if (ctrlChanged) postKeyState(window);
  if (event.type != SDL_KEYDOWN) return;
  const int virtualKey = virtualKeyOf(event.keysym.sym);
  if (virtualKey == 0) return;
  WindowMessage message;
  message.type = MessageType::KeyDown;
  message.virtualKey = virtualKey;
  message.keys = keyStatesOf(window);
  window.pending.push_back(message);
}

// One character message per printable ASCII character; the bytes of other UTF-8
// characters all lie above 127 and are dropped with them. A key pressed with Ctrl types a
// control character, never a printable one, so no character message comes while Ctrl is
// held (Ctrl+S must not toggle what S does).
void translateText(Window& window, const SDL_TextInputEvent& event) {
  if (window.ctrl) return;
  for (const char* c = event.text; *c != '\0'; ++c) {
    const int character = static_cast<unsigned char>(*c);
    if (character < 32 || character > 126) continue;
    WindowMessage message;
    message.type = MessageType::Char;
    message.character = character;
    window.pending.push_back(message);
  }
}

void translateButton(Window& window, const SDL_MouseButtonEvent& event) {
  if (event.button != SDL_BUTTON_LEFT && event.button != SDL_BUTTON_RIGHT) return;
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  if (down) {
    window.buttons |= SDL_BUTTON(event.button);
  } else {
    window.buttons &= ~SDL_BUTTON(event.button);
  }
  postMouse(window, down ? MessageType::ButtonDown : MessageType::ButtonUp, event.button == SDL_BUTTON_RIGHT, event.x,
            event.y);
}

void translateMotion(Window& window, const SDL_MouseMotionEvent& event) {
  window.buttons = event.state;
  postMouse(window, MessageType::MouseMove, false, event.x, event.y);
}

// A wheel turn at the pointer's position; a device that reports flipped turns is turned back.
void translateWheel(Window& window, const SDL_MouseWheelEvent& event) {
  const int steps = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
  if (steps == 0) return;
  WindowMessage message;
  message.type = MessageType::MouseWheel;
  message.wheelSteps = steps;
  message.x = event.mouseX;
  message.y = event.mouseY;
  message.keys = keyStatesOf(window);
  window.pending.push_back(message);
}

// Whether a message already translated is input that a long drawing gives way to.
bool givesWay(const WindowMessage& message) {
  switch (message.type) {
    case MessageType::Paint: return false;
    case MessageType::MouseMove: return message.keys.leftButton || message.keys.rightButton;
    default: return true;
  }
}

// Whether one queued SDL event of window is such input, as it would be translated.
bool givesWay(const Window& window, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT:
      return belongsTo(window, event.window.windowID) &&
             (event.window.event == SDL_WINDOWEVENT_CLOSE || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
    case SDL_KEYDOWN: return belongsTo(window, event.key.windowID) && virtualKeyOf(event.key.keysym.sym) != 0;
    case SDL_TEXTINPUT: return belongsTo(window, event.text.windowID);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return belongsTo(window, event.button.windowID);
    case SDL_MOUSEWHEEL: return belongsTo(window, event.wheel.windowID);
    case SDL_MOUSEMOTION:
      return belongsTo(window, event.motion.windowID) &&
             (event.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) != 0;
    default: return false;
  }
}

}  // namespace

void translateEvent(Window& window, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: post(window, MessageType::Close); break;
    case SDL_WINDOWEVENT:
      if (belongsTo(window, event.window.windowID)) translateWindowEvent(window, event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (belongsTo(window, event.key.windowID)) translateKey(window, event.key);
      break;
    case SDL_TEXTINPUT:
      if (belongsTo(window, event.text.windowID)) translateText(window, event.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (belongsTo(window, event.button.windowID)) translateButton(window, event.button);
      break;
    case SDL_MOUSEMOTION:
      if (belongsTo(window, event.motion.windowID)) translateMotion(window, event.motion);
      break;
    case SDL_MOUSEWHEEL:
      if (belongsTo(window, event.wheel.windowID)) translateWheel(window, event.wheel);
      break;
    default: break;
  }
}

bool pollMessage(Window& window, WindowMessage& message) {
  if (os::terminationRequested() && !window.terminationDelivered) {
    window.terminationDelivered = true;
    message = WindowMessage{};
    message.type = MessageType::Close;
    return true;
  }
  SDL_Event event;
  while (window.pending.empty() && SDL_PollEvent(&event) != 0) translateEvent(window, event);
  if (window.pending.empty()) return false;
  message = window.pending.front();
  window.pending.pop_front();
  return true;
}

bool inputPending(Window& window) {
  if (os::terminationRequested() && !window.terminationDelivered) return true;
  for (const WindowMessage& message : window.pending) {
    if (givesWay(message)) return true;
  }
  SDL_PumpEvents();
  // Each kind is looked at on its own, so that a long queue of one kind (plain moves of a
  // pointer passing over the window during a long frame) hides no key or button behind it.
  static constexpr Uint32 kinds[][2] = {{SDL_QUIT, SDL_QUIT},
                                        {SDL_WINDOWEVENT, SDL_WINDOWEVENT},
                                        {SDL_KEYDOWN, SDL_KEYDOWN},
                                        {SDL_TEXTINPUT, SDL_TEXTINPUT},
                                        {SDL_MOUSEMOTION, SDL_MOUSEMOTION},
                                        {SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL}};
  constexpr int peekCount = 64;
  SDL_Event events[peekCount];
  for (const auto& kind : kinds) {
    const int count = SDL_PeepEvents(events, peekCount, SDL_PEEKEVENT, kind[0], kind[1]);
    for (int i = 0; i < count; ++i) {
      if (givesWay(window, events[i])) return true;
    }
  }
  return false;
}

void waitForMessage(Window& window, int timeoutMilliseconds) {
  SDL_Event event;
  if (window.pending.empty() && !os::terminationRequested() && SDL_WaitEventTimeout(&event, timeoutMilliseconds) != 0) {
    translateEvent(window, event);
  }
}

}  // namespace platform
