#pragma once

#include <string>

struct Session;

// Reads the model file at path (an archive, or a glTF model imported in memory) and adds its
// character to the scene after the ones there, standing to their right (on the scene's +x
// side, clear of every model's box by a fifth of its own width), with an empty undo history
// and motion of its own; it becomes the current model, as '}' would make it, and the title
// says what was added. A file that cannot be read or built, or a scene that holds
// sceneModelCapacity models already, changes nothing and says why in an "Error" box. Needs
// a current GL context.
void addCharacterEdit(Session& session, const std::string& path);
