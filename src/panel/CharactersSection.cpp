/*
 * Lays out a file name field whose text the button hands to addCharacterEdit, then a line placing
 * the current model among the session's models.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include "actions/AddCharacter.h"
#include "model/Model.h"
#include "panel/PanelSections.h"
#include "state/InteractionState.h"
#include "state/Session.h"

void charactersSection(Session& session) {
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##character file", "model file, e.g. ilvan2.bin", &session.panel.characterFileName);
  if (ImGui::Button("Add character")) addCharacterEdit(session, session.panel.characterFileName);
  if (session.interaction.currentModel == nullptr) return;
  // The index counts from 0, so index 0 of three models reads "character 1 of 3".
  ImGui::TextWrapped("%s is character %d of %zu ({ and } switch)", session.interaction.currentModel->name.c_str(),
                     session.interaction.currentModelIndex + 1, session.models.size());
}
