#pragma once

#include <GL/gl.h>

#include "math/Matrix4.h"
#include "model/Bone.h"

// Draws the bone and all its descendants, the bone from the current matrix: its parent's frame
// (for the root, the model's place). Each bone's frame is its joint place in the parent (the
// parent's scaled tip, or its own scaled joint offset when it has one; see Bone::jointOffset)
// turned by its orientation; drawContent draws the bone's own part with the bone's scale
// applied. Each bone takes one matrix of the GL stack while its descendants are drawn, so the
// stack is as deep as the skeleton. Nothing here allocates.
template <typename DrawContent>
void walkHierarchy(const Bone& bone, const DrawContent& drawContent) {
  const Matrix4 rotation = bone.orientation.toMatrix();
  glPushMatrix();
  if (bone.parent != nullptr && bone.jointOffset) {
    const Vector3 at = *bone.jointOffset * bone.parent->scale;
    glTranslated(at.x, at.y, at.z);
  } else if (bone.parent != nullptr) {
    glTranslated(0.0, 0.0, bone.parent->length * bone.parent->scale);
  }
  glMultMatrixd(rotation.m);
  glPushMatrix();
  glScaled(bone.scale, bone.scale, bone.scale);
  drawContent(bone);
  glPopMatrix();
  for (const Bone* child : bone.children) walkHierarchy(*child, drawContent);
  glPopMatrix();
}
