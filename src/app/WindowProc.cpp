#include "app/WindowProc.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "actions/Motion.h"
#include "actions/SceneModels.h"
#include "app/Frame.h"
#include "app/InputControls.h"
#include "app/Shortcuts.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "model/Model.h"
#include "panel/Panel.h"
#include "posing/PoseHistory.h"
#include "platform/GuiFont.h"
#include "render/DrawLists.h"
#include "state/ModelGl.h"
#include "render/SkinTextureUpload.h"
#include "render/TextureUpload.h"
#include "render/PanelDrawing.h"
#include "render/Camera.h"
#include "render/ContextSetup.h"

namespace {

constexpr int firstGlyph = 32;
constexpr int glyphCount = 95;

// The status text's glyphs; without a font the text draws nothing and the program goes on.
void buildStatusGlyphs() {
  std::vector<platform::GlyphBitmap> glyphs;
  std::string reason;
  if (!platform::rasterizeGuiFont(firstGlyph, glyphCount, glyphs, reason)) {
    std::fprintf(stderr, "no status text: %s\n", reason.c_str());
    return;
  }
  setStatusFont({firstGlyph, std::move(glyphs)});
}

// The models' display lists and skin textures go with the context they were built on.
void releaseSceneLists(Session& session) {
  for (ModelGl& gl : session.sceneGl) {
    releaseDrawLists(gl);
    releaseSkinTextures(gl);
  }
}

void destroyMainWindow(Session& session, platform::Window& window) {
  platform::WindowMessage destroy;
  destroy.type = platform::MessageType::Destroy;
  windowProc(session, window, destroy);
  platform::destroyWindow(&window);
  session.window = nullptr;
}

// Keys, characters and the mouse as the scene's input: the posing keys, the letters and
// the drags.
void handleInput(Session& session, const platform::WindowMessage& message) {
  switch (message.type) {
    case platform::MessageType::KeyDown:
      if (!handleShortcut(session, message.virtualKey, message.keys)) handleKeyDown(session, message.virtualKey);
      break;
    case platform::MessageType::Char: handleChar(session, message.character); break;
    case platform::MessageType::ButtonDown:
      handleButtonDown(session, message.rightButton, message.x, message.y, message.keys);
      break;
    case platform::MessageType::ButtonUp: handleButtonUp(session, message.rightButton, message.x, message.y); break;
    case platform::MessageType::MouseMove: handleMouseMove(session, message.x, message.y, message.keys); break;
    case platform::MessageType::MouseWheel: handleMouseWheel(session, message.wheelSteps); break;
    default: break;
  }
}

bool isInput(platform::MessageType type) {
  switch (type) {
    case platform::MessageType::KeyDown:
    case platform::MessageType::Char:
    case platform::MessageType::ButtonDown:
    case platform::MessageType::ButtonUp:
    case platform::MessageType::MouseMove:
    case platform::MessageType::MouseWheel:
    case platform::MessageType::KeyState: return true;
    default: return false;
  }
}

// Where the pointer is and whether Ctrl is held, for the bone the frame shows under it.
void notePointer(Session& session, const platform::WindowMessage& message) {
  switch (message.type) {
    case platform::MessageType::ButtonDown:
    case platform::MessageType::ButtonUp:
    case platform::MessageType::MouseMove:
    case platform::MessageType::KeyState:
      session.interaction.pointerKnown = true;
      session.interaction.pointerX = message.x;
      session.interaction.pointerY = message.y;
      session.interaction.ctrlHeld = message.keys.ctrl;
      break;
    default: break;
  }
}

}  // namespace

int windowProc(Session& session, platform::Window& window, const platform::WindowMessage& message) {
  if (isInput(message.type)) {
    notePointer(session, message);
    // The panel, when shown, sees input first; what it takes the scene never sees.
    if (!panelTakesMessage(session, message)) handleInput(session, message);
    const bool keyboard = message.type == platform::MessageType::KeyDown || message.type == platform::MessageType::Char;
    return keyboard ? 0 : 1;
  }
  switch (message.type) {
    case platform::MessageType::Size: {
      int width = 0;
      int height = 0;
      platform::clientSize(window, width, height);
      resizeViewport(session, width, height);
      return 1;
    }
    case platform::MessageType::Paint: return 1;
    case platform::MessageType::Close:
      shutDownPanelRenderer();
      releaseSceneLists(session);
      platform::releaseContext(window);
      destroyMainWindow(session, window);
      return 1;
    case platform::MessageType::Destroy:
      shutDownPanelRenderer();
      releaseSceneLists(session);
      platform::releaseContext(window);
      shutDownPanel();
      session.windowDestroyed = true;
      return 1;
    default: return 1;
  }
}

void clearSceneModels(Session& session) {
  releaseSceneLists(session);
  // A model built again (an image job opening its next model) gives its textures back first;
  // the one build of a start-up keeps its own for the whole run.
  for (ModelGl& old : session.sceneGl) releaseTextures(old.textures);
  session.sceneGl.clear();
  session.models.clear();
  session.addedCharacters.clear();
}

void startSceneModels(Session& session) {
  resetPoseHistories(session.poseHistories, session.models);
  resetMotion(session);
  session.interaction.currentModel = &session.models.front();
  session.interaction.currentModelIndex = 0;
  session.interaction.selectedBone = &session.interaction.currentModel->bone(0);
  session.interaction.selectedBoneIndex = 0;
}

bool initScene(Session& session, int width, int height, std::string& error) {
  session.viewportWidth = width;
  session.viewportHeight = height;
  buildStatusGlyphs();
  startDepthTest();
  clearSceneModels(session);
  session.models.reserve(sceneModelCapacity);
  if (!addSceneModel(session, session.archiveBytes, session.startModel, error)) return false;
  startSceneModels(session);
  return true;
}

void resizeViewport(Session& session, int width, int height) {
  setWindowViewport(width, height);
  session.viewportHeight = height;
  session.viewportWidth = width;
  // A minimised window has no height (and a window may have no width): the last projection stays.
  loadProjection(width, height, session.interaction.fieldOfView);
}
