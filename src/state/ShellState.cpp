/*
 * Defines the shell's shared objects, which begin empty, null or zero.
 */
#include "state/ShellState.h"

#include "model/Model.h"
#include "model/SkinnedMesh.h"

std::vector<uint8_t> archiveBytes;
StartModel startModel;
std::vector<Model> models;
platform::Window* mainWindow = nullptr;
int viewportWidth = 0;
int viewportHeight = 0;
