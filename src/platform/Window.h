#pragma once

#include <string>

// The window services the program runs on: one window with a double-buffered OpenGL
// context, its messages, its title, mouse capture and modal message boxes.
// This is the only module that talks to the window system; it makes no GL call.
namespace platform {

// Virtual-key codes of the keys the program reacts to.
inline constexpr int keyBackspace = 0x08;
inline constexpr int keyTab = 0x09;
inline constexpr int keyReturn = 0x0D;
inline constexpr int keyEscape = 0x1B;
inline constexpr int keySpace = 0x20;
inline constexpr int keyPageUp = 0x21;
inline constexpr int keyPageDown = 0x22;
inline constexpr int keyEnd = 0x23;
inline constexpr int keyHome = 0x24;
inline constexpr int keyLeft = 0x25;
inline constexpr int keyUp = 0x26;
inline constexpr int keyRight = 0x27;
inline constexpr int keyDown = 0x28;
inline constexpr int keyDelete = 0x2E;
inline constexpr int keyF1 = 0x70;  // F1 .. F12 are keyF1 + 0 .. 11
inline constexpr int keyF2 = 0x71;
inline constexpr int keyF3 = 0x72;

// Button, Shift and Ctrl states as of one message.
struct KeyStates {
  bool leftButton = false;
  bool rightButton = false;
  bool shift = false;
  bool ctrl = false;
};

// KeyState: Ctrl went down or up, with the pointer where it is now.
enum class MessageType {
  Size,
  Paint,
  Close,
  Destroy,
  KeyDown,
  Char,
  ButtonDown,
  ButtonUp,
  MouseMove,
  MouseWheel,
  KeyState
};

// One window message, translated from the window system's events.
struct WindowMessage {
  MessageType type = MessageType::Paint;
  int virtualKey = 0;        // KeyDown
  int character = 0;         // Char: printable ASCII
  bool rightButton = false;  // ButtonDown, ButtonUp
  int x = 0;                 // ButtonDown, ButtonUp, MouseMove, MouseWheel, KeyState: client pixels,
  int y = 0;                 //   negative left of or above the client area while captured
  int wheelSteps = 0;        // MouseWheel: notches turned, positive away from the user
  KeyStates keys;            // KeyDown, ButtonDown, ButtonUp, MouseMove, MouseWheel, KeyState
};

enum class WindowKind {
  OnScreen,   // a person's window on the desktop
  Offscreen,  // no display: a real GL context on the offscreen video driver
};

struct WindowOptions {
  WindowKind kind = WindowKind::OnScreen;
  std::string title = "GLIlvan";
  int width = 640;  // outer size where the window manager draws a frame
  int height = 480;
  bool visible = true;
};

struct Window;  // opaque

// Why createWindow failed.
enum class WindowError { None, Video, Window, PixelFormat, Context };

// Opens the window and makes its GL context current; its first message is a Size with the
// client size. On failure returns null and sets error and message (message is the window
// system's own explanation): PixelFormat when no buffer meets the attributes, Context when
// the context cannot be created or made current.
Window* createWindow(const WindowOptions& options, WindowError& error, std::string& message);
// Deletes the GL context (if still held); the window stays open.
void releaseContext(Window& window);
// Destroys the window and its context; the pointer is invalid afterwards.
void destroyWindow(Window* window);

// Takes the next pending message without waiting. Returns false when none is pending.
// A close request of the window and a termination signal (see os/Termination.h;
// Ctrl-C, SIGTERM) both give Close, the signal's before any other pending message;
// Destroy never comes from here, since destroyWindow ends the window.
bool pollMessage(Window& window, WindowMessage& message);
// Waits until a message is pending, a termination signal has arrived or timeoutMilliseconds
// have passed, whichever comes first (a signal is seen within timeoutMilliseconds).
void waitForMessage(Window& window, int timeoutMilliseconds);
// Whether input waits that a long drawing should give way to: a key press, a character, a
// mouse button, a wheel turn, a move with a button held, a close request, a size change or a
// termination signal. Takes nothing away: every message stays for pollMessage.
bool inputPending(Window& window);
// Shows the back buffer.
void swapBuffers(Window& window);
// The client area in pixels.
void clientSize(const Window& window, int& width, int& height);
// Replaces the window's title.
void setTitle(Window& window, const std::string& title);
// The window's current title.
std::string title(const Window& window);
// Keeps mouse messages coming while the pointer is outside the window (true) or stops it.
void captureMouse(Window& window, bool capture);

// Renderer-independent address of a GL function, for extensions; null when unknown.
void* glProcAddress(const char* name);

enum class BoxButtons { Ok, OkCancel };
enum class BoxAnswer { Ok, Cancel };

// Answers message boxes instead of showing them (the replay driver and tests use one).
using BoxResponder = BoxAnswer (*)(const std::string& caption, const std::string& text, BoxButtons buttons);
// Installs a responder; null shows real boxes again.
void setBoxResponder(BoxResponder responder);
// A modal box owned by owner (may be null). Enter answers OK, Escape Cancel. A termination
// signal takes the box down; from then on every box is answered as declined (Cancel, or OK
// where OK is the only button) without being shown.
BoxAnswer showMessageBox(Window* owner, const std::string& caption, const std::string& text, BoxButtons buttons);

// One line of text for an attached developer (stderr here).
void debugOutput(const std::string& text);

}  // namespace platform
