#include <imgui.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/Motion.h"
#include "actions/PoseLibrary.h"
#include "panel/PanelSections.h"

namespace {

// How the next apply goes, as the section's widgets set it.
struct LibraryChoice {
  bool subtree = false;
  bool mirror = false;
  float blendPercent = 100.0f;
  std::vector<std::string> files;
  bool listed = false;
};

LibraryChoice choice;

}  // namespace

void librarySection() {
  if (!choice.listed || ImGui::Button("Look again")) {
    choice.files = poseLibraryFiles();
    choice.listed = true;
  }
  ImGui::Checkbox("Selected bone and below", &choice.subtree);
  ImGui::Checkbox("Mirrored", &choice.mirror);
  ImGui::SetNextItemWidth(-60.0f);
  ImGui::SliderFloat("Blend", &choice.blendPercent, 0.0f, 100.0f, "%.0f %%");
  if (choice.files.empty()) ImGui::TextUnformatted("No pose files in poses/");
  for (const std::string& file : choice.files) {
    const std::string name = std::filesystem::path(file).stem().string();
    if (ImGui::Button((name + "##" + file).c_str(), ImVec2(-1.0f, 0.0f))) {
      applyPoseFileEdit(file, choice.subtree, choice.mirror, choice.blendPercent / 100.0);
    }
  }
}
