/*
 * Pushes hand-made SDL events into SDL's real queue, polls the offscreen window until it runs dry,
 * and compares the translated messages with the expected list. The builders for events and for
 * messages let a case pair the two in one line. All tests share that one window, including its
 * record of held buttons, Shift and Ctrl and its list of waiting messages, so each case starts by
 * draining and clearing it. The last tests ask whether input is waiting, which must not consume
 * any of it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/SdlWindowState.h"
#include "platform/Window.h"
#include "support/OffscreenGl.h"

namespace platform {

// Stands in namespace platform so that argument-dependent lookup finds it from inside gtest and
// std::vector. A field left out of the comparison could differ without failing a test.
bool operator==(const KeyStates& a, const KeyStates& b) {
  return a.leftButton == b.leftButton && a.rightButton == b.rightButton && a.shift == b.shift && a.ctrl == b.ctrl;
}

// Compares every field the builders below set, so a message with the right type but a stray
// position or key state still fails. The vector comparisons in the tests come down to this.
bool operator==(const WindowMessage& a, const WindowMessage& b) {
  return a.type == b.type && a.virtualKey == b.virtualKey && a.character == b.character &&
         a.rightButton == b.rightButton && a.x == b.x && a.y == b.y && a.wheelSteps == b.wheelSteps && a.keys == b.keys;
}

// Lets gtest print a failed comparison in readable form.
std::ostream& operator<<(std::ostream& out, const WindowMessage& m) {
  // Indexed by the numeric value of MessageType, so the names must keep the enum's order; a type
  // beyond the last name would read past the array.
  static const char* const names[] = {"Size",       "Paint",    "Close",     "Destroy",    "KeyDown", "Char",
                                      "ButtonDown", "ButtonUp", "MouseMove", "MouseWheel", "KeyState"};
  return out << names[static_cast<int>(m.type)] << "{key " << m.virtualKey << ", char " << m.character << ", right "
             << m.rightButton << ", " << m.x << "," << m.y << ", wheel " << m.wheelSteps << ", L" << m.keys.leftButton
             << " R" << m.keys.rightButton << " S" << m.keys.shift << " C" << m.keys.ctrl << "}";
}

}  // namespace platform

namespace {

using platform::KeyStates;
using platform::MessageType;
using platform::WindowMessage;

// Events must carry this id to be translated, since those addressed to another window are dropped.
Uint32 windowId() { return SDL_GetWindowID(offscreenGl().sdlWindow); }

// The modifiers travel inside the event and are not taken from the real keyboard, so a case can
// state that Ctrl is held without sending a press of Ctrl first.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = type;
  event.key.windowID = windowId();
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

SDL_Event keyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) { return keyEvent(SDL_KEYDOWN, key, modifiers); }

SDL_Event textInput(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = windowId();
  // Copies at most one byte less than the array holds; the zeroed event supplies the terminator
  // even when the text is cut.
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.windowID = windowId();
  event.button.button = which;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// The mask takes bits such as SDL_BUTTON_LMASK, unlike button() above, which takes a button's
// number.
SDL_Event motion(Uint32 buttonMask, int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = windowId();
  event.motion.state = buttonMask;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event wheel(int steps, Uint32 direction, int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = windowId();
  event.wheel.y = steps;
  event.wheel.direction = direction;
  event.wheel.mouseX = x;
  event.wheel.mouseY = y;
  return event;
}

// Takes the id as a parameter so that a case can address a window other than the offscreen one.
SDL_Event windowEvent(Uint8 which, Uint32 id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = id;
  event.window.event = which;
  return event;
}

SDL_Event ofType(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

WindowMessage key(int virtualKey) {
  WindowMessage m;
  m.type = MessageType::KeyDown;
  m.virtualKey = virtualKey;
  return m;
}

WindowMessage key(int virtualKey, KeyStates keys) {
  WindowMessage m = key(virtualKey);
  m.keys = keys;
  return m;
}

WindowMessage character(int c) {
  WindowMessage m;
  m.type = MessageType::Char;
  m.character = c;
  return m;
}

WindowMessage mouse(MessageType type, bool right, int x, int y, KeyStates keys) {
  WindowMessage m;
  m.type = type;
  m.rightButton = right;
  m.x = x;
  m.y = y;
  m.keys = keys;
  return m;
}

WindowMessage wheelTurn(int steps, int x, int y) {
  WindowMessage m;
  m.type = MessageType::MouseWheel;
  m.wheelSteps = steps;
  m.x = x;
  m.y = y;
  return m;
}

// Ctrl down or up with the keys as they are now, at the pointer as SDL has it.
WindowMessage ctrlChange(KeyStates keys) {
  WindowMessage m;
  m.type = MessageType::KeyState;
  // The expected message is built before its events are pushed. The position still matches because
  // pushing an event does not move the pointer SDL reports.
  SDL_GetMouseState(&m.x, &m.y);
  m.keys = keys;
  return m;
}

WindowMessage plain(MessageType type) {
  WindowMessage m;
  m.type = type;
  return m;
}

// Polls until nothing is left, so the result holds the messages in delivery order and a surplus
// one shows up in the comparison.
std::vector<WindowMessage> drainMessages() {
  std::vector<WindowMessage> messages;
  WindowMessage message;
  while (platform::pollMessage(offscreenGl(), message)) messages.push_back(message);
  return messages;
}

// Starts each case from no buttons, no Shift and no Ctrl, with nothing pending.
void resetInput() {
  // Draining comes first because translating leftover events can itself change the held buttons,
  // Shift and Ctrl; clearing those earlier could be undone here.
  drainMessages();
  offscreenGl().buttons = 0;
  offscreenGl().shift = false;
  offscreenGl().ctrl = false;
}

std::vector<WindowMessage> messagesFor(const std::vector<SDL_Event>& events) {
  resetInput();
  // The loop copies each event because SDL_PushEvent takes a non-const pointer. It returns 1 when
  // the event was queued, 0 when a filter dropped it and a negative value on error.
  for (SDL_Event event : events) EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  return drainMessages();
}

// The events of a case are pushed together after one reset, so what an earlier event sets, such as
// a held button, shows in the messages of later ones. An empty expected list means that the events
// must give no message at all.
struct Case {
  std::string name;
  std::vector<SDL_Event> events;
  std::vector<WindowMessage> expected;
};

void expectMessages(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(messagesFor(c.events), c.expected) << c.name;
  }
}

// The values are, in order, left button, right button, Shift and Ctrl; the constants with three
// values leave Ctrl at its default.
constexpr KeyStates none{false, false, false};
constexpr KeyStates left{true, false, false};
constexpr KeyStates right{false, true, false};
constexpr KeyStates both{true, true, false};
constexpr KeyStates leftShift{true, false, true};
constexpr KeyStates ctrlOnly{false, false, false, true};
constexpr KeyStates ctrlShift{false, false, true, true};
constexpr KeyStates leftCtrl{true, false, false, true};

// The expected numbers are Windows virtual key codes. Function keys count up from 0x70, so F12 is
// 0x70 + 11 = 0x7B. SDL names letters by their lower case characters, so SDLK_a has to become 'A'.
// The arrows are sent left, right, up, down while their codes run left, up, right, down, hence
// 0x25, 0x27, 0x26, 0x28.
TEST(WindowMessages, KeysBecomeVirtualKeyCodes) {
  expectMessages({
      {"F1", {keyDown(SDLK_F1)}, {key(0x70)}},
      {"F2", {keyDown(SDLK_F2)}, {key(platform::keyF2)}},
      {"F3", {keyDown(SDLK_F3)}, {key(platform::keyF3)}},
      {"F12", {keyDown(SDLK_F12)}, {key(0x7B)}},
      {"Backspace", {keyDown(SDLK_BACKSPACE)}, {key(0x08)}},
      {"Return", {keyDown(SDLK_RETURN)}, {key(0x0D)}},
      {"Escape", {keyDown(SDLK_ESCAPE)}, {key(0x1B)}},
      {"Space", {keyDown(SDLK_SPACE)}, {key(0x20)}},
      {"letters are upper case codes", {keyDown(SDLK_a), keyDown(SDLK_z)}, {key('A'), key('Z')}},
      {"digits", {keyDown(SDLK_0), keyDown(SDLK_9)}, {key('0'), key('9')}},
      {"a repeated key is another key down", {keyDown(SDLK_F2), keyDown(SDLK_F2)}, {key(0x71), key(0x71)}},
      {"key up gives nothing", {keyEvent(SDL_KEYUP, SDLK_F2)}, {}},
      {"the editing keys of text fields",
       {keyDown(SDLK_TAB), keyDown(SDLK_LEFT), keyDown(SDLK_RIGHT), keyDown(SDLK_UP), keyDown(SDLK_DOWN),
        keyDown(SDLK_HOME), keyDown(SDLK_END), keyDown(SDLK_PAGEUP), keyDown(SDLK_PAGEDOWN), keyDown(SDLK_DELETE)},
       {key(0x09), key(0x25), key(0x27), key(0x26), key(0x28), key(0x24), key(0x23), key(0x21), key(0x22), key(0x2E)}},
      {"keys without a code give nothing", {keyDown(SDLK_INSERT), keyDown(SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
  });
}

// A KeyState message is due only when Ctrl changes, and comes before the key that revealed it: Z
// with right Ctrl in its modifiers gives KeyState first although no press of Ctrl was sent. A
// repeated Ctrl, or the release of Shift with Ctrl still down, changes nothing and adds no
// message. SDL's button events carry no modifiers, so a click must take Ctrl from what the window
// remembers.
TEST(WindowMessages, KeysCarryCtrlAndShiftAndCtrlTypesNoCharacters) {
  expectMessages({
      {"Ctrl+Z",
       {keyDown(SDLK_LCTRL, KMOD_LCTRL), keyDown(SDLK_z, KMOD_LCTRL)},
       {ctrlChange(ctrlOnly), key('Z', ctrlOnly)}},
      {"right Ctrl and Shift with Z",
       {keyDown(SDLK_z, KMOD_RCTRL | KMOD_LSHIFT)},
       {ctrlChange(ctrlShift), key('Z', ctrlShift)}},
      {"Ctrl released again",
       {keyDown(SDLK_m, KMOD_LCTRL), keyEvent(SDL_KEYUP, SDLK_LCTRL), keyDown(SDLK_m)},
       {ctrlChange(ctrlOnly), key('M', ctrlOnly), ctrlChange(none), key('M')}},
      {"Ctrl held down repeats tell nothing more",
       {keyDown(SDLK_LCTRL, KMOD_LCTRL), keyDown(SDLK_LCTRL, KMOD_LCTRL), keyEvent(SDL_KEYUP, SDLK_LSHIFT, KMOD_LCTRL)},
       {ctrlChange(ctrlOnly)}},
      {"no character while Ctrl is held", {keyDown(SDLK_LCTRL, KMOD_LCTRL), textInput("s")}, {ctrlChange(ctrlOnly)}},
      {"Ctrl as of a button",
       {keyDown(SDLK_LCTRL, KMOD_LCTRL), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 3)},
       {ctrlChange(ctrlOnly), mouse(MessageType::ButtonDown, false, 2, 3, leftCtrl)}},
  });
}

// One SDL event can hold several characters and then gives one message for each. The range kept is
// 0x20 to 0x7E. The text arrives as UTF-8, where every byte of a non-ASCII character is 0x80 or
// above: the two bytes after x and the three after y all go, leaving just x and y.
TEST(WindowMessages, TextBecomesPrintableAsciiCharacters) {
  expectMessages({
      {"one character", {textInput("a")}, {character('a')}},
      {"several characters of one event, in order",
       {textInput("[]{")},
       {character('['), character(']'), character('{')}},
      {"space and tilde are the ends of the range", {textInput(" ~")}, {character(' '), character('~')}},
      {"non-ASCII characters are dropped", {textInput("x\xC3\xA9y\xE2\x82\xAC")}, {character('x'), character('y')}},
      {"control characters are dropped", {textInput("\t\x7F")}, {}},
  });
}

// A press counts its own button as already down and a release counts its own as already up. Left
// down, right down, left up therefore reads left, both, right.
TEST(WindowMessages, ButtonsCarryPositionAndStatesIncludingTheirOwn) {
  expectMessages({
      {"left down and up",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21)},
       {mouse(MessageType::ButtonDown, false, 10, 20, left), mouse(MessageType::ButtonUp, false, 11, 21, none)}},
      {"right pressed during a left drag, then left released",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, 4),
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6)},
       {mouse(MessageType::ButtonDown, false, 1, 2, left), mouse(MessageType::ButtonDown, true, 3, 4, both),
        mouse(MessageType::ButtonUp, false, 5, 6, right)}},
      {"a double click is two ordinary downs",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 7), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 7, 7),
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 7)},
       {mouse(MessageType::ButtonDown, false, 7, 7, left), mouse(MessageType::ButtonUp, false, 7, 7, none),
        mouse(MessageType::ButtonDown, false, 7, 7, left)}},
      {"other buttons give nothing",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 1, 1)},
       {}},
      {"Shift as of the message",
       {keyDown(SDLK_LSHIFT, KMOD_LSHIFT), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1),
        keyEvent(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1)},
       {mouse(MessageType::ButtonDown, false, 1, 1, leftShift), mouse(MessageType::ButtonUp, false, 1, 1, none)}},
  });
}

// A motion event brings its own button mask, which replaces the remembered buttons: after a move
// with the left bit set, a right press reports both although no left press was seen. Positions are
// passed on unclamped, negative ones included, so a drag can go on outside the window. A flipped
// wheel has its sign reversed, 1 becoming -1.
TEST(WindowMessages, MotionCarriesItsOwnButtonStateAndPositionsOutsideTheWindow) {
  expectMessages({
      {"no buttons", {motion(0, 100, 200)}, {mouse(MessageType::MouseMove, false, 100, 200, none)}},
      {"both buttons",
       {motion(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 3, 4)},
       {mouse(MessageType::MouseMove, false, 3, 4, both)}},
      {"left of and above the window while captured",
       {motion(SDL_BUTTON_LMASK, -15, -3)},
       {mouse(MessageType::MouseMove, false, -15, -3, left)}},
      {"beyond the window's size",
       {motion(SDL_BUTTON_RMASK, 700, 900)},
       {mouse(MessageType::MouseMove, false, 700, 900, right)}},
      {"the motion state carries over to the next button",
       {motion(SDL_BUTTON_LMASK, 5, 5), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5)},
       {mouse(MessageType::MouseMove, false, 5, 5, left), mouse(MessageType::ButtonDown, true, 5, 5, both)}},
      {"Shift held during a drag",
       {keyDown(SDLK_RSHIFT, KMOD_RSHIFT), motion(SDL_BUTTON_LMASK, 9, 8)},
       {mouse(MessageType::MouseMove, false, 9, 8, leftShift)}},
      {"a wheel turn at the pointer", {wheel(2, SDL_MOUSEWHEEL_NORMAL, 30, 40)}, {wheelTurn(2, 30, 40)}},
      {"a flipped device's turn is turned back", {wheel(1, SDL_MOUSEWHEEL_FLIPPED, 5, 6)}, {wheelTurn(-1, 5, 6)}},
      {"a sideways-only turn gives nothing", {wheel(0, SDL_MOUSEWHEEL_NORMAL, 5, 6)}, {}},
  });
}

// SDL_QUIT names no window, yet gives the same Close as the window's own close button.
TEST(WindowMessages, WindowEventsAndQuit) {
  // Any id that differs from the offscreen window's will do; no such window is opened.
  const Uint32 otherWindow = windowId() + 1000;
  expectMessages({
      {"size change", {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, windowId())}, {plain(MessageType::Size)}},
      {"exposure", {windowEvent(SDL_WINDOWEVENT_EXPOSED, windowId())}, {plain(MessageType::Paint)}},
      {"close button", {windowEvent(SDL_WINDOWEVENT_CLOSE, windowId())}, {plain(MessageType::Close)}},
      {"quit", {ofType(SDL_QUIT)}, {plain(MessageType::Close)}},
      {"a move or focus change gives nothing",
       {windowEvent(SDL_WINDOWEVENT_MOVED, windowId()), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, windowId())},
       {}},
      {"events of another window give nothing", {windowEvent(SDL_WINDOWEVENT_CLOSE, otherWindow)}, {}},
  });
}

// What a long drawing gives way to, seen in the queue without taking it: every case's events
// are still all delivered afterwards.
TEST(WindowMessages, InputPendingSeesWhatToGiveWayToAndLeavesItQueued) {
  // The flag is the answer wanted from inputPending with all of the events still queued.
  struct PeekCase {
    std::string name;
    std::vector<SDL_Event> events;
    bool pending;
  };
  const Uint32 otherWindow = windowId() + 1000;
  // None of the 200 moves counts by itself, as no button is held, so the answer is right only if
  // the search goes past all of them to the key at the end.
  std::vector<SDL_Event> manyMovesThenAKey(200, motion(0, 3, 4));
  manyMovesThenAKey.push_back(keyDown(SDLK_a));
  SDL_Event otherWindowsKey = keyDown(SDLK_a);
  otherWindowsKey.key.windowID = otherWindow;
  const PeekCase cases[] = {
      {"nothing", {}, false},
      {"a key", {keyDown(SDLK_a)}, true},
      {"a key with no code", {keyDown(SDLK_LSHIFT, KMOD_LSHIFT)}, false},
      {"a key's release", {keyEvent(SDL_KEYUP, SDLK_a)}, false},
      {"a character", {textInput("q")}, true},
      {"a button press", {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5)}, true},
      {"a button release", {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 5)}, true},
      {"a wheel turn", {wheel(1, SDL_MOUSEWHEEL_NORMAL, 5, 6)}, true},
      {"a drag", {motion(SDL_BUTTON_RMASK, 9, 8)}, true},
      {"a move with no button", {motion(0, 9, 8)}, false},
      {"a key behind many moves", manyMovesThenAKey, true},
      {"a close request", {windowEvent(SDL_WINDOWEVENT_CLOSE, windowId())}, true},
      {"a size change", {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, windowId())}, true},
      {"an exposure", {windowEvent(SDL_WINDOWEVENT_EXPOSED, windowId())}, false},
      {"another window's key and close", {otherWindowsKey, windowEvent(SDL_WINDOWEVENT_CLOSE, otherWindow)}, false},
      {"quit", {ofType(SDL_QUIT)}, true},
  };
  // Each case runs twice: once without asking, to learn which messages its events give, and once
  // with inputPending called before the drain. Equal lists show that asking neither lost, doubled
  // nor reordered anything.
  for (const PeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<WindowMessage> expected = messagesFor(c.events);
    // The first run can leave a button or Shift marked as held on the window, so the second needs
    // the same clean start to be comparable.
    resetInput();
    for (SDL_Event event : c.events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    EXPECT_EQ(platform::inputPending(offscreenGl()), c.pending);
    // Asking must not use up what it found, so a second call has to give the same answer.
    EXPECT_EQ(platform::inputPending(offscreenGl()), c.pending) << "asked again";
    EXPECT_EQ(drainMessages(), expected);
  }
}

// Messages already translated and waiting count as the events they came from.
TEST(WindowMessages, InputPendingSeesTranslatedMessages) {
  // The two moves differ only in the held button: a drag is worth giving way to, a plain move is
  // not.
  const std::pair<WindowMessage, bool> cases[] = {
      {key(platform::keyF2), true},
      {plain(MessageType::Paint), false},
      {mouse(MessageType::MouseMove, false, 1, 1, none), false},
      {mouse(MessageType::MouseMove, false, 1, 1, left), true},
  };
  for (const auto& [message, pending] : cases) {
    SCOPED_TRACE(testing::Message() << message);
    resetInput();
    // Goes straight into the window's list of translated messages, past SDL's queue, which the
    // reset has just emptied. The answer can then come only from this list.
    offscreenGl().pending.push_back(message);
    EXPECT_EQ(platform::inputPending(offscreenGl()), pending);
    EXPECT_EQ(drainMessages(), std::vector<WindowMessage>{message});
  }
}

// SDL sends typed text only while text input is active. The tests above push their text events
// directly and would pass without it, so it is checked here by itself; the window is requested
// first so that the test also works when run alone.
TEST(WindowMessages, TextInputIsStarted) {
  offscreenGl();
  EXPECT_EQ(SDL_IsTextInputActive(), SDL_TRUE);
}

}  // namespace
