/*
 * Adds a character from a model file to a scene that already has one. The file is read and built
 * into the scene's last model, moved clear of the others, recorded with its bytes and start
 * position, then given its pose history and motion and selected. The later steps find the new
 * model at the back of session.models, so nothing may be appended in between.
 */
#include "actions/AddCharacter.h"

#include <string>
#include <utility>
#include <vector>

#include "actions/Messages.h"
#include "actions/ModelFileRead.h"
#include "actions/Motion.h"
#include "actions/SceneModels.h"
#include "actions/Selection.h"
#include "model/Model.h"
#include "posing/PoseHistory.h"
#include "render/ModelBounds.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"
#include "state/StartModel.h"

namespace {

// Of the new model's width, the gap left between it and the models beside it.
constexpr double gapShare = 0.2;

// Moves the scene's last model along +x until its box starts a gap right of every other's.
void placeBesideTheOthers(std::vector<Model>& models) {
  Model& added = models.back();
  bool anyDrawn = false;
  double right = 0.0;
  for (size_t m = 0; m + 1 < models.size(); ++m) {
    const ModelBounds bounds = drawnBounds(models[m]);
    // The first drawn box is taken whatever its edge, so models lying wholly at negative x still
    // count; right's initial 0 is never compared.
    if (bounds.empty || (anyDrawn && bounds.max.x <= right)) continue;
    anyDrawn = true;
    right = bounds.max.x;
  }
  if (!anyDrawn) return;
  const ModelBounds own = drawnBounds(added);
  const double ownLeft = own.empty ? added.position.x : own.min.x;
  const double gap = own.empty ? 0.0 : gapShare * (own.max.x - own.min.x);
  // With the others ending at 100 and the new box from -20 to 30, the gap is 10 and the shift 130,
  // so the box starts at 110.
  added.position.x += right + gap - ownLeft;
}

}  // namespace

void addCharacterEdit(Session& session, const std::string& path) {
  if (session.models.empty()) return;
  if (session.models.size() >= sceneModelCapacity) {
    showError(session, "Could not add " + path + ": the scene holds " + std::to_string(sceneModelCapacity) +
                           " characters at most");
    return;
  }
  AddedCharacter character;
  character.path = path;
  StartModel start;
  std::string error;
  // The scene is touched only if the read succeeds; either failure leaves its reason in error.
  if (!readModelFile(path, "", false, character.archiveBytes, start, error) ||
      !addSceneModel(session, character.archiveBytes, start, error)) {
    showError(session, "Could not add " + path + ": " + error);
    return;
  }
  placeBesideTheOthers(session.models);
  Model& added = session.models.back();
  // Taken after the placing, so the recorded start is the spot beside the others.
  character.startPosition = added.position;
  session.addedCharacters.push_back(std::move(character));
  poseHistory(session.poseHistories, added);
  addModelMotion(session, added);
  selectModel(session, static_cast<int>(session.models.size()) - 1);
  showTitle(session, "Added " + added.name + " from " + baseName(path) + ".");
}
