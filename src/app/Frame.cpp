// One frame: the scene as the render layer draws it, the posing panel over it, presenting
// it and timing it; the frame's read-back, picking and unprojection as the window shows them.

#include "app/Frame.h"

#include <chrono>
#include <optional>
#include <utility>

#include "panel/Panel.h"
#include "platform/Window.h"
#include "render/FrameCamera.h"
#include "render/FrameDrawing.h"
#include "render/FrameReadBack.h"
#include "render/FrameView.h"
#include "render/PanelDrawing.h"
#include "render/StatusOverlay.h"
#include "state/FrameTimes.h"
#include "state/IkChain.h"
#include "state/InteractionState.h"
#include "state/SceneViewport.h"
#include "state/Session.h"

namespace {

// The status overlay's font and the lines it drew last.
StatusOverlay statusOverlay;

FrameView currentFrameView(Session& session) {
  return {session.models,        session.sceneGl,        session.interaction,    session.ikChain,
          session.viewportWidth, session.viewportHeight, sceneViewport(session), &session.reference};
}

void present(Session& session) {
  if (session.window != nullptr) platform::swapBuffers(*session.window);
}

// The posing panel over the finished scene, when it is shown.
void drawPanelIfShown(Session& session) {
  if (!session.interaction.panelVisible) return;
  startPanel(session);
  startPanelRenderer();
  drawPanel(buildPanelFrame(session, session.viewportWidth, session.viewportHeight));
}

void recordFrameTime(Session& session, std::chrono::steady_clock::time_point start) {
  const auto end = std::chrono::steady_clock::now();
  session.frameTimes.add(std::chrono::duration<double>(end.time_since_epoch()).count(),
                         std::chrono::duration<double, std::milli>(end - start).count());
}

// Draws the whole frame into the buffer drawn into, without presenting it; false when a
// supersampled frame gave way (see renderSupersampled).
bool drawFrame(Session& session, GiveWayCheck giveWay = nullptr) {
  std::optional<std::string> timingTitle;
  if (!drawFrameScene(currentFrameView(session), statusOverlay, giveWay, timingTitle)) return false;
  if (timingTitle && session.window != nullptr) platform::setTitle(*session.window, *timingTitle);
  if (session.interaction.currentModel != nullptr) drawPanelIfShown(session);
  return true;
}

// The bone a Ctrl press would reach, found by the pick pass under the pointer while Ctrl is held
// and no drag runs; none otherwise, so no frame without Ctrl shows it.
void findHoveredBone(Session& session) {
  const InteractionState& interaction = session.interaction;
  const bool hovering = interaction.ctrlHeld && interaction.pointerKnown && !interaction.dragging &&
                        session.window != nullptr && interaction.currentModel != nullptr;
  session.interaction.hoveredBone = hovering ? boneUnderPixel(session, interaction.pointerX, interaction.pointerY) : -1;
}

}  // namespace

bool renderFrame(Session& session, GiveWayCheck giveWay) {
  const auto start = std::chrono::steady_clock::now();
  renderLibraryThumbnails(session);
  findHoveredBone(session);
  if (!drawFrame(session, giveWay)) return false;
  present(session);
  recordFrameTime(session, start);
  return true;
}

// A presented window frame cannot be read back reliably, so it is drawn again into the back
// buffer, unpresented, and read there.
void readPresentedFrame(Session& session, PresentedFrame& frame) {
  if (drawsIntoBackBuffer()) drawFrame(session);
  readDrawnFrame(session.viewportWidth, session.viewportHeight, frame);
}

int boneUnderPixel(Session& session, int x, int y) {
  return frameBoneAt(currentFrameView(session), x, session.viewportHeight - 1 - y);
}

bool pointerOnPlane(Session& session, int x, int y, const Vector3& planePoint, Vector3& point) {
  // The ray through the pixel's centre.
  return unprojectOntoPlane(frameSceneMatrices(currentFrameView(session)), x + 0.5, session.viewportHeight - y - 0.5,
                            planePoint, point);
}

const std::vector<StatusLine>& lastStatusLines() { return statusOverlay.lines; }

void setStatusFont(BitmapFont font) { setOverlayFont(statusOverlay, std::move(font)); }
