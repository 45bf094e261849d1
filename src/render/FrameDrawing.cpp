// One frame's scene: background, camera, shadow and model passes, the selection marker, the
// world axes and the overlay.

#include "render/FrameDrawing.h"

#include <GL/gl.h>

#include "model/Model.h"
#include "render/BoneHighlight.h"
#include "render/BoneMarkers.h"
#include "render/BoneTransform.h"
#include "render/FloorGrid.h"
#include "render/FrameCamera.h"
#include "render/FrameView.h"
#include "render/ReferenceDrawing.h"
#include "render/ScenePasses.h"
#include "render/SceneView.h"
#include "render/StatusOverlay.h"
#include "state/InteractionState.h"
#include "state/ModelGl.h"

namespace {

// Whether the overlays are drawn to read over any picture: the switch is on, or a reference
// image, over which the plain ones are hardest to read, is shown.
bool overlaysReadable(const FrameView& view) {
  return view.interaction.readableOverlays || (view.reference != nullptr && referenceImageShown(*view.reference));
}

// The selected bone's marker at the current model's position; in the two-bone IK mode the
// markers of the chain's joints instead.
void drawSelectionMarker(const Model& model, const FrameView& view, bool readable) {
  if (view.interaction.selectedBone == nullptr) return;
  glPushMatrix();
  translateToModelPosition(model);
  if (view.interaction.dragMode == TwoBoneIK) {
    drawIkChainMarkers(view.ikChain, readable);
  } else {
    drawBoneMarker(*view.interaction.selectedBone, view.interaction, readable);
  }
  glPopMatrix();
}

}  // namespace

bool drawFrameScene(const FrameView& view, StatusOverlay& overlay, GiveWayCheck giveWay,
                    std::optional<std::string>& timingTitle) {
  clearStatusLines(overlay);
  clearBackground();
  if (view.reference != nullptr) drawReferenceImage(*view.reference, view.scene, view.width, view.height);
  const InteractionState& interaction = view.interaction;
  const Model* model = interaction.currentModel;
  if (model == nullptr) {
    glMatrixMode(GL_MODELVIEW);
    return true;
  }
  glShadeModel(GL_SMOOTH);
  loadViewMatrix(interactionCamera(interaction));
  setSharedPassState();
  if (interaction.supersampling) {
    const bool split = beginSceneView(view);
    timingTitle = renderSupersampled(view.models, view.sceneGl, interaction, view.scene, giveWay, view.reference);
    endSceneView(view, split);
    if (!timingTitle) return false;
    glMatrixMode(GL_MODELVIEW);
    return true;
  }
  const bool split = beginSceneView(view);
  drawShadowPass(view.models, view.sceneGl, interaction);
  drawModelPass(view.models, view.sceneGl, interaction);
  drawHoveredBone(view.sceneGl, interaction);
  if (interaction.floorGrid) drawFloorGrid();
  const bool readable = overlaysReadable(view);
  drawSelectionMarker(*model, view, readable);
  drawAxes();
  endSceneView(view, split);
  drawOverlay(*model, interaction, view.width, view.height, readable, overlay);
  return true;
}
