// The frame's two-dimensional overlay: the orientation marker and the status text, each line
// drawn as one bitmap composed again only when its text changes.

#include "render/StatusOverlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "math/Vector3.h"
#include "model/Bone.h"
#include "model/Model.h"
#include "render/Camera.h"
#include "state/InteractionState.h"

namespace {

constexpr int statusTextLeft = 16;
constexpr int topStatusLine = 208;
constexpr int statusLineSpacing = 16;

// The room for each formatted status line; snprintf keeps a long model or bone name inside it.
constexpr size_t overlayLineCapacity = 256;

void addLine(StatusOverlay& overlay, int y, const char* text, size_t length) {
  std::vector<StatusLine>& lines = overlay.lines;
  if (lines.size() == maximumStatusLines) return;
  if (lines.capacity() < maximumStatusLines) lines.reserve(maximumStatusLines);
  StatusLine& line = lines.emplace_back();
  line.y = y;
  line.text.swap(overlay.spareTexts[lines.size() - 1]);
  line.text.assign(text, length);
}

// The bitmaps of the status line at y showing text, composed when the text has changed (the
// outline only once it is wanted). A line off the grid of places shares the last one, which only
// costs it the reuse.
const ComposedLine& statusLineBitmaps(StatusOverlay& overlay, int y, std::string_view text, bool outlined) {
  const int place = std::clamp((topStatusLine - y) / statusLineSpacing, 0, static_cast<int>(maximumStatusLines) - 1);
  ComposedLine& line = overlay.composedLines[static_cast<size_t>(place)];
  if (!line.composed || line.text != text) {
    line.text.assign(text);
    composeTextBitmap(overlay.font, text, line.bitmap);
    line.composed = true;
    line.outlined = false;
  }
  if (outlined && !line.outlined) {
    outlineTextBitmap(line.bitmap, line.outline);
    line.outlined = true;
  }
  return line;
}

// The model axes as the camera sees them, 48 pixels long, flattened onto the overlay's near
// plane 64 pixels from the lower left corner.
void drawOrientationMarker(const InteractionState& interaction) {
  glTranslated(64.0, 64.0, 0.0);
  glScaled(48.0, 48.0, 0.0);
  multiplyViewTurn(interaction.cameraYaw, interaction.cameraPitch);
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

// Draws one line of text at (16, y) in the current colour as one bitmap, or readable: its
// outline in that colour and the text inside it in white; a line whose raster position lies
// outside the viewport is not drawn and not recorded.
void drawStatusLine(StatusOverlay& overlay, int y, const char* text, size_t length, bool readable) {
  glRasterPos2i(statusTextLeft, y);
  GLboolean onScreen = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &onScreen);
  if (onScreen != GL_TRUE) return;
  const ComposedLine& line = statusLineBitmaps(overlay, y, std::string_view(text, length), readable);
  if (readable) {
    drawTextBitmap(line.outline);
    // The raster position takes its colour when it is set, so the text's is set before it.
    GLfloat outlineColour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, outlineColour);
    glColor3f(1.0f, 1.0f, 1.0f);
    glRasterPos2i(statusTextLeft, y);
    drawTextBitmap(line.bitmap);
    glColor4fv(outlineColour);
  } else {
    drawTextBitmap(line.bitmap);
  }
  addLine(overlay, y, text, length);
}

// The posing switches that are on, as "Switched on: pinned feet, joint limits", or "" when
// none is.
size_t formatSwitchesOn(const InteractionState& interaction, char (&line)[overlayLineCapacity]) {
  const struct {
    bool on;
    const char* name;
  } switches[] = {{interaction.orbitCharacter, "orbit the character"},
                  {interaction.feetPinned, "pinned feet"},
                  {interaction.jointLimits, "joint limits"}};
  size_t length = 0;
  for (const auto& each : switches) {
    if (!each.on) continue;
    const int written =
        std::snprintf(line + length, sizeof line - length, "%s%s", length == 0 ? "Switched on: " : ", ", each.name);
    // A cut-off line ends at the buffer's last character, and the next switch has no room.
    length = std::min(length + static_cast<size_t>(std::max(written, 0)), sizeof line - 1);
  }
  return length;
}

const char* dragModeName(DragMode mode) { return mode >= Heading && mode <= TwoBoneIK ? dragModeNames[mode] : ""; }

void drawStatusText(const Model& model, const InteractionState& interaction, bool readable, StatusOverlay& overlay) {
  char line[overlayLineCapacity];
  const auto drawLine = [&](int y) { drawStatusLine(overlay, y, line, std::strlen(line), readable); };
  glLoadIdentity();
  glColor3f(0.0f, 0.0f, 0.0f);
  std::snprintf(line, sizeof line, "Current model: %s", model.name.c_str());
  drawLine(topStatusLine);
  if (interaction.moveModelMode) {
    std::snprintf(line, sizeof line, "Current position: %.2f, %.2f, %.2f", model.position.x, model.position.y,
                  model.position.z);
    drawLine(192);
  } else if (interaction.clipPlaneMode) {
    const Vector3& plane = interaction.clipPlanePosition;
    std::snprintf(line, sizeof line, "Current clip plane position: %.2f, %.2f, %.2f", plane.x, plane.y, plane.z);
    drawLine(192);
  } else {
    const Bone* bone = interaction.selectedBone;
    std::snprintf(line, sizeof line, "Current bone: %s", bone != nullptr ? bone->name.c_str() : "");
    drawLine(192);
    std::snprintf(line, sizeof line, "Current mode: %s", dragModeName(interaction.dragMode));
    drawLine(176);
  }
  if (interaction.dragMode == TwoBoneIK) {
    std::snprintf(line, sizeof line, "IK distance: %.2f", interaction.ikDistance);
    drawLine(160);
  }
  // The free status text is drawn from its own buffer as it stands; an empty one draws nothing.
  const size_t messageLength = strnlen(interaction.statusMessage, sizeof interaction.statusMessage);
  if (messageLength > 0) drawStatusLine(overlay, 144, interaction.statusMessage, messageLength, readable);
  const size_t switchesLength = formatSwitchesOn(interaction, line);
  if (switchesLength > 0) drawStatusLine(overlay, 128, line, switchesLength, readable);
}

}  // namespace

void clearStatusLines(StatusOverlay& overlay) {
  for (size_t i = 0; i < overlay.lines.size(); ++i) overlay.spareTexts[i].swap(overlay.lines[i].text);
  overlay.lines.clear();
}

void setOverlayFont(StatusOverlay& overlay, BitmapFont font) {
  overlay.font = std::move(font);
  for (ComposedLine& line : overlay.composedLines) line.composed = false;
}

void drawOverlay(const Model& model, const InteractionState& interaction, int width, int height, bool readable,
                 StatusOverlay& overlay) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drawOrientationMarker(interaction);
  drawStatusText(model, interaction, readable, overlay);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
