#include <imgui.h>

#include "actions/Selection.h"
#include "actions/PoseEdits.h"
#include "state/InteractionState.h"
#include "model/Bone.h"
#include "panel/PanelSections.h"
#include "posing/EulerAngles.h"
#include "posing/RotationDrag.h"

namespace {

constexpr float degreesPerPixel = 0.5f;
constexpr const char* angleEditLabel = "angle edit";

// The angles being edited: while one of the fields is held they are the panel's own, so
// that a value dragged through the gimbal lock or past 180 degrees does not jump; otherwise
// they are read from the bone on every frame, following a drag in the scene.
struct AngleEdit {
  const Bone* bone = nullptr;
  EulerAngles angles;
  bool active = false;
};

AngleEdit edit;

// What the angle fields did in one frame.
struct FieldEvents {
  bool changed = false;
  bool activated = false;
  bool deactivated = false;
  bool active = false;
};

void angleField(const char* label, double& degrees, FieldEvents& events) {
  events.changed = ImGui::DragScalar(label, ImGuiDataType_Double, &degrees, degreesPerPixel, nullptr, nullptr, "%.2f") ||
                   events.changed;
  events.activated = events.activated || ImGui::IsItemActivated();
  events.deactivated = events.deactivated || ImGui::IsItemDeactivated();
  events.active = events.active || ImGui::IsItemActive();
}

// Each hold of a field, dragged or typed, is one edit of the pose: a value typed last
// (Enter) still belongs to the edit it ends, and a click from one field to another ends
// the first edit before it begins the next.
void angleFields(const Bone& bone) {
  if (edit.bone != &bone || !edit.active) {
    edit.bone = &bone;
    edit.angles = anglesFromQuaternion(bone.orientation);
  }
  FieldEvents events;
  angleField("Heading", edit.angles.heading, events);
  angleField("Pitch", edit.angles.pitch, events);
  angleField("Roll", edit.angles.roll, events);
  if (events.activated && !events.deactivated) beginCurrentPoseEdit();
  if (events.changed) setSelectedBoneAngles(edit.angles);
  if (events.deactivated) endCurrentPoseEdit(angleEditLabel);
  if (events.activated && events.deactivated) beginCurrentPoseEdit();
  edit.active = events.active;
}

void dragModeChoice(const Bone& bone) {
  ImGui::TextUnformatted("Left drag turns the bone by:");
  for (int mode = Heading; mode <= TwoBoneIK; ++mode) {
    // Heading, pitch and roll share a line, screen-aligned and two-bone IK the next.
    if (mode == Pitch || mode == Roll || mode == TwoBoneIK) ImGui::SameLine();
    const bool needsGrandparent = mode == TwoBoneIK && (bone.parent == nullptr || bone.parent->parent == nullptr);
    ImGui::BeginDisabled(needsGrandparent);
    if (ImGui::RadioButton(dragModeNames[mode], interaction.dragMode == mode) && interaction.dragMode != mode) {
      chooseDragMode(static_cast<DragMode>(mode));
    }
    ImGui::EndDisabled();
  }
  if (interaction.dragMode == TwoBoneIK) ImGui::Text("IK distance: %.2f", interaction.ikDistance);
}

}  // namespace

void endAngleEdit() {
  if (!edit.active) return;
  edit.active = false;
  endCurrentPoseEdit(angleEditLabel);
}

void selectedBoneSection() {
  const Bone* bone = interaction.selectedBone;
  if (bone == nullptr) return;
  ImGui::Text("Bone: %s", bone->name.c_str());
  ImGui::PushItemWidth(-60.0f);
  angleFields(*bone);
  ImGui::PopItemWidth();
  const Quaternion& q = bone->orientation;
  ImGui::Text("x %.4f  y %.4f", q.x, q.y);
  ImGui::Text("z %.4f  w %.4f", q.z, q.w);
  dragModeChoice(*bone);
}
