/*
 * Adds models to the scene and answers where each came from. A model is built from its archive,
 * given its start pose and skin, and then its textures and display lists are made. The lookups
 * share one numbering: index 0 is the start-up character, and the added characters follow.
 */
#include "actions/SceneModels.h"

#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "model/SkinnedMesh.h"
#include "platform/Window.h"
#include "render/DrawLists.h"
#include "render/SkinTextureUpload.h"
#include "render/TextureUpload.h"
#include "state/InteractionState.h"
#include "state/ModelGl.h"
#include "state/Session.h"

bool addSceneModel(Session& session, const std::vector<uint8_t>& archive, const StartModel& start, std::string& error) {
  // The one step that can refuse the model, so it comes before anything else is added; later
  // failures are just written to the debug output.
  if (!appendSceneModel(session.models, archive, error)) return false;
  // Grows in step with session.models, so that a model and its GL objects share an index.
  ModelGl& gl = session.sceneGl.emplace_back();
  Model& model = session.models.back();
  if (!start.name.empty()) model.name = start.name;
  // Stops at the shorter list; bones beyond the given orientations keep the ones they were built
  // with.
  for (size_t b = 0; b < start.orientations.size() && b < model.bones.size(); ++b) {
    model.bones[b].orientation = start.orientations[b];
  }
  if (start.skin != nullptr) attachSkin(model, start.skin);
  const std::string uploadError =
      uploadTextures(gl.textures, ModelArchive{archive.data()}.section(textureSectionIndex));
  if (!uploadError.empty()) platform::debugOutput(uploadError);
  const std::string skinNotes = uploadSkinTextures(model, gl);
  if (!skinNotes.empty()) platform::debugOutput(skinNotes);
  if (!buildDrawLists(model, gl)) platform::debugOutput("the model is drawn without display lists");
  return true;
}

const std::vector<uint8_t>& sceneModelArchive(const Session& session, size_t index) {
  // Index 2 reads addedCharacters[1]; an index past the last added character falls back to the
  // start-up archive.
  if (index == 0 || index > session.addedCharacters.size()) return session.archiveBytes;
  return session.addedCharacters[index - 1].archiveBytes;
}

const std::vector<uint8_t>& currentArchive(const Session& session) {
  return sceneModelArchive(session, static_cast<size_t>(session.interaction.currentModelIndex));
}

Vector3 sceneModelStart(const Session& session, size_t index) {
  if (index == 0 || index > session.addedCharacters.size()) return {};
  return session.addedCharacters[index - 1].startPosition;
}

const std::string& sceneModelPath(const Session& session, size_t index) {
  if (index == 0 || index > session.addedCharacters.size()) return session.files.archivePath;
  return session.addedCharacters[index - 1].path;
}
