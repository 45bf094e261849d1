/*
 * Lays out rows of buttons that each call one pose action at once, in the frame that sees the
 * click. The section holds no pose itself; its one piece of state is the file name field.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "actions/PoseEdits.h"
#include "actions/PoseDialogs.h"
#include "actions/ViewportPosing.h"
#include "panel/PanelSections.h"
#include "state/Session.h"

void poseSection(Session& session) {
  if (ImGui::Button("Save (F2)")) savePose(session);
  ImGui::SameLine();
  if (ImGui::Button("Load (F3)")) loadPoseEdit(session);
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##pose file", "pose file, e.g. walk.txt", &session.panel.poseFileName);
  // "Save as" and "Load from" share the name typed above, while the F2 and F3 buttons pass no
  // name.
  if (ImGui::Button("Save as")) savePoseAs(session, session.panel.poseFileName);
  ImGui::SameLine();
  if (ImGui::Button("Load from")) loadPoseFromEdit(session, session.panel.poseFileName);
  if (ImGui::Button("Reset bone")) resetBoneEdit(session);
  ImGui::SameLine();
  if (ImGui::Button("Rest pose")) restPoseEdit(session);
  if (ImGui::Button("Undo")) undoPoseEdit(session);
  ImGui::SameLine();
  if (ImGui::Button("Redo")) redoPoseEdit(session);
  ImGui::SameLine();
  if (ImGui::Button("Mirror")) mirrorPose(session);
  if (ImGui::Button("Copy this side to the other")) copySideToOther(session);
  if (ImGui::Button("Selected bone to rest")) restOrientationEdit(session);
}
