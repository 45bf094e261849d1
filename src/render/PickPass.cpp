// The pick pass: the models' surfaces drawn in colours that name their bones, at one pixel.

#include "render/PickPass.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/Bone.h"
#include "model/Model.h"
#include "render/BoneContent.h"
#include "render/DrawLists.h"
#include "render/HierarchyWalk.h"
#include "render/FlatPassState.h"
#include "state/ModelGl.h"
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
// With no picked model, every model's bones are numbered, each model's after the bones of the
// models before it in scene.
struct PickNumbering {
  const Model* model = nullptr;
  PickColorBits bits;
  const std::vector<Model>* scene = nullptr;

  unsigned firstNumberOf(const Model& drawn) const {
    if (model != nullptr) return &drawn == model ? 1u : 0u;
    unsigned first = 1;
    for (const Model& before : *scene) {
      if (&before == &drawn) return first;
      first += static_cast<unsigned>(before.bones.size());
    }
    return 0;
  }

  unsigned numberOf(const Model& drawn, const Bone& bone) const {
    const unsigned first = firstNumberOf(drawn);
    if (first == 0) return 0;
    const auto number = static_cast<unsigned>(&bone - drawn.bones.data()) + first;
    return number <= largestPickNumber(bits) ? number : 0;
  }
};

// One model as the frame's solid pass draws it, with the same matrices, depth test and
// order: the colour-only surfaces, then the cut-outs pulled one depth unit forward.
void drawPickModel(const Model& model, const ModelGl& gl, const PickNumbering& numbering) {
  if (model.bones.empty()) return;
  glPushMatrix();
  glTranslated(model.position.x, model.position.y, model.position.z);
  const ContentTextures textures = contentTexturesOf(model, gl);
  walkHierarchy(model.bones[0], [&](const Bone& bone) {
    setPickColor(numbering.numberOf(model, bone), numbering.bits);
    drawBoneContent(bone, boneListsOf(model, gl, bone), BoneContent::Surfaces, textures);
  });
  const auto skinColor = [&](int bone) { setPickColor(numbering.numberOf(model, model.bone(bone)), numbering.bits); };
  drawSkinnedContent(model, gl, BoneContent::Surfaces, skinColor);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.0f, -1.0f);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  walkHierarchy(model.bones[0], [&](const Bone& bone) {
    setPickColor(numbering.numberOf(model, bone), numbering.bits);
    drawBoneContent(bone, boneListsOf(model, gl, bone), BoneContent::CutOuts, textures);
  });
  drawSkinnedContent(model, gl, BoneContent::CutOuts, skinColor);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glPopMatrix();
}

// Clears colour to background and depth to the farthest, within the scissor when it is on.
void clearPickBuffers() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The pass itself over what the scissor leaves, with every state saved and restored around it.
template <typename Read>
void runPickPass(const std::vector<Model>& scene, const std::vector<ModelGl>& caches, const PickNumbering& numbering,
                 const Read& read) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  setFlatPassState();
  read.limit();
  clearPickBuffers();
  for (size_t m = 0; m < scene.size(); ++m) drawPickModel(scene[m], modelGlAt(caches, m), numbering);
  read.pixels();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

// Reads from the buffer drawn into, with the pixel store packed as the readers expect.
void prepareRead() {
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glReadBuffer(static_cast<GLenum>(drawBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
}

bool insideViewport(int x, int y) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  return x >= viewport[0] && y >= viewport[1] && x - viewport[0] < viewport[2] && y - viewport[1] < viewport[3];
}

}  // namespace

int pickBone(const std::vector<Model>& scene, const std::vector<ModelGl>& caches, const Model& model, int x, int y) {
  if (!insideViewport(x, y)) return -1;
  const PickNumbering numbering{&model, pickColorBits()};
  uint8_t rgba[4] = {};
  struct OnePixel {
    int x;
    int y;
    uint8_t* rgba;
    void limit() const {
      glEnable(GL_SCISSOR_TEST);
      glScissor(x, y, 1, 1);
    }
    void pixels() const {
      prepareRead();
      glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
  };
  runPickPass(scene, caches, numbering, OnePixel{x, y, rgba});
  const unsigned number = pickNumberOf(rgba, numbering.bits);
  if (number == 0 || number > static_cast<unsigned>(model.boneCount())) return -1;
  return static_cast<int>(number - 1);
}

void readPickImage(const std::vector<Model>& scene, const std::vector<ModelGl>& caches, const Model* model, int width,
                   int height, std::vector<uint8_t>& bottomUpRgba) {
  bottomUpRgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const PickNumbering numbering{model, pickColorBits(), &scene};
  struct WholeView {
    int width;
    int height;
    uint8_t* rgba;
    void limit() const { glDisable(GL_SCISSOR_TEST); }
    void pixels() const {
      prepareRead();
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
  };
  runPickPass(scene, caches, numbering, WholeView{width, height, bottomUpRgba.data()});
}

std::array<uint8_t, 3> pickColorOfBone(int boneIndex) {
  const PickColorBits bits = pickColorBits();
  const auto number = static_cast<unsigned>(boneIndex) + 1u;
  if (boneIndex < 0 || number > largestPickNumber(bits)) return {0, 0, 0};
  // The byte glReadPixels gives for each channel's stored value.
  const auto reading = [&](int shift, int channelBits) {
    if (channelBits == 0) return uint8_t{0};
    const unsigned value = (number >> shift) & channelMaximum(channelBits);
    return static_cast<uint8_t>(std::lround(value * 255.0 / channelMaximum(channelBits)));
  };
  return {reading(0, bits.red), reading(bits.red, bits.green), reading(bits.red + bits.green, bits.blue)};
}
