#pragma once

struct Bone;
struct Model;

// Multiplies the current GL matrix by the transform from bone's frame to its model's: at the
// joint when atJoint is true (the origin becomes the bone's joint, the axes its rotated axes),
// else at the bone's tip.
void applyBoneTransform(const Bone& bone, bool atJoint);
// glTranslated by the model's position on the current GL matrix.
void translateToModelPosition(const Model& model);
