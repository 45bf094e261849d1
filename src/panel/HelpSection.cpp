#include <imgui.h>

#include "actions/ControlsTable.h"
#include "panel/PanelSections.h"

namespace {

// The colour that sets an input apart from the text that says what it does.
const ImVec4 inputColour(1.0f, 0.85f, 0.4f, 1.0f);

}  // namespace

void helpSection() {
  ImGui::TextWrapped("Drag a number to change it; double-click or Ctrl+click it to type it (Enter keeps it).");
  for (const ControlRow& row : controlsTable()) {
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, inputColour);
    ImGui::TextWrapped("%s", plainText(row.input).c_str());
    ImGui::PopStyleColor();
    ImGui::Indent();
    ImGui::TextWrapped("%s", plainText(row.description).c_str());
    ImGui::Unindent();
  }
}
