/*
 * Lays out the buttons for the pose and hands each click straight to the matching pose action, in
 * the frame that reports it. The typed file name is the one thing kept between frames, because
 * ImGui rebuilds the field each time from the string it is given.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "actions/PoseEdits.h"
#include "actions/PoseDialogs.h"
#include "actions/ViewportPosing.h"
#include "panel/PanelSections.h"

namespace {

// The name typed for "Save as" and "Load from".
std::string poseFileName;

}  // namespace

void poseSection() {
  if (ImGui::Button("Save (F2)")) savePose();
  ImGui::SameLine();
  if (ImGui::Button("Load (F3)")) loadPoseEdit();
  // A width of -1 stretches the field to the window's right edge; the label after ## is not shown
  // and serves as its ID.
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##pose file", "pose file, e.g. walk.txt", &poseFileName);
  if (ImGui::Button("Save as")) savePoseAs(poseFileName);
  ImGui::SameLine();
  if (ImGui::Button("Load from")) loadPoseFromEdit(poseFileName);
  if (ImGui::Button("Reset bone")) resetBoneEdit();
  ImGui::SameLine();
  if (ImGui::Button("Rest pose")) restPoseEdit();
  if (ImGui::Button("Undo")) undoPoseEdit();
  ImGui::SameLine();
  if (ImGui::Button("Redo")) redoPoseEdit();
  ImGui::SameLine();
  if (ImGui::Button("Mirror")) mirrorPose();
  if (ImGui::Button("Copy this side to the other")) copySideToOther();
  if (ImGui::Button("Selected bone to rest")) restOrientationEdit();
}
