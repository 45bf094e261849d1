#pragma once

#include <GL/gl.h>

#include "math/Matrix4.h"
#include "model/Bone.h"

// Draws the bone and all its descendants. Each bone's frame is its parent's tip turned by its
// orientation; drawContent draws the bone's own part with the bone's scale applied, and the
// children sit at the scaled length along the bone's +z axis. Nothing here allocates.
template <typename DrawContent>
void walkHierarchy(const Bone& bone, const DrawContent& drawContent) {
  const Matrix4 rotation = bone.orientation.toMatrix();
  glPushMatrix();
  glMultMatrixd(rotation.m);
  glPushMatrix();
  glScaled(bone.scale, bone.scale, bone.scale);
  drawContent(bone);
  glPopMatrix();
  glTranslated(0.0, 0.0, bone.length * bone.scale);
  for (const Bone* child : bone.children) walkHierarchy(*child, drawContent);
  glPopMatrix();
}
