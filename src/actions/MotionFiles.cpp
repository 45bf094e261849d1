// The motion file beside the pose file: saving the current model's keys as BVH and loading
// them back, retargeted.

#include "actions/MotionFiles.h"

#include <utility>
#include <vector>

#include "actions/KeyEdits.h"
#include "actions/Messages.h"
#include "actions/Motion.h"
#include "gltf/JointMapping.h"
#include "motion/BvhWrite.h"
#include "motion/MotionImport.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

namespace {

// Saving and loading both take their path from here, so a load looks for the same file a save
// wrote as long as session.files stays the same.
std::string motionFilePath(Session& session) { return poseFileSibling(session.files, ".bvh"); }

}  // namespace

// A declined question returns without a word. A model without keys still reaches the writer, which
// is then handed an empty PoseKeys.
void saveMotion(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  const std::string path = motionFilePath(session);
  if (!confirmed(session, "Save motion to " + baseName(path) + "?")) return;
  std::string reason;
  if (!writeBvhFile(path, *session.interaction.currentModel, currentKeys(session), reason)) {
    showError(session, "Could not save " + path + ": " + reason);
    return;
  }
  showTitle(session, "Saved " + baseName(path));
}

FileReadResult loadMotionFile(Session& session, const std::string& path, std::string& error) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr) {
    error = "there is no character to put the motion on";
    return FileReadResult::Refused;
  }
  std::vector<MapLine> map;
  // The map is read anew at each load and before the motion, so a bad map refuses the load before
  // the motion file is touched. With no map path, map stays empty.
  if (!session.files.mapPath.empty() && !readJointMap(session.files.mapPath, map, error))
    return FileReadResult::Refused;
  PoseKeys keys;
  // Passes the rest orientations recorded when the motion was made, not the bones' present ones,
  // which posing may have changed since.
  const FileReadResult result =
      readMotionFile(path, *session.interaction.currentModel, current->rest, map, keys, error);
  // The only step that touches the session, reached on Read alone; keys is moved from here and
  // must not be used afterwards.
  if (result == FileReadResult::Read) changeKeys(session, *current, keysReplaceChange(std::move(keys)), "motion load");
  return result;
}

void loadMotion(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  const std::string path = motionFilePath(session);
  if (!confirmed(session, "Load motion from " + baseName(path) + "?")) return;
  std::string error;
  switch (loadMotionFile(session, path, error)) {
    case FileReadResult::Read: showTitle(session, "Loaded " + baseName(path)); break;
    // Like a pose, a motion not saved yet needs no box; the title says there was none.
    case FileReadResult::Missing: showTitle(session, "No " + baseName(path) + " to load"); break;
    case FileReadResult::Refused: showError(session, "Could not load " + error); break;
  }
}
