#pragma once

#include <string>
#include <vector>

struct Session;

// Opens the offscreen window of width × height that image renders draw into, with the model
// at modelPath (an archive, or a glTF model imported in memory) as the scene. On failure says
// why on stderr, prefixed with programName, and returns false.
bool startImageScene(Session& session, const std::string& programName, const std::string& modelPath, int width,
                     int height);
// Makes the model at path the scene's current model, loading it only when it is not the one
// loaded, in its rest pose at its start position. Returns false with error saying why when
// the model cannot be used.
bool useImageModel(Session& session, const std::string& path, std::string& error);
// Makes the models at paths the scene's models, in that order, loading them only when they
// are not the ones loaded (the session's image cast keeps each one's archive bytes), each in
// its rest pose at its start position, the first one current. Returns false with error
// saying why when a model cannot be used.
bool useImageCast(Session& session, const std::vector<std::string>& paths, std::string& error);
// Closes the window of the image renders.
void endImageScene(Session& session);
