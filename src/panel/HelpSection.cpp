#include <imgui.h>

#include "app/ControlsTable.h"
#include "panel/PanelSections.h"

void helpSection() {
  ImGui::TextWrapped("Drag a number to change it; double-click or Ctrl+click it to type it (Enter keeps it).");
  constexpr ImGuiTableFlags flags = ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_RowBg;
  if (!ImGui::BeginTable("controls", 2, flags)) return;
  ImGui::TableSetupColumn("Input", ImGuiTableColumnFlags_WidthFixed, 70.0f);
  ImGui::TableSetupColumn("What it does", ImGuiTableColumnFlags_WidthStretch);
  for (const ControlRow& row : controlsTable()) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextWrapped("%s", plainText(row.input).c_str());
    ImGui::TableNextColumn();
    ImGui::TextWrapped("%s", plainText(row.description).c_str());
  }
  ImGui::EndTable();
}
