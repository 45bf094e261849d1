#include <SDL.h>

#include <cstdio>

#include "os/ChildWatch.h"
#include "platform/SdlWindowState.h"
#include "os/Termination.h"
#include "platform/Window.h"

namespace platform {

namespace {

BoxResponder boxResponder = nullptr;

constexpr int okButtonId = 1;
constexpr int cancelButtonId = 0;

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
  data.message = text.c_str();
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
