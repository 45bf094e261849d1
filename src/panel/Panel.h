#pragma once

struct ImDrawData;
struct Session;

namespace platform {
struct WindowMessage;
}

// The posing panel: a Dear ImGui window at the right edge of the client area. It is fed the
// program's own window messages and acts through the same functions the keys use.

// Creates the panel's ImGui context on first use (no settings file, the program's keys
// mapped, the font atlas built); later calls do nothing.
void startPanel(Session& session);
// Ends the panel's context; the renderer must have let go of it first.
void shutDownPanel();
// While the panel is shown, hands one window message to it and lets the panel act on it at
// once. Returns true when the message is the panel's alone and the scene must not see it:
// mouse messages over the panel or of a press that began on it, and keys and characters
// while one of its text fields has the keyboard (the function keys excepted).
bool panelTakesMessage(Session& session, const platform::WindowMessage& message);
// Lets go of what the panel holds before it is hidden: a held field or button is released,
// as a release of the button would release it (an angle edit so ends as one undo step), and
// a text field gives up the keyboard. Nothing happens before the panel's first use.
void releasePanel(Session& session);
// Reads the pose files of the page the library showed in the panel's last frame that it has
// not read yet, a few at most, and renders their thumbnails into a corner of the buffer the
// frame then clears; nothing while the library is not shown. Needs the rendering context
// current.
void renderLibraryThumbnails(Session& session);
// Builds the panel for a client area of width × height and returns what to draw.
ImDrawData* buildPanelFrame(Session& session, int width, int height);
