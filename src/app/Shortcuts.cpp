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
#include "state/Session.h"

namespace {

// F12: the frame the window shows, as a numbered PNG.
void saveShownFrame(Session& session) {
  PresentedFrame frame;
  readPresentedFrame(session, frame);
  saveScreenshot(session, frame);
}

}  // namespace

bool handleShortcut(Session& session, int virtualKey, platform::KeyStates keys) {
  // A Ctrl combination of a key the posing keys know (F2, F3) still acts as that key: only
  // the combinations listed here are taken.
  if (keys.ctrl) {
    switch (virtualKey) {
      case 'Z': keys.shift ? redoPoseEdit(session) : undoPoseEdit(session); return true;
      case 'Y': redoPoseEdit(session); return true;
      case 'M': keys.shift ? copySideToOther(session) : mirrorPose(session); return true;
      case 'E': exportCurrentModel(session); return true;
      case 'S': saveMotion(session); return true;
      case 'O': loadMotion(session); return true;
      case platform::keyLeft: jumpToNeighbourKey(session, -1); return true;
      case platform::keyRight: jumpToNeighbourKey(session, 1); return true;
      case platform::keySpace: togglePlaying(session); return true;
      case platform::keyBackspace: keys.shift ? restPoseEdit(session) : restOrientationEdit(session); return true;
      default: break;
    }
  }
  switch (virtualKey) {
    case platform::keyLeft: stepMotionTime(session, -1); return true;
    case platform::keyRight: stepMotionTime(session, 1); return true;
    case platform::keyDelete: removeKeyAtCurrentTime(session); return true;
    case platform::keyF1: togglePanel(session); return true;
    case platform::keyF1 + 11: saveShownFrame(session); return true;
    default: break;
  }
  return false;
}
