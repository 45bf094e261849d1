#include "app/ProgramReset.h"

#include "actions/Motion.h"
#include "actions/PoseEdits.h"
#include "app/ImageScene.h"
#include "model/Model.h"
#include "panel/Panel.h"
#include "posing/PoseHistory.h"
#include "posing/TwoBoneIk.h"
#include "state/InteractionState.h"
#include "state/ShellState.h"

void resetProgramState() {
  releasePanel();
  forgetDragEdit();
  resetInteractionState();
  ikChain = IkChain{};
  models.clear();
  forgetImageModel();
  resetPoseHistories();
  resetMotion();
  archiveBytes.clear();
  startModel = StartModel{};
}
