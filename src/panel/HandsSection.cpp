/*
 * Lays out the finger controls of the current model, one block for each hand that has fingers. The
 * sliders keep no state of their own: each frame they read the curl or spread back from the model
 * and write it only when moved. Shape buttons go through applyHandShapeEdit, while a slider's hold
 * is bracketed as one pose edit by shareSlider.
 */
#include <imgui.h>

#include <cstddef>
#include <string>

#include "actions/HandPosing.h"
#include "actions/PoseEdits.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "panel/PanelSections.h"
#include "posing/FingerCurl.h"
#include "posing/HandShapes.h"
#include "state/InteractionState.h"
#include "state/Session.h"

namespace {

// A slider of a share from 0 to 1 shown in percent; each hold of it is one pose edit labelled
// label, set() taking the share as it moves.
template <class Set>
void shareSlider(Session& session, const char* name, double share, const char* label, Set&& set) {
  // A share of 0.25 shows as 25 %, and dragging to 40 passes 0.4 to set().
  float percent = static_cast<float>(share * 100.0);
  const bool changed = ImGui::SliderFloat(name, &percent, 0.0f, 100.0f, "%.0f %%");
  // A press can activate the slider and move it in the same frame, so the edit begins before set()
  // changes the pose. These queries ask about the last item laid out, so set() must lay out none.
  if (ImGui::IsItemActivated()) beginCurrentPoseEdit(session);
  if (changed) set(static_cast<double>(percent) / 100.0);
  if (ImGui::IsItemDeactivated()) endCurrentPoseEdit(session, label);
}

void handControls(Session& session, Model& model, BodySide side) {
  // Both hands use the same labels; the side in the ID stack keeps their buttons and sliders
  // apart.
  ImGui::PushID(static_cast<int>(side));
  ImGui::TextUnformatted(side == BodySide::Left ? "Left hand" : "Right hand");
  for (int shape = 0; shape < handShapeCount; ++shape) {
    // Four buttons to a row: shapes 0 and 4 each start a new one.
    if (shape % 4 != 0) ImGui::SameLine();
    if (ImGui::Button(handShapeNames[static_cast<size_t>(shape)])) {
      applyHandShapeEdit(session, side, static_cast<HandShape>(shape), session.panel.handBlendPercent / 100.0);
    }
  }
  for (int f = 0; f < fingerCount; ++f) {
    const Finger finger = static_cast<Finger>(f);
    const std::string name = std::string("Curl ") + fingerNames[static_cast<size_t>(f)];
    ImGui::SetNextItemWidth(-90.0f);
    shareSlider(session, name.c_str(), fingerCurl(model, side, finger), "finger curl",
                [&](double curl) { curlFinger(model, side, finger, curl); });
  }
  ImGui::SetNextItemWidth(-90.0f);
  shareSlider(session, "Spread", handSpread(model, side), "hand spread",
              [&](double spread) { spreadHand(model, side, spread); });
  ImGui::PopID();
}

}  // namespace

bool modelHasFingers(const Session& session) {
  const Model* model = session.interaction.currentModel;
  return model != nullptr && (hasFingers(*model, BodySide::Left) || hasFingers(*model, BodySide::Right));
}

void handsSection(Session& session) {
  Model* model = session.interaction.currentModel;
  if (model == nullptr) return;
  ImGui::SetNextItemWidth(-90.0f);
  // Moving this changes no pose; the value counts when a shape button is next pressed, 50 giving a
  // blend of 0.5.
  ImGui::SliderFloat("Shape blend", &session.panel.handBlendPercent, 0.0f, 100.0f, "%.0f %%");
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    if (hasFingers(*model, side)) handControls(session, *model, side);
  }
}
