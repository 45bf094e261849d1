#pragma once

#include <GL/gl.h>

#include "math/Matrix4.h"
#include "model/Bone.h"

// Draws the bone and all its descendants. Each bone's frame is its parent's joint place turned
// by its orientation; drawContent draws the bone's own part with the bone's scale applied. A
// child sits at the scaled length along the bone's +z axis, or at its own scaled joint offset
// when it has one (see Bone::jointOffset): those children are drawn first, each on a matrix of
// its own, then the others from the one translation to the tip, so a skeleton without offsets
// takes one matrix of the GL stack per level. Nothing here allocates.
template <typename DrawContent>
void walkHierarchy(const Bone& bone, const DrawContent& drawContent) {
  const Matrix4 rotation = bone.orientation.toMatrix();
  glPushMatrix();
  glMultMatrixd(rotation.m);
  glPushMatrix();
  glScaled(bone.scale, bone.scale, bone.scale);
  drawContent(bone);
  glPopMatrix();
  for (const Bone* child : bone.children) {
    if (!child->jointOffset) continue;
    const Vector3 at = *child->jointOffset * bone.scale;
    glPushMatrix();
    glTranslated(at.x, at.y, at.z);
    walkHierarchy(*child, drawContent);
    glPopMatrix();
  }
  glTranslated(0.0, 0.0, bone.length * bone.scale);
  for (const Bone* child : bone.children) {
    if (!child->jointOffset) walkHierarchy(*child, drawContent);
  }
  glPopMatrix();
}
