#pragma once

struct ImDrawData;

// Sets the panel's renderer up on the current GL context the first time (its font texture
// included) and readies it for the next frame. The panel's ImGui context must exist.
void startPanelRenderer();
// Draws the panel over what the frame holds, leaving the GL state as it found it.
void drawPanel(ImDrawData* drawData);
// Lets go of the renderer and its font texture; the GL context must still be current.
void shutDownPanelRenderer();
