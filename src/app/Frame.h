#pragma once

#include <vector>

#include "math/Vector3.h"
#include "render/PresentedFrame.h"
#include "render/StatusOverlay.h"
#include "render/Supersampled.h"
#include "render/TextBitmap.h"

struct Session;

// Draws one complete frame into the back buffer and presents it (no swap while the session's window
// is null). With no current model only the background is drawn. A supersampled frame asks
// giveWay between its samples and, when told to, is given up unpresented: returns false.
bool renderFrame(Session& session, GiveWayCheck giveWay = nullptr);

// Reads the frame the window shows (the viewport's size) into frame; where the shown buffer
// cannot be read back, the frame is drawn again unpresented and read from there.
void readPresentedFrame(Session& session, PresentedFrame& frame);

// The bone of the current model drawn at client pixel (x, y) (y from the top) as the frame
// shows it now, with its camera and the models' positions and poses, or -1 for background
// or no current model. Leaves every GL state as it was and presents nothing.
int boneUnderPixel(Session& session, int x, int y);

// The scene point under client pixel (x, y) (y from the top) on the plane through planePoint
// that faces the eye, with the frame's camera and projection; false when the pixel's ray runs
// along the plane.
bool pointerOnPlane(Session& session, int x, int y, const Vector3& planePoint, Vector3& point);

// The status lines the last frame drew, top to bottom (empty after a supersampled frame).
const std::vector<StatusLine>& lastStatusLines();

// Makes font the one the status text is drawn with (characters it has no glyph for draw
// nothing); an empty font draws no text, which is the state before the first call.
void setStatusFont(BitmapFont font);
