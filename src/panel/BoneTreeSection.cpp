#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "actions/Selection.h"
#include "state/InteractionState.h"
#include "state/SceneViewport.h"
#include "model/Model.h"
#include "panel/PanelSections.h"
#include "state/Session.h"

namespace {

// The tree's height in a client area 480 pixels tall, where the panel's other rows take the rest
// of the height; a taller window gives the tree what those rows leave.
constexpr float treeHeightAt480 = 140.0f;
// Deeper bones are listed at this depth's indent, which keeps ImGui's tree stack shallow
// whatever chain an archive holds.
constexpr int deepestIndent = 16;

// One bone still to lay out, or (bone null) the end of an indented list of children.
struct PendingNode {
  const Bone* bone = nullptr;
  int depth = 0;
};

bool isAncestorOfSelection(Session& session, const Bone& bone) {
  for (const Bone* b = session.interaction.selectedBone; b != nullptr; b = b->parent) {
    if (b->parent == &bone) return true;
  }
  return false;
}

// Lays out one bone's node; returns whether its children are to be listed under it.
bool boneNode(Session& session, const Model& model, const Bone& bone, bool indentChildren) {
  const int index = static_cast<int>(&bone - model.bones.data());
  const bool selected = &bone == session.interaction.selectedBone;
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick |
                             ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_DefaultOpen;
  if (selected) flags |= ImGuiTreeNodeFlags_Selected;
  if (bone.children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (bone.children.empty() || !indentChildren) flags |= ImGuiTreeNodeFlags_NoTreePushOnOpen;
  if (session.panel.scrollPending && isAncestorOfSelection(session, bone)) ImGui::SetNextItemOpen(true);
  const bool open =
      ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(index)), flags, "%s", bone.name.c_str());
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
    selectBone(session, index);
    session.panel.shownSelection = session.interaction.selectedBone;
  }
  if (selected && session.panel.scrollPending) {
    ImGui::SetScrollHereY();
    session.panel.scrollPending = false;
  }
  return open && !bone.children.empty();
}

void listBones(Session& session, const Model& model) {
  // The walk's stack, kept between frames so that a frame allocates nothing once it has grown.
  static std::vector<PendingNode> pending;
  pending.clear();
  for (size_t i = model.bones.size(); i-- > 0;) {
    if (model.bones[i].parent == nullptr) pending.push_back({&model.bones[i], 0});
  }
  while (!pending.empty()) {
    const PendingNode node = pending.back();
    pending.pop_back();
    if (node.bone == nullptr) {
      ImGui::TreePop();
      continue;
    }
    const bool indent = node.depth < deepestIndent;
    if (!boneNode(session, model, *node.bone, indent)) continue;
    if (indent) pending.push_back({nullptr, 0});
    const std::vector<Bone*>& children = node.bone->children;
    for (size_t i = children.size(); i-- > 0;) pending.push_back({children[i], indent ? node.depth + 1 : node.depth});
  }
}

}  // namespace

void boneTreeSection(Session& session) {
  const Model* model = session.interaction.currentModel;
  if (model == nullptr) return;
  if (session.interaction.selectedBone != session.panel.shownSelection) {
    session.panel.shownSelection = session.interaction.selectedBone;
    session.panel.scrollPending = true;
  }
  // The panel's other rows grow with the text; the tree takes the height they leave.
  const ImGuiIO& io = ImGui::GetIO();
  const float otherRows = (480.0f - treeHeightAt480) * io.FontGlobalScale;
  const float treeHeight = std::max(treeHeightAt480 * io.FontGlobalScale, io.DisplaySize.y - otherRows);
  if (ImGui::BeginChild("bone tree", ImVec2(0.0f, treeHeight), true)) listBones(session, *model);
  ImGui::EndChild();
}
