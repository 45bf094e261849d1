#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/Messages.h"
#include "actions/PoseFileApply.h"
#include "actions/PoseLibrary.h"
#include "model/Model.h"
#include "panel/Panel.h"
#include "panel/PanelSections.h"
#include "state/ModelGl.h"
#include "render/PoseThumbnail.h"
#include "state/InteractionState.h"
#include "state/Session.h"

namespace {

// The poses a page of the library shows; a folder of more is turned through page by page.
constexpr size_t libraryPageSize = 48;
// The thumbnails rendered in one frame at most, the rest in the frames after: as many as the
// starter poses, so those fill in at once, while a page of a large folder takes a few frames.
constexpr int libraryThumbnailsPerFrame = 12;

int libraryPageCount(const PoseLibraryList& library) {
  return std::max(1, static_cast<int>((library.poses.size() + libraryPageSize - 1) / libraryPageSize));
}

void listFiles(Session& session) {
  for (const LibraryPose& pose : session.panel.library.poses) deletePoseThumbnail(pose.thumbnail);
  session.panel.library.poses.clear();
  for (std::string& path : poseLibraryFiles(session)) session.panel.library.poses.push_back({std::move(path)});
  session.panel.library.page = std::clamp(session.panel.library.page, 0, libraryPageCount(session.panel.library) - 1);
  session.panel.library.listed = true;
}

// The poses of the page shown: [first, end) of the list.
struct PageSpan {
  size_t first = 0;
  size_t end = 0;
};

PageSpan shownPage(const PoseLibraryList& library) {
  const size_t first = static_cast<size_t>(library.page) * libraryPageSize;
  return {first, std::min(library.poses.size(), first + libraryPageSize)};
}

// Turns to another page, letting go of the thumbnails of the one left.
void turnPage(Session& session, int page) {
  const PageSpan left = shownPage(session.panel.library);
  for (size_t i = left.first; i < left.end; ++i) {
    LibraryPose& pose = session.panel.library.poses[i];
    deletePoseThumbnail(pose.thumbnail);
    pose.thumbnail = 0;
    pose.read = false;
  }
  session.panel.library.page = page;
}

void pageButtons(Session& session) {
  const int pages = libraryPageCount(session.panel.library);
  if (pages <= 1) return;
  const int page = session.panel.library.page;
  ImGui::BeginDisabled(page == 0);
  if (ImGui::Button("Previous")) turnPage(session, page - 1);
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(page + 1 >= pages);
  if (ImGui::Button("Next")) turnPage(session, page + 1);
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::Text("page %d of %d", page + 1, pages);
}

// A click on a pose: applies it, or says that it gives the model nothing (a file that cannot
// be read is left to the apply, which says why).
void applyClicked(Session& session, LibraryPose& pose) {
  const LibraryFilePose read = libraryFilePose(*session.interaction.currentModel, pose.path);
  if (read.read && !read.posesABone) {
    pose.unusable = true;
    showTitle(session, std::filesystem::path(pose.path).filename().string() + " is not a pose this model can use.");
    return;
  }
  applyPoseFileEdit(session, pose.path, session.panel.library.subtree, session.panel.library.mirror,
                    session.panel.library.blendPercent / 100.0);
}

// The pose's button: its thumbnail once rendered, a mark for an unusable file, else its name.
bool poseButton(const LibraryPose& pose, const std::string& name) {
  const float size = static_cast<float>(poseThumbnailSize);
  // The texture's rows run bottom up, as GL copied them.
  if (pose.thumbnail != 0)
    return ImGui::ImageButton(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(pose.thumbnail)), ImVec2(size, size),
                              ImVec2(0, 1), ImVec2(1, 0));
  return ImGui::Button(pose.unusable ? "unusable" : name.c_str(), ImVec2(size + 6.0f, size + 6.0f));
}

}  // namespace

void librarySection(Session& session) {
  session.panel.library.shown = true;
  if (!session.panel.library.listed || ImGui::Button("Look again")) listFiles(session);
  ImGui::Checkbox("Selected bone and below", &session.panel.library.subtree);
  ImGui::Checkbox("Mirrored", &session.panel.library.mirror);
  ImGui::SetNextItemWidth(-60.0f);
  ImGui::SliderFloat("Blend", &session.panel.library.blendPercent, 0.0f, 100.0f, "%.0f %%");
  if (session.panel.library.poses.empty()) ImGui::TextUnformatted("No pose files in poses/");
  pageButtons(session);
  const float size = static_cast<float>(poseThumbnailSize);
  const float room = ImGui::GetContentRegionAvail().x;
  const PageSpan page = shownPage(session.panel.library);
  for (size_t i = page.first; i < page.end; ++i) {
    LibraryPose& pose = session.panel.library.poses[i];
    const std::string name = std::filesystem::path(pose.path).stem().string();
    ImGui::BeginGroup();
    ImGui::PushID(static_cast<int>(i));
    if (poseButton(pose, name)) applyClicked(session, pose);
    ImGui::PopID();
    if (pose.unusable) {
      ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", name.c_str());
    } else {
      ImGui::TextUnformatted(name.c_str());
    }
    ImGui::EndGroup();
    const float next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + size + 6.0f;
    if (i + 1 < page.end && next < ImGui::GetWindowPos().x + room) ImGui::SameLine();
  }
}

void renderLibraryThumbnails(Session& session) {
  const bool wanted = session.panel.library.shown && session.interaction.panelVisible &&
                      session.interaction.currentModel != nullptr;
  session.panel.library.shown = false;
  if (!wanted) return;
  Model& model = *session.interaction.currentModel;
  const ModelGl& gl = modelGlAt(session.sceneGl, static_cast<size_t>(session.interaction.currentModelIndex));
  const PageSpan page = shownPage(session.panel.library);
  int rendered = 0;
  for (size_t i = page.first; i < page.end && rendered < libraryThumbnailsPerFrame; ++i) {
    LibraryPose& pose = session.panel.library.poses[i];
    if (pose.read) continue;
    const LibraryFilePose read = libraryFilePose(model, pose.path);
    pose.read = true;
    pose.unusable = !usable(read);
    if (!pose.unusable) pose.thumbnail = renderPoseThumbnail(model, gl, read.orientations);
    ++rendered;
  }
}
