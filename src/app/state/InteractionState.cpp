/*
 * Defines the globals that hold the selection, loaded archive, models, window and viewport size,
 * shared by the whole program.
 */
#include "app/state/InteractionState.h"

#include "model/Model.h"

const char* const dragModeNames[5] = {"heading", "pitch", "roll", "screen-aligned", "two-bone IK"};

InteractionState interaction;

std::vector<uint8_t> archiveBytes;
std::vector<Model> models;
platform::Window* mainWindow = nullptr;
int viewportWidth = 0;
int viewportHeight = 0;

void resetInteractionState() { interaction = InteractionState{}; }
