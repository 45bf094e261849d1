#include "state/ShellState.h"

#include "model/Model.h"
#include "model/SkinnedMesh.h"

std::vector<uint8_t> archiveBytes;
std::shared_ptr<SkinnedMesh> archiveSkin;
std::vector<Model> models;
platform::Window* mainWindow = nullptr;
int viewportWidth = 0;
int viewportHeight = 0;
