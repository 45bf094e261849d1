#pragma once

#include <string>

struct PresentedFrame;
struct Session;

// The largest number a screenshot's name takes: GLIlvan-0001.png .. GLIlvan-9999.png.
inline constexpr int lastScreenshotNumber = 9999;

// Writes the frame as a PNG named GLIlvan-NNNN.png in the current directory, NNNN the first
// number from 0001 whose name is free; a file that exists is never replaced, even one made
// while the picture is written. Returns the name written, or "" with the reason in error.
std::string saveNumberedScreenshot(const PresentedFrame& frame, std::string& error);
// Saves frame (the presented one) with saveNumberedScreenshot. The title then says
// "Saved <name>"; a failure is shown in an "Error" box.
void saveScreenshot(Session& session, const PresentedFrame& frame);
