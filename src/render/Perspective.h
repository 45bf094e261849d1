#pragma once

// Loads the scene's perspective onto the projection matrix: fieldOfView degrees from the
// bottom to the top of a width × height viewport, near 0.5 and far 200, leaving GL_MODELVIEW
// current. A viewport without area keeps the projection it had, as no aspect ratio is finite.
void loadPerspective(int width, int height, double fieldOfView);
