#pragma once

struct Session;

// Lays out the panel's window for the current ImGui frame: the frame time, then the
// sections Bones, Selected bone, View, Pose and Help under headers that open and close.
void buildPanelWindow(Session& session);
