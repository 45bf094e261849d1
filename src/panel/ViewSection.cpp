/*
 * Draws the view settings of the panel, reading session.interaction afresh on each call. A switch
 * shows its flag and hands a click to a function that takes the session, while the camera numbers
 * are edited in place by their widgets. A button runs its action in the frame that reports the
 * click.
 */
#include <imgui.h>

#include "actions/ViewSwitches.h"
#include "actions/ViewportPosing.h"
#include "state/InteractionState.h"
#include "panel/PanelSections.h"
#include "state/Session.h"

namespace {

// A check box showing one switch; a click turns it over through its toggle.
void switchBox(Session& session, const char* label, bool state, void (*toggle)(Session&)) {
  // The check box flips only this copy; the flag itself changes only if toggle changes it.
  bool shown = state;
  if (ImGui::Checkbox(label, &shown)) toggle(session);
}

// Dragging adds speed per pixel, without bounds: at 0.3, ten pixels change the value by about 3.
void cameraField(const char* label, double& value, float speed) {
  ImGui::DragScalar(label, ImGuiDataType_Double, &value, speed, nullptr, nullptr, "%.2f");
}

}  // namespace

void viewSection(Session& session) {
  switchBox(session, "Soft shadows (s)", session.interaction.softShadows, toggleSoftShadows);
  switchBox(session, "Wireframe (w)", session.interaction.wireframe, toggleWireframe);
  switchBox(session, "Clip plane mode (c)", session.interaction.clipPlaneMode, toggleClipPlaneMode);
  switchBox(session, "Move-model mode (t)", session.interaction.moveModelMode, toggleMoveModelMode);
  switchBox(session, "Supersampling (a)", session.interaction.supersampling, toggleSupersampling);
  ImGui::PushItemWidth(-70.0f * ImGui::GetIO().FontGlobalScale);
  cameraField("Yaw", session.interaction.cameraYaw, 0.3f);
  // The part from ## on is not shown; it keeps this id apart from another Pitch field in the same
  // window.
  cameraField("Pitch##camera", session.interaction.cameraPitch, 0.1f);
  cameraField("Distance", session.interaction.cameraDistance, 0.3f);
  ImGui::PopItemWidth();
  if (ImGui::Button("Reset view")) resetView(session);
  switchBox(session, "Orbit the character (f)", session.interaction.orbitCharacter, switchOrbitCharacter);
  switchBox(session, "Floor grid", session.interaction.floorGrid, toggleFloorGrid);
  switchBox(session, "Pinned feet (p)", session.interaction.feetPinned, switchFeetPinned);
  switchBox(session, "Joint limits (l)", session.interaction.jointLimits, switchJointLimits);
  if (ImGui::Button("Drop to floor (g)")) dropToFloorEdit(session);
  switchBox(session, "Readable overlays", session.interaction.readableOverlays, toggleReadableOverlays);
}
