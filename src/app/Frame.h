#pragma once

// Draws one complete frame into the back buffer and presents it.
void renderFrame();
