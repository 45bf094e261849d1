/*
 * Lays out loading of a reference image and, once its path is set, its size, visibility and
 * opacity.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include "actions/ReferenceImage.h"
#include "panel/PanelSections.h"
#include "state/Session.h"

void referenceSection(Session& session) {
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##reference file", "image file, e.g. photo.jpg", &session.panel.referenceFileName);
  // The part after ## is not displayed but keeps this ID distinct from the pose section's "Load
  // from" in the same window.
  if (ImGui::Button("Load from##reference")) loadReferenceImageEdit(session, session.panel.referenceFileName);
  ReferenceImage& reference = session.reference;
  if (reference.path.empty()) {
    ImGui::TextUnformatted("No reference image loaded");
    return;
  }
  ImGui::TextWrapped("%s: %d by %d", reference.path.c_str(), reference.image.width, reference.image.height);
  // A copy, because toggleReferenceShown is what changes the session's state.
  bool shown = reference.shown;
  if (ImGui::Checkbox("Shown (r)", &shown)) toggleReferenceShown(session);
  float opacity = reference.opacity;
  ImGui::SetNextItemWidth(-70.0f * ImGui::GetIO().FontGlobalScale);
  if (ImGui::SliderFloat("Opacity", &opacity, 0.0f, 1.0f, "%.2f")) setReferenceOpacity(session, opacity);
}
