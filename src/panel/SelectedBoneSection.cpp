#include <imgui.h>

#include <cmath>

#include "actions/Selection.h"
#include "actions/PoseEdits.h"
#include "actions/ViewportPosing.h"
#include "state/InteractionState.h"
#include "model/Bone.h"
#include "panel/PanelSections.h"
#include "posing/EulerAngles.h"
#include "actions/BoneDrag.h"
#include "state/Session.h"

namespace {

constexpr float degreesPerPixel = 0.5f;
constexpr const char* angleEditLabel = "angle edit";


// What the angle fields did in one frame.
struct FieldEvents {
  bool changed = false;
  bool activated = false;
  bool deactivated = false;
  bool active = false;
};

// A value that rounds to zero shows as 0.00, never -0.00. A click that lets go without
// dragging turns the field into a text field to type into, as a double-click does.
void angleField(const char* label, double& degrees, FieldEvents& events) {
  double shown = std::fabs(degrees) < 0.005 ? 0.0 : degrees;
  if (ImGui::DragScalar(label, ImGuiDataType_Double, &shown, degreesPerPixel, nullptr, nullptr, "%.2f")) {
    degrees = shown;
    events.changed = true;
  }
  events.activated = events.activated || ImGui::IsItemActivated();
  events.deactivated = events.deactivated || ImGui::IsItemDeactivated();
  events.active = events.active || ImGui::IsItemActive();
  const ImGuiIO& io = ImGui::GetIO();
  const bool stayedPut = io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] <
                         io.MouseDragThreshold * io.MouseDragThreshold;
  if (ImGui::IsItemDeactivated() && ImGui::IsMouseReleased(ImGuiMouseButton_Left) && stayedPut) {
    ImGui::SetKeyboardFocusHere(-1);
  }
}

// Each hold of a field, dragged or typed, is one edit of the pose: a value typed last
// (Enter) still belongs to the edit it ends, and a click from one field to another ends
// the first edit before it begins the next.
// With the joint limits on a hinge shows its one bend instead of the three angles.
void angleFields(Session& session, const Bone& bone) {
  double bend = 0.0;
  const bool hinge = selectedHingeBend(session, bend);
  if (session.panel.angleEdit.bone != &bone || !session.panel.angleEdit.active) {
    session.panel.angleEdit.bone = &bone;
    session.panel.angleEdit.angles = anglesFromQuaternion(bone.orientation);
    session.panel.angleEdit.bend = bend;
  }
  FieldEvents events;
  if (hinge) {
    angleField("Bend", session.panel.angleEdit.bend, events);
  } else {
    angleField("Heading", session.panel.angleEdit.angles.heading, events);
    angleField("Pitch", session.panel.angleEdit.angles.pitch, events);
    angleField("Roll", session.panel.angleEdit.angles.roll, events);
  }
  if (events.activated && !events.deactivated) beginCurrentPoseEdit(session);
  if (events.changed && hinge) setSelectedHingeBend(session, session.panel.angleEdit.bend);
  if (events.changed && !hinge) {
    setSelectedBoneAngles(session, session.panel.angleEdit.angles);
    keepSelectedBoneInRange(session);
  }
  if (events.deactivated) endCurrentPoseEdit(session, angleEditLabel);
  if (events.activated && events.deactivated) beginCurrentPoseEdit(session);
  session.panel.angleEdit.active = events.active;
}

void dragModeChoice(Session& session, const Bone& bone) {
  ImGui::TextUnformatted("Left drag turns the bone by:");
  for (int mode = Heading; mode <= TwoBoneIK; ++mode) {
    // Heading, pitch and roll share a line, screen-aligned and two-bone IK the next.
    if (mode == Pitch || mode == Roll || mode == TwoBoneIK) ImGui::SameLine();
    const bool needsGrandparent = mode == TwoBoneIK && (bone.parent == nullptr || bone.parent->parent == nullptr);
    ImGui::BeginDisabled(needsGrandparent);
    if (ImGui::RadioButton(dragModeNames[mode], session.interaction.dragMode == mode) &&
        session.interaction.dragMode != mode) {
      chooseDragMode(session, static_cast<DragMode>(mode));
    }
    ImGui::EndDisabled();
  }
  if (session.interaction.dragMode == TwoBoneIK) ImGui::Text("IK distance: %.2f", session.interaction.ikDistance);
}

}  // namespace

void endAngleEdit(Session& session) {
  if (!session.panel.angleEdit.active) return;
  session.panel.angleEdit.active = false;
  endCurrentPoseEdit(session, angleEditLabel);
}

void selectedBoneSection(Session& session) {
  const Bone* bone = session.interaction.selectedBone;
  if (bone == nullptr) return;
  ImGui::Text("Bone: %s", bone->name.c_str());
  ImGui::PushItemWidth(-60.0f * ImGui::GetIO().FontGlobalScale);
  angleFields(session, *bone);
  ImGui::PopItemWidth();
  const Quaternion& q = bone->orientation;
  ImGui::Text("x %.4f  y %.4f", q.x, q.y);
  ImGui::Text("z %.4f  w %.4f", q.z, q.w);
  dragModeChoice(session, *bone);
}
