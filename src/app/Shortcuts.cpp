#include "app/Shortcuts.h"

#include "app/Frame.h"
#include "app/InputControls.h"
#include "actions/ModelExport.h"
#include "actions/KeyEdits.h"
#include "actions/MotionFiles.h"
#include "actions/MotionTime.h"
#include "actions/PoseEdits.h"
#include "actions/Screenshot.h"
#include "actions/ViewportPosing.h"

namespace {

// F12: the frame the window shows, as a numbered PNG.
void saveShownFrame() {
  PresentedFrame frame;
  readPresentedFrame(frame);
  saveScreenshot(frame);
}

}  // namespace

bool handleShortcut(int virtualKey, platform::KeyStates keys) {
  // A Ctrl combination of a key the posing keys know (F2, F3) still acts as that key: only
  // the combinations listed here are taken.
  if (keys.ctrl) {
    switch (virtualKey) {
      case 'Z': keys.shift ? redoPoseEdit() : undoPoseEdit(); return true;
      case 'Y': redoPoseEdit(); return true;
      case 'M': keys.shift ? copySideToOther() : mirrorPose(); return true;
      case 'E': exportCurrentModel(); return true;
      case 'S': saveMotion(); return true;
      case 'O': loadMotion(); return true;
      case platform::keyLeft: jumpToNeighbourKey(-1); return true;
      case platform::keyRight: jumpToNeighbourKey(1); return true;
      case platform::keySpace: togglePlaying(); return true;
      case platform::keyBackspace: keys.shift ? restPoseEdit() : restOrientationEdit(); return true;
      default: break;
    }
  }
  switch (virtualKey) {
    case platform::keyLeft: stepMotionTime(-1); return true;
    case platform::keyRight: stepMotionTime(1); return true;
    case platform::keyDelete: removeKeyAtCurrentTime(); return true;
    case platform::keyF1: togglePanel(); return true;
    case platform::keyF1 + 11: saveShownFrame(); return true;
    default: break;
  }
  return false;
}
