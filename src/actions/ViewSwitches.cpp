#include "actions/ViewSwitches.h"

#include "state/InteractionState.h"
#include "state/Session.h"

void toggleSupersampling() { session().interaction.supersampling = !session().interaction.supersampling; }
void toggleClipPlaneMode() { session().interaction.clipPlaneMode = !session().interaction.clipPlaneMode; }
void toggleSoftShadows() { session().interaction.softShadows = !session().interaction.softShadows; }
void toggleMoveModelMode() { session().interaction.moveModelMode = !session().interaction.moveModelMode; }
void toggleWireframe() { session().interaction.wireframe = !session().interaction.wireframe; }
void toggleShownPanel() { session().interaction.panelVisible = !session().interaction.panelVisible; }

void resetView() {
  const InteractionState start;
  session().interaction.cameraYaw = start.cameraYaw;
  session().interaction.cameraPitch = start.cameraPitch;
  session().interaction.cameraDistance = start.cameraDistance;
}
