#include "app/Shortcuts.h"

bool handleShortcut(int virtualKey, platform::KeyStates keys) {
  // A Ctrl combination of a key the posing keys know (F2, F3, Backspace) still acts as
  // that key: only the combinations listed here are taken.
  if (keys.ctrl) {
    switch (virtualKey) {
      default: break;
    }
  }
  return false;
}
