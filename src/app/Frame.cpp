// One frame: background, camera, shadow and model passes, the selection marker, the world
// axes and the two-dimensional overlay with the orientation marker and the status text.

#include "app/Frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "state/FrameTimes.h"
#include "state/InteractionState.h"
#include "state/SceneViewport.h"
#include "state/ShellState.h"
#include "model/Bone.h"
#include "model/Model.h"
#include "panel/Panel.h"
#include "platform/Window.h"
#include "posing/TwoBoneIk.h"
#include "render/BoneMarkers.h"
#include "render/BoneTransform.h"
#include "render/FloorGrid.h"
#include "render/ModelGl.h"
#include "render/OrbitFraming.h"
#include "render/PanelDrawing.h"
#include "render/Perspective.h"
#include "render/PickPass.h"
#include "render/ScenePasses.h"
#include "render/SceneView.h"
#include "render/Supersampled.h"
#include "render/TextBitmap.h"

namespace {

constexpr int statusTextLeft = 16;
constexpr int topStatusLine = 208;
constexpr int statusLineSpacing = 16;
constexpr size_t maximumStatusLines = 5;

// Each formatted status line; snprintf keeps a long model or bone name inside it.
char overlayLine[256];

// The status lines of the last frame. Their strings are handed back and forth with a spare
// set, so that once every line has been shown its text storage is reused on every frame.
struct StatusLineRecord {
  std::vector<StatusLine> lines;
  std::array<std::string, maximumStatusLines> spareTexts;

  void clear() {
    for (size_t i = 0; i < lines.size(); ++i) spareTexts[i].swap(lines[i].text);
    lines.clear();
  }

  void add(int y, const char* text, size_t length) {
    if (lines.size() == maximumStatusLines) return;
    if (lines.capacity() < maximumStatusLines) lines.reserve(maximumStatusLines);
    StatusLine& line = lines.emplace_back();
    line.y = y;
    line.text.swap(spareTexts[lines.size() - 1]);
    line.text.assign(text, length);
  }
};

StatusLineRecord statusRecord;

BitmapFont statusFont;

// Each status line's text and its bitmap, by the line's place from the top; a line is composed
// again only when its text changes.
struct ComposedLine {
  bool composed = false;
  std::string text;
  TextBitmap bitmap;
};

std::array<ComposedLine, maximumStatusLines> composedLines;

// The bitmap of the status line at y showing text, composed when the text has changed. A line
// off the grid of places shares the last one, which only costs it the reuse.
const TextBitmap& statusLineBitmap(int y, std::string_view text) {
  const int place = std::clamp((topStatusLine - y) / statusLineSpacing, 0, static_cast<int>(maximumStatusLines) - 1);
  ComposedLine& line = composedLines[static_cast<size_t>(place)];
  if (!line.composed || line.text != text) {
    line.text.assign(text);
    composeTextBitmap(statusFont, text, line.bitmap);
    line.composed = true;
  }
  return line.bitmap;
}

void present() {
  if (mainWindow != nullptr) platform::swapBuffers(*mainWindow);
}

// The posing panel over the finished scene, when it is shown.
void drawPanelIfShown() {
  if (!interaction.panelVisible) return;
  startPanel();
  startPanelRenderer();
  drawPanel(buildPanelFrame(viewportWidth, viewportHeight));
}

void recordFrameTime(std::chrono::steady_clock::time_point start) {
  const auto end = std::chrono::steady_clock::now();
  frameTimes.add(std::chrono::duration<double>(end.time_since_epoch()).count(),
                 std::chrono::duration<double, std::milli>(end - start).count());
}

// The selected bone's marker at the current model's position; in the two-bone IK mode the
// markers of the chain's joints instead.
void drawSelectionMarker(const Model& model) {
  if (interaction.selectedBone == nullptr) return;
  glPushMatrix();
  translateToModelPosition(model);
  if (interaction.dragMode == TwoBoneIK) {
    drawIkChainMarkers();
  } else {
    drawBoneMarker(*interaction.selectedBone);
  }
  glPopMatrix();
}

// The model axes as the camera sees them, 48 pixels long, flattened onto the overlay's near
// plane 64 pixels from the lower left corner.
void drawOrientationMarker() {
  glTranslated(64.0, 64.0, 0.0);
  glScaled(48.0, 48.0, 0.0);
  glRotatef(static_cast<float>(interaction.cameraPitch), 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>(interaction.cameraYaw), 0.0f, 1.0f, 0.0f);
  glMultMatrixf(sceneAxisFlip);
  glBegin(GL_LINES);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3i(0, 0, 0);
  glVertex3i(1, 0, 0);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex3i(0, 0, 0);
  glVertex3i(0, 1, 0);
  glColor3f(0.0f, 0.0f, 1.0f);
  glVertex3i(0, 0, 0);
  glVertex3i(0, 0, 1);
  glEnd();
}

// Draws one line of text at (16, y) as one bitmap; a line whose raster position lies outside
// the viewport is not drawn and not recorded.
void drawStatusLine(int y, const char* text, size_t length) {
  glRasterPos2i(statusTextLeft, y);
  GLboolean onScreen = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &onScreen);
  if (onScreen != GL_TRUE) return;
  drawTextBitmap(statusLineBitmap(y, std::string_view(text, length)));
  statusRecord.add(y, text, length);
}

void drawOverlayLine(int y) { drawStatusLine(y, overlayLine, std::strlen(overlayLine)); }

const char* dragModeName(DragMode mode) {
  return mode >= Heading && mode <= TwoBoneIK ? dragModeNames[mode] : "";
}

void drawStatusText(const Model& model) {
  glLoadIdentity();
  glColor3f(0.0f, 0.0f, 0.0f);
  std::snprintf(overlayLine, sizeof overlayLine, "Current model: %s", model.name.c_str());
  drawOverlayLine(topStatusLine);
  if (interaction.moveModelMode) {
    std::snprintf(overlayLine, sizeof overlayLine, "Current position: %.2f, %.2f, %.2f", model.position.x,
                  model.position.y, model.position.z);
    drawOverlayLine(192);
  } else if (interaction.clipPlaneMode) {
    const Vector3& plane = interaction.clipPlanePosition;
    std::snprintf(overlayLine, sizeof overlayLine, "Current clip plane position: %.2f, %.2f, %.2f", plane.x, plane.y,
                  plane.z);
    drawOverlayLine(192);
  } else {
    const Bone* bone = interaction.selectedBone;
    std::snprintf(overlayLine, sizeof overlayLine, "Current bone: %s", bone != nullptr ? bone->name.c_str() : "");
    drawOverlayLine(192);
    std::snprintf(overlayLine, sizeof overlayLine, "Current mode: %s", dragModeName(interaction.dragMode));
    drawOverlayLine(176);
  }
  if (interaction.dragMode == TwoBoneIK) {
    std::snprintf(overlayLine, sizeof overlayLine, "IK distance: %.2f", interaction.ikDistance);
    drawOverlayLine(160);
  }
  // The free status text is drawn from its own buffer as it stands; an empty one draws nothing.
  const size_t messageLength = strnlen(interaction.statusMessage, sizeof interaction.statusMessage);
  if (messageLength > 0) drawStatusLine(144, interaction.statusMessage, messageLength);
}

// The orientation marker and the status text under a pixel-exact orthographic projection.
void drawOverlay(const Model& model) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, viewportWidth, 0.0, viewportHeight, 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drawOrientationMarker();
  drawStatusText(model);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

// While the panel is shown the scene has the area left of it, with its own viewport and a
// perspective of its own aspect; returns whether it was set up (endSceneView puts the whole
// client area back).
bool beginSceneView() {
  const SceneViewport scene = sceneViewport();
  if (scene.width == viewportWidth || scene.width <= 0 || scene.height <= 0) return false;
  glViewport(scene.x, scene.y, scene.width, scene.height);
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  loadPerspective(scene.width, scene.height, interaction.fieldOfView);
  glMatrixMode(static_cast<GLenum>(matrixMode));
  return true;
}

void endSceneView(bool begun) {
  if (!begun) return;
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
  glViewport(0, 0, viewportWidth, viewportHeight);
}

// Runs use() with the scene's viewport, projection and camera as the frame draws them, and
// puts the matrices, the matrix mode and the viewport back afterwards.
template <class Use>
void underSceneCamera(Use&& use) {
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const bool split = beginSceneView();
  applyCameraTransform();
  use();
  endSceneView(split);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
}

}  // namespace

namespace {

// Draws the whole frame into the buffer drawn into, without presenting it; false when a
// supersampled frame gave way (see renderSupersampled).
bool drawFrame(GiveWayCheck giveWay = nullptr) {
  statusRecord.clear();
  clearBackground();
  const Model* model = interaction.currentModel;
  if (model == nullptr) {
    glMatrixMode(GL_MODELVIEW);
    return true;
  }
  glShadeModel(GL_SMOOTH);
  applyCameraTransform();
  setSharedPassState();
  if (interaction.supersampling) {
    const bool split = beginSceneView();
    const std::optional<std::string> timing = renderSupersampled(giveWay);
    endSceneView(split);
    if (!timing) return false;
    if (mainWindow != nullptr) platform::setTitle(*mainWindow, *timing);
    glMatrixMode(GL_MODELVIEW);
    drawPanelIfShown();
    return true;
  }
  const bool split = beginSceneView();
  drawShadowPass();
  drawModelPass();
  if (interaction.floorGrid) drawFloorGrid();
  drawSelectionMarker(*model);
  drawAxes();
  endSceneView(split);
  drawOverlay(*model);
  drawPanelIfShown();
  return true;
}

}  // namespace

bool renderFrame(GiveWayCheck giveWay) {
  const auto start = std::chrono::steady_clock::now();
  renderLibraryThumbnails();
  if (!drawFrame(giveWay)) return false;
  present();
  recordFrameTime(start);
  return true;
}

// A window's front buffer cannot be read back reliably once presented (some drivers give
// black), so the frame is drawn again into the back buffer, unpresented, and read there;
// the offscreen surface has one buffer, drawn into and shown at once, and is read as it is.
void readPresentedFrame(PresentedFrame& frame) {
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  if (doubleBuffered == GL_TRUE) drawFrame();
  frame.width = viewportWidth;
  frame.height = viewportHeight;
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  std::vector<uint8_t> bottomUp(stride * static_cast<size_t>(frame.height));
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(doubleBuffered == GL_TRUE ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glReadBuffer(static_cast<GLenum>(readBuffer));
  frame.rgba.resize(bottomUp.size());
  for (int row = 0; row < frame.height; ++row) {
    const uint8_t* source = bottomUp.data() + stride * static_cast<size_t>(frame.height - 1 - row);
    uint8_t* target = frame.rgba.data() + stride * static_cast<size_t>(row);
    for (size_t i = 0; i < stride; i += 4) {
      target[i] = source[i];
      target[i + 1] = source[i + 1];
      target[i + 2] = source[i + 2];
      target[i + 3] = 255;
    }
  }
}

int boneUnderPixel(int x, int y) {
  if (interaction.currentModel == nullptr) return -1;
  int bone = -1;
  underSceneCamera([&] { bone = pickBone(models, sceneGl, *interaction.currentModel, x, viewportHeight - 1 - y); });
  return bone;
}

bool pointerOnPlane(int x, int y, const Vector3& planePoint, Vector3& point) {
  double modelview[16];
  double projection[16];
  GLint viewport[4];
  underSceneCamera([&] {
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
  });
  // The ray through the pixel's centre from the near to the far plane, met with the plane
  // through planePoint that faces the eye.
  const double windowX = x + 0.5;
  const double windowY = viewportHeight - y - 0.5;
  Vector3 nearPoint;
  Vector3 farPoint;
  if (gluUnProject(windowX, windowY, 0.0, modelview, projection, viewport, &nearPoint.x, &nearPoint.y, &nearPoint.z) != GL_TRUE ||
      gluUnProject(windowX, windowY, 1.0, modelview, projection, viewport, &farPoint.x, &farPoint.y, &farPoint.z) != GL_TRUE) {
    return false;
  }
  // The eye's forward direction in scene coordinates is the modelview's third row, negated.
  const Vector3 forward{-modelview[2], -modelview[6], -modelview[10]};
  const Vector3 ray = farPoint - nearPoint;
  const double along = ray.dot(forward);
  if (!(std::fabs(along) > 0.0)) return false;
  const double t = (planePoint - nearPoint).dot(forward) / along;
  point = nearPoint + ray * t;
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

const std::vector<StatusLine>& lastStatusLines() { return statusRecord.lines; }

void setStatusFont(BitmapFont font) {
  statusFont = std::move(font);
  for (ComposedLine& line : composedLines) line.composed = false;
}
