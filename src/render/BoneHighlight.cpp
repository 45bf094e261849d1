#include "render/BoneHighlight.h"

#include <GL/gl.h>

#include "model/Bone.h"
#include "model/Model.h"
#include "render/BoneContent.h"
#include "render/DrawLists.h"
#include "render/FlatPassState.h"
#include "render/HierarchyWalk.h"
#include "render/SkinnedDrawing.h"
#include "state/InteractionState.h"
#include "state/ModelGl.h"

namespace {

constexpr GLfloat highlight[4] = {1.0f, 0.9f, 0.2f, 0.45f};

void setTint(bool highlighted) {
  if (highlighted) {
    glColor4fv(highlight);
  } else {
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);  // blended away: the other bones of a skin stay as drawn
  }
}

// The bone's content of one kind, tinted, at its place in the hierarchy; a skin's runs tinted
// by the bone they are weighted to most.
void drawTinted(const Model& model, const ModelGl& gl, const Bone& target, BoneContent content) {
  const ContentTextures textures = contentTexturesOf(model, gl);
  walkHierarchy(model.bones[0], [&](const Bone& bone) {
    if (&bone != &target) return;
    setTint(true);
    drawBoneContent(bone, boneListsOf(model, gl, bone), content, textures);
  });
  const int targetIndex = static_cast<int>(&target - model.bones.data());
  drawSkinnedContent(model, gl, content, [&](int bone) { setTint(bone == targetIndex); });
}

}  // namespace

void drawBoneHighlight(const Model& model, const ModelGl& gl, int boneIndex) {
  if (boneIndex < 0 || boneIndex >= model.boneCount()) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  setFlatPassState();
  glShadeModel(GL_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The surfaces as the model pass laid them down: equal depth passes, nothing is written.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.0f, -2.0f);
  glTranslated(model.position.x, model.position.y, model.position.z);
  const Bone& target = model.bone(boneIndex);
  drawTinted(model, gl, target, BoneContent::Surfaces);
  // Cut-outs where their texel is not transparent, at the tint's own alpha.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  drawTinted(model, gl, target, BoneContent::CutOuts);
  glPopMatrix();
  glPopAttrib();
}

void drawHoveredBone(const std::vector<ModelGl>& sceneGl, const InteractionState& interaction) {
  if (interaction.hoveredBone < 0 || interaction.currentModel == nullptr) return;
  drawBoneHighlight(*interaction.currentModel, modelGlAt(sceneGl, static_cast<size_t>(interaction.currentModelIndex)),
                    interaction.hoveredBone);
}
