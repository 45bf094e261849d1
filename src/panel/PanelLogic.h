#pragma once

struct Session;

// Runs one ImGui frame of the panel without drawing it, so that the input just given acts
// at once (the client area is the viewport's).
void runPanelLogicFrame(Session& session);
