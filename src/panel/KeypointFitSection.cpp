/*
 * Lays out the file name and person number that the button passes to fitKeypointsEdit; both stay
 * in the session's panel state between frames.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "actions/KeypointFitEdit.h"
#include "panel/PanelSections.h"
#include "state/Session.h"

void keypointFitSection(Session& session) {
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##keypoints file", "OpenPose JSON, e.g. pose-openpose.json",
                           &session.panel.keypointsFileName);
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 6.0f);
  if (ImGui::InputInt("person", &session.panel.keypointsPerson)) {
    // A typed -3 becomes 0; no upper limit is applied here.
    session.panel.keypointsPerson = std::max(session.panel.keypointsPerson, 0);
  }
  if (ImGui::Button("Fit to keypoints...")) {
    fitKeypointsEdit(session, session.panel.keypointsFileName, session.panel.keypointsPerson);
  }
}
