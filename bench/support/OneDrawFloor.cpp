/*
 * Flattens the posed model into one list of coloured triangle corners and draws that list with a
 * single call. posedTriangles copies positions and colours out of the model, so its result stays
 * at that pose until it is called again; drawFloorTriangles reads the list in place from client
 * memory.
 */
#include "support/OneDrawFloor.h"

#include <GL/gl.h>

#include "model/Model.h"
#include "render/PosedTriangles.h"

std::vector<FloorVertex> posedTriangles(const Model& model) {
  std::vector<FloorVertex> vertices;
  visitPosedTriangles(model, [&](const PosedTriangle& triangle) {
    for (int i = 0; i < 3; ++i) {
      FloorVertex& out = vertices.emplace_back();
      out.x = static_cast<float>(triangle.corners[i].x);
      out.y = static_cast<float>(triangle.corners[i].y);
      out.z = static_cast<float>(triangle.corners[i].z);
      // Cut-out corners keep FloorVertex's default, opaque white.
      if (triangle.cutOut) continue;
      for (int c = 0; c < 3; ++c) out.rgba[c] = triangle.colors[i][c];
      out.rgba[3] = triangle.translucent ? 128 : 255;
    }
  });
  return vertices;
}

void drawFloorTriangles(const std::vector<FloorVertex>& triangles, bool withColours) {
  glEnableClientState(GL_VERTEX_ARRAY);
  // Needs at least one vertex, since the array pointers are taken from element 0.
  glVertexPointer(3, GL_FLOAT, sizeof(FloorVertex), &triangles[0].x);
  if (withColours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FloorVertex), triangles[0].rgba);
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}
