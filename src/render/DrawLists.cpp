// Per-bone display lists: each bone's contents compiled once, batched, and called by the walk.

#include "render/DrawLists.h"

#include <GL/gl.h>

#include "model/Bone.h"
#include "model/Model.h"
#include "state/ModelGl.h"

namespace {

// Each enumerator's value is its list's offset in the bone's block, so values must stay below
// boneContentCount; the order here is free.
constexpr BoneContent compiledContents[boneContentCount] = {BoneContent::Untextured, BoneContent::Textured,
                                                            BoneContent::Wireframe,  BoneContent::Geometry,
                                                            BoneContent::CutOuts,    BoneContent::Surfaces};

GLuint listOf(GLuint lists, BoneContent content) { return lists + static_cast<GLuint>(content); }

}  // namespace

bool buildDrawLists(const Model& model, ModelGl& gl) {
  // Must come before boneLists is refilled, since the names held there are what the old lists are
  // deleted by.
  releaseDrawLists(gl);
  if (model.bones.empty()) return true;
  const auto count = static_cast<GLsizei>(model.bones.size() * boneContentCount);
  const GLuint first = glGenLists(count);
  // boneLists is still empty here, so boneListsOf gives 0 and drawBoneContent emits the primitives
  // directly.
  if (first == 0) return false;
  const ContentTextures textures = contentTexturesOf(model, gl);
  gl.boneLists.resize(model.bones.size());
  for (size_t i = 0; i < model.bones.size(); ++i) {
    // With a boneContentCount of 6, bone 2 owns lists first + 12 to first + 17.
    gl.boneLists[i] = first + static_cast<GLuint>(i * boneContentCount);
    for (BoneContent content : compiledContents) {
      glNewList(listOf(gl.boneLists[i], content), GL_COMPILE);
      emitBoneContent(model.bones[i], content, textures, PrimitiveBatching::Batched);
      glEndList();
    }
  }
  return true;
}

void releaseDrawLists(ModelGl& gl) {
  for (const uint32_t lists : gl.boneLists) {
    if (lists != 0) glDeleteLists(lists, boneContentCount);
  }
  gl.boneLists.clear();
}

uint32_t boneListsOf(const Model& model, const ModelGl& gl, const Bone& bone) {
  // The index comes from the address, so bone must be the element inside model.bones, not a copy.
  const auto index = static_cast<size_t>(&bone - model.bones.data());
  return index < gl.boneLists.size() ? gl.boneLists[index] : 0;
}

ContentTextures contentTexturesOf(const Model& model, const ModelGl& gl) {
  return {gl.textures, model.uScale, model.vScale};
}

void drawBoneContent(const Bone& bone, uint32_t lists, BoneContent content, const ContentTextures& textures) {
  // A called list takes no notice of textures, having recorded its own when compiled.
  if (lists != 0) {
    glCallList(listOf(lists, content));
  } else {
    emitBoneContent(bone, content, textures, PrimitiveBatching::PerPrimitive);
  }
}
