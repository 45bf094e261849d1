/*
 * Places the panel's window and runs its sections in order from top to bottom. It needs an ImGui
 * frame already begun with its display size set, and runs in logic frames as well as drawn ones,
 * so a section's buttons can act in either.
 */
#include "panel/PanelWindow.h"

#include <imgui.h>

#include <algorithm>

#include "state/FrameTimes.h"
#include "state/SceneViewport.h"
#include "panel/PanelSections.h"
#include "state/Session.h"

void buildPanelWindow(Session& session) {
  const ImGuiIO& io = ImGui::GetIO();
  const float width = static_cast<float>(panelWidthFor(static_cast<int>(io.DisplaySize.x)));
  // Set every frame, so the window follows a resize: a panel 320 wide in a display of 1280 starts
  // at x = 960.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - width, 0.0f), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, io.DisplaySize.y), ImGuiCond_Always);
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("Posing (F1 hides)", nullptr, flags)) {
    // The first frame is drawn before any has been measured.
    if (session.frameTimes.entries.empty()) {
      ImGui::TextUnformatted("Frame time: -");
    } else {
      ImGui::Text("Frame time: %.1f ms", session.frameTimes.averageMilliseconds());
    }
    if (ImGui::CollapsingHeader("Bones", ImGuiTreeNodeFlags_DefaultOpen)) boneTreeSection(session);
    if (ImGui::CollapsingHeader("Selected bone", ImGuiTreeNodeFlags_DefaultOpen)) selectedBoneSection(session);
    // The finger test comes first, so a model without fingers gets no header at all.
    if (modelHasFingers(session) && ImGui::CollapsingHeader("Hands")) handsSection(session);
    if (ImGui::CollapsingHeader("View")) viewSection(session);
    if (ImGui::CollapsingHeader("Pose")) poseSection(session);
    if (ImGui::CollapsingHeader("Animation")) animationSection(session);
    // librarySection marks the library as shown, so while this header is closed
    // renderLibraryThumbnails renders nothing.
    if (ImGui::CollapsingHeader("Library")) librarySection(session);
    if (ImGui::CollapsingHeader("Image generation")) imageGenerationSection(session);
    if (ImGui::CollapsingHeader("Reference")) referenceSection(session);
    if (ImGui::CollapsingHeader("Characters")) charactersSection(session);
    if (ImGui::CollapsingHeader("Keypoints")) keypointFitSection(session);
    if (ImGui::CollapsingHeader("Help")) helpSection();
  }
  // ImGui needs End even when Begin returned false for a collapsed window.
  ImGui::End();
}
