/*
 * Flips single flags of the shared interaction state and restores the camera; each change is only
 * stored here, with nothing redrawn.
 */
#include "actions/ViewSwitches.h"

#include "state/InteractionState.h"

void toggleSupersampling() { interaction.supersampling = !interaction.supersampling; }
void toggleClipPlaneMode() { interaction.clipPlaneMode = !interaction.clipPlaneMode; }
void toggleSoftShadows() { interaction.softShadows = !interaction.softShadows; }
void toggleMoveModelMode() { interaction.moveModelMode = !interaction.moveModelMode; }
void toggleWireframe() { interaction.wireframe = !interaction.wireframe; }
void toggleShownPanel() { interaction.panelVisible = !interaction.panelVisible; }

void resetView() {
  // A freshly constructed state supplies the start values, so they are not repeated here; the
  // other fields keep their current settings.
  const InteractionState start;
  interaction.cameraYaw = start.cameraYaw;
  interaction.cameraPitch = start.cameraPitch;
  interaction.cameraDistance = start.cameraDistance;
}
