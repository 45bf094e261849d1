#pragma once

#include <string>

#include "platform/Window.h"

struct Session;

// Handles one message of the program's window: size, paint, close and destroy here; keys,
// characters and the mouse go to the posing panel first while it is shown, and whatever it
// does not take to the input handlers. Returns 0 after key and character messages and 1
// after all others.
int windowProc(Session& session, platform::Window& window, const platform::WindowMessage& message);
// Sets up the scene for a client area of width × height: the status text's font, depth
// state, the model built from archiveBytes with its display lists and the selection of its
// bone 0. Needs a current GL context. Returns false with the reason in error when the
// archive is refused.
bool initScene(Session& session, int width, int height, std::string& error);
// Gives back every scene model's GL names and textures and empties the scene.
void clearSceneModels(Session& session);
// Starts the built scene: fresh undo histories and motions, model 0's bone 0 selected.
void startSceneModels(Session& session);
// Sets the viewport to width × height and the perspective projection to its aspect ratio;
// an empty width or height keeps the last projection.
void resizeViewport(Session& session, int width, int height);
