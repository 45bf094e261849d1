// Immediate-mode drawing of a model's bone hierarchy: solid, wireframe and bare geometry.
// The walk is the hot path of the soft shadow (128 walks a frame) and of the supersampled
// render: it allocates nothing and does no per-vertex work beyond the table lookup.

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "model/Bone.h"
#include "model/MeshPart.h"
#include "model/Model.h"
#include "render/HierarchyWalk.h"

namespace {

constexpr float colorUnit = 1.0f / 255.0f;

// One glBegin/glEnd pair with the first count corners of the primitive, each sent by emit.
template <void (Bone::*emit)(const Primitive&, int) const>
void drawCorners(const Bone& bone, const Primitive& primitive, GLenum mode, int count) {
  glBegin(mode);
  for (int corner = 0; corner < count; ++corner) (bone.*emit)(primitive, corner);
  glEnd();
}

void enableAlphaBlending() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The colour-only primitives of one bone: opaque and translucent triangles, quads as strips.
void drawUntexturedPrimitives(const Bone& bone) {
  for (const Primitive& primitive : bone.primitives) {
    switch (primitive.code) {
      case opaqueTriangleCode:
        drawCorners<&Bone::emitColoredVertex>(bone, primitive, GL_TRIANGLES, 3);
        break;
      case translucentTriangleCode:
        enableAlphaBlending();
        drawCorners<&Bone::emitTranslucentVertex>(bone, primitive, GL_TRIANGLES, 3);
        glDisable(GL_BLEND);
        break;
      case opaqueQuadCode:
        drawCorners<&Bone::emitColoredVertex>(bone, primitive, GL_TRIANGLE_STRIP, 4);
        break;
      default:
        break;
    }
  }
}

// The textured cut-out triangles of one bone; texels of alpha 0 fail the frame's alpha test.
void drawTexturedPrimitives(const Bone& bone, const uint32_t* textures, double uScale, double vScale) {
  for (const Primitive& primitive : bone.primitives) {
    if (primitive.code != texturedTriangleCode) continue;
    // In range: the archive check refuses a page that selects a texture the model lacks.
    glBindTexture(GL_TEXTURE_2D, textures[primitive.texturePage >> 6]);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    for (int corner = 0; corner < 3; ++corner) {
      glTexCoord2d(primitive.texCoords[corner][0] * uScale, primitive.texCoords[corner][1] * vScale);
      bone.emitVertex(primitive, corner);
    }
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
  }
}

// White outlines of one bone's primitives (the caller has set polygon mode GL_LINE), then the
// bone line in unfogged yellow from the joint to the children's joint.
void drawWireframeContent(const Bone& bone) {
  for (const Primitive& primitive : bone.primitives) {
    switch (primitive.code) {
      case opaqueTriangleCode:
      case texturedTriangleCode:
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawCorners<&Bone::emitVertex>(bone, primitive, GL_TRIANGLES, 3);
        break;
      case translucentTriangleCode:
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        enableAlphaBlending();
        drawCorners<&Bone::emitVertex>(bone, primitive, GL_TRIANGLES, 3);
        glDisable(GL_BLEND);
        break;
      case opaqueQuadCode:
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawCorners<&Bone::emitVertex>(bone, primitive, GL_TRIANGLE_STRIP, 4);
        break;
      default:
        break;
    }
  }
  glColor3f(1.0f, 1.0f, 0.0f);
  glDisable(GL_FOG);
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, static_cast<float>(bone.length));
  glEnd();
  glEnable(GL_FOG);
}

// One bone's primitives with no colour or state of their own: the shadow's silhouette.
void drawGeometryContent(const Bone& bone) {
  for (const Primitive& primitive : bone.primitives) {
    switch (primitive.code) {
      case opaqueTriangleCode:
      case translucentTriangleCode:
      case texturedTriangleCode:
        drawCorners<&Bone::emitVertex>(bone, primitive, GL_TRIANGLES, 3);
        break;
      case opaqueQuadCode:
        drawCorners<&Bone::emitVertex>(bone, primitive, GL_TRIANGLE_STRIP, 4);
        break;
      default:
        break;
    }
  }
}

// Runs drawRoot on the model's root bone with the model's position applied.
template <typename DrawRoot>
void drawAtPosition(const Model& model, const DrawRoot& drawRoot) {
  if (model.bones.empty()) return;
  glPushMatrix();
  glTranslated(model.position.x, model.position.y, model.position.z);
  drawRoot(model.bones[0]);
  glPopMatrix();
}

}  // namespace

// No range check: the archive check refuses every mesh part with a corner outside its vertex
// table, so a built bone never holds such an offset.
void Bone::emitVertex(const Primitive& primitive, int corner) const {
  const MeshVertex& vertex = vertices[static_cast<size_t>(primitive.vertexOffsets[corner] >> 3)];
  glVertex3i(vertex.x, vertex.y, vertex.z);
}

void Bone::emitColoredVertex(const Primitive& primitive, int corner) const {
  const uint8_t* color = primitive.colors[corner];
  glColor3f(color[0] * colorUnit, color[1] * colorUnit, color[2] * colorUnit);
  emitVertex(primitive, corner);
}

void Bone::emitTranslucentVertex(const Primitive& primitive, int corner) const {
  const uint8_t* color = primitive.colors[corner];
  glColor4f(color[0] * colorUnit, color[1] * colorUnit, color[2] * colorUnit, 0.5f);
  emitVertex(primitive, corner);
}

void Bone::drawSolid(const uint32_t* textures, bool texturedPass, double uScale, double vScale) const {
  if (texturedPass) {
    walkHierarchy(*this, [=](const Bone& bone) { drawTexturedPrimitives(bone, textures, uScale, vScale); });
  } else {
    walkHierarchy(*this, [](const Bone& bone) { drawUntexturedPrimitives(bone); });
  }
}

void Bone::drawWireframe() const {
  walkHierarchy(*this, [](const Bone& bone) { drawWireframeContent(bone); });
}

void Bone::drawGeometry() const {
  walkHierarchy(*this, [](const Bone& bone) { drawGeometryContent(bone); });
}

void Model::drawSolid() const {
  drawAtPosition(*this, [this](const Bone& root) {
    root.drawSolid(textures.data(), false, uScale, vScale);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, -1.0f);
    root.drawSolid(textures.data(), true, uScale, vScale);
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
  });
}

void Model::drawWireframe() const {
  drawAtPosition(*this, [](const Bone& root) { root.drawWireframe(); });
}

void Model::drawGeometry() const {
  drawAtPosition(*this, [](const Bone& root) { root.drawGeometry(); });
}
