// A keypoint file's person put on the current model: its pose, placement and the camera.

#include "actions/KeypointFitEdit.h"

#include <cstdio>

#include "actions/Messages.h"
#include "actions/PoseEdits.h"
#include "actions/SceneModels.h"
#include "imagegen/CurrentView.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/OpenPoseRead.h"
#include "model/Model.h"
#include "posing/FitToKeypoints.h"
#include "state/InteractionState.h"
#include "state/Session.h"

// Whatever can fail, reading the file and computing the fit, runs before the first write to the
// model or the camera, so an error box means the scene is unchanged.
void fitKeypointsEdit(Session& session, const std::string& path, int person) {
  Model* model = session.interaction.currentModel;
  if (model == nullptr) return;
  PersonKeypoints read;
  std::string error;
  if (!readOpenPoseFile(path, person, read, error)) {
    showError(session, "Could not fit " + error);
    return;
  }
  // The fit is made for the present viewport and field of view, so its pixel distances refer to
  // that image size.
  const ViewImage image{session.viewportWidth, session.viewportHeight, session.interaction.fieldOfView};
  const FacePoints face = restFacePoints(*model, currentArchive(session));
  KeypointFit fit;
  if (!fitToKeypoints(*model, face, keypointsInViewport(read, image.width, image.height), image, fit, error)) {
    showError(session, "Could not fit " + path + ": " + error);
    return;
  }
  // Orientations and position change inside one edit, so a single undo takes both back. The fit's
  // orientations are matched to the bones by index.
  editCurrentPose(session, "keypoint fit", [&] {
    for (size_t b = 0; b < fit.orientations.size(); ++b) model->bones[b].orientation = fit.orientations[b];
    model->position = fit.position;
  });
  session.interaction.cameraYaw = fit.camera.yaw;
  session.interaction.cameraPitch = fit.camera.pitch;
  session.interaction.cameraDistance = fit.camera.distance;
  // Orbiting would centre the view on the model's box instead of keeping the fitted camera.
  session.interaction.orbitCharacter = false;
  char worst[64];
  std::snprintf(worst, sizeof worst, "%.1f", fit.worstPixels);
  showTitle(session, "Fitted " + path + ": the worst point " + worst + " px off");
}
