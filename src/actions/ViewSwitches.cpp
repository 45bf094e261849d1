/*
 * Flips on/off flags in the session's interaction state, without a word in the title, and puts the
 * camera back to its start.
 */
#include "actions/ViewSwitches.h"

#include "state/InteractionState.h"
#include "state/Session.h"

void toggleSupersampling(Session& session) { session.interaction.supersampling = !session.interaction.supersampling; }
void toggleClipPlaneMode(Session& session) { session.interaction.clipPlaneMode = !session.interaction.clipPlaneMode; }
void toggleSoftShadows(Session& session) { session.interaction.softShadows = !session.interaction.softShadows; }
void toggleMoveModelMode(Session& session) { session.interaction.moveModelMode = !session.interaction.moveModelMode; }
void toggleWireframe(Session& session) { session.interaction.wireframe = !session.interaction.wireframe; }
void toggleShownPanel(Session& session) { session.interaction.panelVisible = !session.interaction.panelVisible; }

void resetView(Session& session) {
  // A default InteractionState supplies the start values, so a change to its defaults changes this
  // reset too. Just three fields are copied; the switches, the orbit and the selection stay.
  const InteractionState start;
  session.interaction.cameraYaw = start.cameraYaw;
  session.interaction.cameraPitch = start.cameraPitch;
  session.interaction.cameraDistance = start.cameraDistance;
}
