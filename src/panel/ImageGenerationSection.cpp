/*
 * Lays out the field of view slider and, when there is a current model, the button that calls
 * saveImageSet with the names its files take.
 */
#include <imgui.h>

#include "actions/FieldOfView.h"
#include "actions/ImageSetSave.h"
#include "panel/PanelSections.h"
#include "state/InteractionState.h"
#include "state/Session.h"

void imageGenerationSection(Session& session) {
  // The slider works on a copy, so a change reaches the session only through setFieldOfView.
  double degrees = session.interaction.fieldOfView;
  ImGui::PushItemWidth(-110.0f);
  if (ImGui::SliderScalar("Field of view", ImGuiDataType_Double, &degrees, &narrowestFieldOfView, &widestFieldOfView,
                          "%.1f deg")) {
    setFieldOfView(session, degrees);
  }
  ImGui::PopItemWidth();
  if (session.interaction.currentModel == nullptr) return;
  if (ImGui::Button("Write image set")) saveImageSet(session);
  ImGui::TextWrapped("Colour, OpenPose, depth, normal and segmentation of this view as %s-*.png",
                     imageSetPrefix(session).c_str());
}
