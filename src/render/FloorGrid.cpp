/*
 * Sends the grid in immediate mode, two crossing lines per step.
 */
#include "render/FloorGrid.h"

#include <GL/gl.h>

void drawFloorGrid() {
  const double extent = floorGridCell * floorGridCells;
  glColor3f(0.38f, 0.38f, 0.38f);
  glBegin(GL_LINES);
  // Both ends count: 20 cells each way give 41 lines per direction, from -2000 to 2000.
  for (int line = -floorGridCells; line <= floorGridCells; ++line) {
    const double at = line * floorGridCell;
    glVertex3d(at, 0.0, -extent);
    glVertex3d(at, 0.0, extent);
    glVertex3d(-extent, 0.0, at);
    glVertex3d(extent, 0.0, at);
  }
  glEnd();
}
