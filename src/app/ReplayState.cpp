/*
 * Gathers the session into one JSON object and returns it as a single line of text.
 * replayStateJson reads the interaction state, motion, panel and reference image field by field,
 * and the helpers above it turn vectors, bones, bounds, status lines, answered boxes and the pose
 * library into JSON values. Keys come out in the order they are assigned, because the ordered JSON
 * type keeps insertion order. The status lines and the library are read as the last frame and the
 * panel left them, so a later change may not show there yet.
 */
#include "app/ReplayState.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>

#include "actions/Motion.h"
#include "app/Frame.h"
#include "state/InteractionState.h"
#include "state/SceneViewport.h"
#include "state/Session.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "posing/BonePlacement.h"
#include "posing/PoseHistory.h"
#include "render/ModelBounds.h"

namespace {

using Json = nlohmann::ordered_json;

Json vectorJson(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }

Json quaternionJson(const Quaternion& q) { return Json::array({q.x, q.y, q.z, q.w}); }

// Without a model this gives an empty array, where boundsJson gives null, so a reader can loop
// over the bones in either case.
Json bonesJson(const Model* model) {
  Json bones = Json::array();
  if (model == nullptr) return bones;
  for (const Bone& bone : model->bones) {
    // The joint and tip are worked out by placeBone from the model and this bone, while both
    // orientations below are written as the bone stores them.
    const BonePlacement placement = placeBone(*model, bone);
    // A list of name and value pairs becomes one object, so each bone adds one element. An empty
    // role is written as null.
    bones.push_back({{"name", bone.name},
                     {"role", bone.role.empty() ? Json(nullptr) : Json(bone.role)},
                     {"orientation", quaternionJson(bone.orientation)},
                     {"restOrientation", quaternionJson(bone.restOrientation)},
                     {"joint", vectorJson(placement.joint)},
                     {"tip", vectorJson(placement.tip)}});
  }
  return bones;
}

Json boundsJson(const Model* model) {
  if (model == nullptr) return nullptr;
  const ModelBounds bounds = drawnBounds(*model);
  return {{"min", vectorJson(bounds.min)}, {"max", vectorJson(bounds.max)}};
}

Json statusLinesJson() {
  Json lines = Json::array();
  // Even with just two pairs this adds one object to the array; the pairs would be taken as a
  // single key and value only if the target were itself an object.
  for (const StatusLine& line : lastStatusLines()) lines.push_back({{"y", line.y}, {"text", line.text}});
  return lines;
}

Json boxesJson(const std::vector<AnsweredBox>& boxes) {
  Json list = Json::array();
  for (const AnsweredBox& box : boxes)
    list.push_back({{"caption", box.caption}, {"text", box.text}, {"answer", box.answer}});
  return list;
}

// The library as the panel last listed it: its poses, the page shown, the thumbnails held and
// the files marked unusable.
Json libraryJson(const PoseLibraryList& library) {
  int thumbnails = 0;
  Json unusable = Json::array();
  for (const LibraryPose& pose : library.poses) {
    // Counts a pose when its thumbnail is non-zero: thumbnails 5, 0 and 7 give 2.
    thumbnails += pose.thumbnail != 0 ? 1 : 0;
    // Only the last part of the path is listed, so the output does not depend on where the library
    // folder lies.
    if (pose.unusable) unusable.push_back(std::filesystem::path(pose.path).filename().string());
  }
  return {{"poses", library.poses.size()}, {"page", library.page}, {"thumbnails", thumbnails}, {"unusable", unusable}};
}

// Takes a pointer so that a caller can test the name's owner first; nullptr becomes null, while an
// empty name stays "".
Json nameOrNull(const std::string* name) { return name != nullptr ? Json(*name) : Json(nullptr); }

}  // namespace

std::string replayStateJson(Session& session, const std::vector<AnsweredBox>& boxes) {
  const InteractionState& s = session.interaction;
  const Model* model = s.currentModel;
  Json state;
  // The window pointer is null once a Close message has destroyed the window; the title is then
  // empty and the other fields are still written.
  state["title"] = session.window != nullptr ? platform::title(*session.window) : std::string();
  state["viewport"] = Json::array({session.viewportWidth, session.viewportHeight});
  state["currentModelIndex"] = s.currentModelIndex;
  state["currentModel"] = nameOrNull(model != nullptr ? &model->name : nullptr);
  state["selectedBoneIndex"] = s.selectedBoneIndex;
  state["selectedBone"] = nameOrNull(s.selectedBone != nullptr ? &s.selectedBone->name : nullptr);
  state["dragMode"] = static_cast<int>(s.dragMode);
  // Looked up by the enum's value, so dragModeNames must keep one entry for each drag mode, in the
  // enum's order.
  state["dragModeName"] = dragModeNames[s.dragMode];
  state["cameraYaw"] = s.cameraYaw;
  state["cameraPitch"] = s.cameraPitch;
  state["cameraDistance"] = s.cameraDistance;
  state["clipPlanePosition"] = vectorJson(s.clipPlanePosition);
  state["clipPlaneAngleX"] = s.clipPlaneAngleX;
  state["clipPlaneAngleZ"] = s.clipPlaneAngleZ;
  state["supersampling"] = s.supersampling;
  state["clipPlaneMode"] = s.clipPlaneMode;
  state["softShadows"] = s.softShadows;
  state["moveModelMode"] = s.moveModelMode;
  state["wireframe"] = s.wireframe;
  state["dragging"] = s.dragging;
  state["dragStartedWithRight"] = s.dragStartedWithRight;
  state["lastMouse"] = Json::array({s.lastMouseX, s.lastMouseY});
  state["ikDistance"] = s.ikDistance;
  // The length stops at the buffer's size, so a message that fills it without a terminating zero
  // is not read past its end.
  state["statusMessage"] = std::string(s.statusMessage, strnlen(s.statusMessage, sizeof s.statusMessage));
  state["modelPosition"] = model != nullptr ? vectorJson(model->position) : Json(nullptr);
  state["undoSteps"] = model != nullptr ? undoStepCount(session.poseHistories, *model) : 0;
  state["redoSteps"] = model != nullptr ? redoStepCount(session.poseHistories, *model) : 0;
  state["panelVisible"] = s.panelVisible;
  state["time"] = session.motion.time;
  state["keys"] = currentKeys(session).times;
  state["playing"] = session.motion.playing;
  state["orbitCharacter"] = s.orbitCharacter;
  state["feetPinned"] = s.feetPinned;
  state["jointLimits"] = s.jointLimits;
  state["floorGrid"] = s.floorGrid;
  state["readableOverlays"] = s.readableOverlays;
  const SceneViewport scene = sceneViewport(session);
  state["sceneViewport"] = Json::array({scene.x, scene.y, scene.width, scene.height});
  state["orbitCentre"] = vectorJson(s.orbitCentre);
  state["modelBounds"] = boundsJson(model);
  state["bones"] = bonesJson(model);
  state["statusLines"] = statusLinesJson();
  state["messageBoxes"] = boxesJson(boxes);
  state["library"] = libraryJson(session.panel.library);
  state["reference"] = {{"path", session.reference.path},
                        {"shown", session.reference.shown},
                        {"opacity", session.reference.opacity}};
  // Names come from the archive; bytes that are not UTF-8 are replaced rather than refused.
  return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}
