#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os/ChildWatch.h"
#include "platform/GuiFont.h"
#include "platform/SdlWindowState.h"
#include "platform/TextWrap.h"
#include "os/Termination.h"
#include "platform/Window.h"

namespace platform {

namespace {

BoxResponder boxResponder = nullptr;

constexpr int okButtonId = 1;
constexpr int cancelButtonId = 0;

// The box draws its text in a 12-point font, which is this many pixels at up to 100 dots an
// inch, and keeps this much room (pixels) between its text and either side of the screen.
constexpr double boxFontPixels = 12.0 * 100.0 / 72.0;
constexpr double boxFontGuiPixels = 11.0;  // the size rasterizeGuiFont measures at
constexpr int boxSideRoom = 24;

// The width the box's text may take: the owner's client area, or without one the desktop's.
int boxTextWidth(Window* owner) {
  int width = 0;
  int height = 0;
  if (owner != nullptr) {
    clientSize(*owner, width, height);
  } else {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) width = mode.w;
  }
  return width - 2 * boxSideRoom;
}

// text broken at spaces so that no line is wider than the box may be, measured with the
// desktop's GUI font at the box's size; as it is when no font can be measured.
std::string wrappedBoxText(Window* owner, const std::string& text) {
  const int width = boxTextWidth(owner);
  std::vector<GlyphBitmap> glyphs;
  std::string error;
  constexpr int first = 32;
  if (width <= 0 || !rasterizeGuiFont(first, 95, glyphs, error)) return text;
  const double scale = boxFontPixels / boxFontGuiPixels;
  return wrapAtSpaces(text, width, [&](unsigned char c) {
    // A character the font has no advance for is counted as wide as the widest letter.
    const size_t offset = static_cast<size_t>(c) - first;
    return glyphs[c >= first && offset < glyphs.size() ? offset : 'W' - first].advance * scale;
  });
}

}  // namespace

void setBoxResponder(BoxResponder responder) { boxResponder = responder; }

BoxAnswer showMessageBox(Window* owner, const std::string& caption, const std::string& text, BoxButtons buttons) {
  const bool okOnly = buttons == BoxButtons::Ok;
  // Once the program is to end, a box is answered as a person who declined would answer it.
  const BoxAnswer declined = okOnly ? BoxAnswer::Ok : BoxAnswer::Cancel;
  if (os::terminationRequested()) return declined;
  if (boxResponder != nullptr) return boxResponder(caption, text, buttons);
  // Enter answers OK; Escape answers Cancel, or OK where OK is the only button.
  SDL_MessageBoxButtonData buttonData[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, okButtonId, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, cancelButtonId, "Cancel"},
  };
  if (okOnly) buttonData[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = owner != nullptr ? owner->sdlWindow : nullptr;
  data.title = caption.c_str();
  const std::string shownText = wrappedBoxText(owner, text);
  data.message = shownText.c_str();
  data.numbuttons = okOnly ? 1 : 2;
  data.buttons = buttonData;
  int pressed = cancelButtonId;
  // The box may be shown by a child process that the program waits for; a termination
  // signal kills that child, which ends the wait.
  os::beginChildWatch();
  const int shown = SDL_ShowMessageBox(&data, &pressed);
  os::endChildWatch();
  if (os::terminationRequested()) return declined;
  if (shown != 0) {
    // No box can be shown (no display): say so where a developer sees it and answer as a
    // person who declined would, so nothing is done without a confirmation.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return declined;
  }
  // A box closed by its frame reports no button: that declines, or acknowledges an OK box.
  if (okOnly) return BoxAnswer::Ok;
  return pressed == okButtonId ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

}  // namespace platform
