// Per-bone display lists: each bone's contents compiled once, batched, and called by the walk.

#include "render/DrawLists.h"

#include <GL/gl.h>

#include "model/Bone.h"
#include "model/Model.h"
#include "render/BoneContent.h"

namespace {

// The order is free because listOf goes by the enum value, but a content left out would keep a
// reserved, empty list and draw nothing.
constexpr BoneContent compiledContents[boneContentCount] = {BoneContent::Untextured, BoneContent::Textured,
                                                            BoneContent::Wireframe, BoneContent::Geometry,
                                                            BoneContent::CutOuts, BoneContent::Surfaces};

// Holds only while drawLists is nonzero; with drawLists 13, Wireframe (value 2) is list 15.
GLuint listOf(const Bone& bone, BoneContent content) { return bone.drawLists + static_cast<GLuint>(content); }

}  // namespace

bool buildDrawLists(Model& model) {
  releaseDrawLists(model);
  if (model.bones.empty()) return true;
  const auto count = static_cast<GLsizei>(model.bones.size() * boneContentCount);
  const GLuint first = glGenLists(count);
  // The release above left every drawLists at 0, so after this failure drawBoneContent still
  // draws, primitive by primitive.
  if (first == 0) return false;
  const ContentTextures textures{model.textures.data(), model.uScale, model.vScale};
  for (size_t i = 0; i < model.bones.size(); ++i) {
    Bone& bone = model.bones[i];
    // Set before the loop because listOf reads it. With first = 1, bone 2 owns lists 13 to 18.
    bone.drawLists = first + static_cast<GLuint>(i * boneContentCount);
    for (BoneContent content : compiledContents) {
      glNewList(listOf(bone, content), GL_COMPILE);
      // The list captures texture names, scales and vertices as they are now; later changes to
      // them show only after a rebuild.
      emitBoneContent(bone, content, textures, PrimitiveBatching::Batched);
      glEndList();
    }
  }
  return true;
}

void releaseDrawLists(Model& model) {
  for (Bone& bone : model.bones) {
    if (bone.drawLists == 0) continue;
    glDeleteLists(bone.drawLists, boneContentCount);
    bone.drawLists = 0;
  }
}

void drawBoneContent(const Bone& bone, BoneContent content, const ContentTextures& textures) {
  if (bone.drawLists != 0) {
    glCallList(listOf(bone, content));
  } else {
    emitBoneContent(bone, content, textures, PrimitiveBatching::PerPrimitive);
  }
}
