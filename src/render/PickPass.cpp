// The pick pass: the models' surfaces drawn in colours that name their bones, at one pixel.

#include "render/PickPass.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/Bone.h"
#include "model/Model.h"
#include "render/BoneContent.h"
#include "render/HierarchyWalk.h"
#include "render/SkinnedDrawing.h"

namespace {

// How many bits of each colour channel name a bone: what the draw buffer holds, at most 8.
struct PickColorBits {
  int red = 0;
  int green = 0;
  int blue = 0;
};

PickColorBits pickColorBits() {
  GLint red = 0;
  GLint green = 0;
  GLint blue = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  return {std::clamp(red, 0, 8), std::clamp(green, 0, 8), std::clamp(blue, 0, 8)};
}

unsigned channelMaximum(int bits) { return (1u << bits) - 1u; }

// The largest colour number the buffer can hold; 0 is background.
unsigned largestPickNumber(const PickColorBits& bits) { return (1u << (bits.red + bits.green + bits.blue)) - 1u; }

// One channel's share of a colour number as a colour value the buffer stores exactly.
GLfloat channelValue(unsigned number, int shift, int bits) {
  if (bits == 0) return 0.0f;
  return static_cast<GLfloat>((number >> shift) & channelMaximum(bits)) / static_cast<GLfloat>(channelMaximum(bits));
}

void setPickColor(unsigned number, const PickColorBits& bits) {
  glColor3f(channelValue(number, 0, bits.red), channelValue(number, bits.red, bits.green),
            channelValue(number, bits.red + bits.green, bits.blue));
}

// The stored channel back from its 8-bit reading.
unsigned channelNumber(uint8_t reading, int bits) {
  if (bits == 0) return 0;
  return static_cast<unsigned>(std::lround(reading * static_cast<double>(channelMaximum(bits)) / 255.0));
}

unsigned pickNumberOf(const uint8_t rgba[4], const PickColorBits& bits) {
  return channelNumber(rgba[0], bits.red) | channelNumber(rgba[1], bits.green) << bits.red |
         channelNumber(rgba[2], bits.blue) << (bits.red + bits.green);
}

// Bone i of the picked model is colour number i + 1; the other models' bones and any bone
// beyond what the buffer can number are drawn as background, so they only hide what is behind.
struct PickNumbering {
  const Model* model = nullptr;
  PickColorBits bits;

  unsigned numberOf(const Model& drawn, const Bone& bone) const {
    if (&drawn != model) return 0;
    const auto number = static_cast<unsigned>(&bone - drawn.bones.data()) + 1u;
    return number <= largestPickNumber(bits) ? number : 0;
  }
};

// Colour from the vertex colour, alpha from the texture alone.
void useTextureAlphaOnly() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
}

// One model as the frame's solid pass draws it, with the same matrices, depth test and
// order: the colour-only surfaces, then the cut-outs pulled one depth unit forward.
void drawPickModel(const Model& model, const PickNumbering& numbering) {
  if (model.bones.empty()) return;
  glPushMatrix();
  glTranslated(model.position.x, model.position.y, model.position.z);
  const ContentTextures textures{model.textures.data(), model.uScale, model.vScale};
  walkHierarchy(model.bones[0], [&](const Bone& bone) {
    setPickColor(numbering.numberOf(model, bone), numbering.bits);
    drawBoneContent(bone, BoneContent::Surfaces, textures);
  });
  const auto skinColor = [&](int bone) { setPickColor(numbering.numberOf(model, model.bone(bone)), numbering.bits); };
  drawSkinnedContent(model, BoneContent::Surfaces, skinColor);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.0f, -1.0f);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  walkHierarchy(model.bones[0], [&](const Bone& bone) {
    setPickColor(numbering.numberOf(model, bone), numbering.bits);
    drawBoneContent(bone, BoneContent::CutOuts, textures);
  });
  drawSkinnedContent(model, BoneContent::CutOuts, skinColor);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glPopMatrix();
}

// Everything the pass relies on, whatever the caller left switched on.
void setPickState(int x, int y) {
  GLint clipPlanes = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &clipPlanes);
  for (GLint plane = 0; plane < clipPlanes; ++plane) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + plane));
  for (GLenum capability : {GL_BLEND, GL_FOG, GL_LIGHTING, GL_DITHER, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_ALPHA_TEST,
                            GL_POLYGON_OFFSET_FILL, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE}) {
    glDisable(capability);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glShadeModel(GL_FLAT);
  glAlphaFunc(GL_GREATER, 0.0f);
  useTextureAlphaOnly();
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, 1, 1);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The pixel at (x, y) of the buffer drawn into.
void readPickPixel(int x, int y, uint8_t rgba[4]) {
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glReadBuffer(static_cast<GLenum>(drawBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

bool insideViewport(int x, int y) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  return x >= viewport[0] && y >= viewport[1] && x - viewport[0] < viewport[2] && y - viewport[1] < viewport[3];
}

}  // namespace

int pickBone(const std::vector<Model>& scene, const Model& model, int x, int y) {
  if (!insideViewport(x, y)) return -1;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const PickNumbering numbering{&model, pickColorBits()};
  setPickState(x, y);
  for (const Model& drawn : scene) drawPickModel(drawn, numbering);
  uint8_t rgba[4] = {};
  readPickPixel(x, y, rgba);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  const unsigned number = pickNumberOf(rgba, numbering.bits);
  if (number == 0 || number > static_cast<unsigned>(model.boneCount())) return -1;
  return static_cast<int>(number - 1);
}
