#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "app/PoseDialogs.h"
#include "panel/PanelSections.h"
#include "posing/RotationDrag.h"

namespace {

// The name typed for "Save as" and "Load from".
std::string poseFileName;

}  // namespace

void poseSection() {
  if (ImGui::Button("Save (F2)")) savePose();
  ImGui::SameLine();
  if (ImGui::Button("Load (F3)")) loadPose();
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##pose file", "pose file, e.g. walk.txt", &poseFileName);
  if (ImGui::Button("Save as")) savePoseAs(poseFileName);
  ImGui::SameLine();
  if (ImGui::Button("Load from")) loadPoseFrom(poseFileName);
  if (ImGui::Button("Reset all bones")) resetAllBones();
}
