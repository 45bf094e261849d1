#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/PoseFileApply.h"
#include "actions/PoseLibrary.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "panel/Panel.h"
#include "panel/PanelSections.h"
#include "state/ModelGl.h"
#include "render/PoseThumbnail.h"
#include "state/InteractionState.h"
#include "state/Session.h"

namespace {


void listFiles(Session& session) {
  for (const uint32_t texture : session.panel.library.thumbnails) deletePoseThumbnail(texture);
  session.panel.library.files = poseLibraryFiles(session);
  session.panel.library.thumbnails.assign(session.panel.library.files.size(), 0);
  session.panel.library.listed = true;
}

// The pose a file gives the model: its lines applied to the model's pose as it is now; the
// model keeps its pose and its place. A starter pose is carried onto the model's rest as the
// apply carries it.
std::vector<Quaternion> poseOfFile(const Session& session, Model& model, const std::string& path) {
  std::vector<Quaternion> kept;
  for (const Bone& bone : model.bones) kept.push_back(bone.orientation);
  const Vector3 place = model.position;
  std::string error;
  if (readPoseFile(model, path, error) == FileReadResult::Read) carryStarterPose(session, path, model);
  model.position = place;
  std::vector<Quaternion> pose;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    pose.push_back(model.bones[b].orientation);
    model.bones[b].orientation = kept[b];
  }
  return pose;
}

}  // namespace

void librarySection(Session& session) {
  session.panel.library.shown = true;
  if (!session.panel.library.listed || ImGui::Button("Look again")) listFiles(session);
  ImGui::Checkbox("Selected bone and below", &session.panel.library.subtree);
  ImGui::Checkbox("Mirrored", &session.panel.library.mirror);
  ImGui::SetNextItemWidth(-60.0f);
  ImGui::SliderFloat("Blend", &session.panel.library.blendPercent, 0.0f, 100.0f, "%.0f %%");
  if (session.panel.library.files.empty()) ImGui::TextUnformatted("No pose files in poses/");
  const float size = static_cast<float>(poseThumbnailSize);
  const float room = ImGui::GetContentRegionAvail().x;
  for (size_t i = 0; i < session.panel.library.files.size(); ++i) {
    const std::string name = std::filesystem::path(session.panel.library.files[i]).stem().string();
    ImGui::BeginGroup();
    ImGui::PushID(static_cast<int>(i));
    // The texture's rows run bottom up, as GL copied them.
    const bool clicked = session.panel.library.thumbnails[i] != 0
                             ? ImGui::ImageButton(reinterpret_cast<ImTextureID>(
                                                      static_cast<intptr_t>(session.panel.library.thumbnails[i])),
                                                  ImVec2(size, size), ImVec2(0, 1), ImVec2(1, 0))
                             : ImGui::Button(name.c_str(), ImVec2(size + 6.0f, size + 6.0f));
    if (clicked)
      applyPoseFileEdit(session, session.panel.library.files[i], session.panel.library.subtree,
                        session.panel.library.mirror, session.panel.library.blendPercent / 100.0);
    ImGui::PopID();
    ImGui::TextUnformatted(name.c_str());
    ImGui::EndGroup();
    const float next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + size + 6.0f;
    if (i + 1 < session.panel.library.files.size() && next < ImGui::GetWindowPos().x + room) ImGui::SameLine();
  }
}

void renderLibraryThumbnails(Session& session) {
  const bool wanted = session.panel.library.shown && session.interaction.panelVisible &&
                      session.interaction.currentModel != nullptr;
  session.panel.library.shown = false;
  if (!wanted) return;
  Model& model = *session.interaction.currentModel;
  const ModelGl& gl = modelGlAt(session.sceneGl, static_cast<size_t>(session.interaction.currentModelIndex));
  for (size_t i = 0; i < session.panel.library.files.size(); ++i) {
    if (session.panel.library.thumbnails[i] == 0)
      session.panel.library.thumbnails[i] =
          renderPoseThumbnail(model, gl, poseOfFile(session, model, session.panel.library.files[i]));
  }
}
