#include "app/Shortcuts.h"

#include "app/InputControls.h"
#include "app/ModelExport.h"
#include "app/PoseEdits.h"
#include "app/Screenshot.h"

bool handleShortcut(int virtualKey, platform::KeyStates keys) {
  // A Ctrl combination of a key the posing keys know (F2, F3, Backspace) still acts as
  // that key: only the combinations listed here are taken.
  if (keys.ctrl) {
    switch (virtualKey) {
      case 'Z': keys.shift ? redoPoseEdit() : undoPoseEdit(); return true;
      case 'Y': redoPoseEdit(); return true;
      case 'M': keys.shift ? copySideToOther() : mirrorPose(); return true;
      case 'E': exportCurrentModel(); return true;
      default: break;
    }
  }
  switch (virtualKey) {
    case platform::keyF1: togglePanel(); return true;
    case platform::keyF1 + 11: saveScreenshot(); return true;
    default: break;
  }
  return false;
}
