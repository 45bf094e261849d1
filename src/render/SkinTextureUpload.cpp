#include "render/SkinTextureUpload.h"

#include <GL/gl.h>

#include "model/Model.h"
#include "model/SkinTexels.h"
#include "model/SkinnedMesh.h"
#include "state/ModelGl.h"

namespace {

// Uploads the chain from image down to 1 by 1 texels into the bound texture.
void uploadChain(RgbaImage image) {
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (GLint level = 0;; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    if (image.width == 1 && image.height == 1) return;
    image = halvedImage(image);
  }
}

// The texels of one texture, halved until they fit GL's largest texture; what was done goes to
// notes.
RgbaImage fittedTexels(const SkinnedMesh& skin, size_t index, std::string& notes) {
  RgbaImage texels = shownTexels(skin, skin.textures[index]);
  if (!texels.whole()) {
    notes += "skin texture " + std::to_string(index) + ": it names no image of the character, so it is not drawn\n";
    return {1, 1, {0, 0, 0, 0}};
  }
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest < 1) largest = 64;  // GL's least maximum
  const int width = texels.width;
  const int height = texels.height;
  while (texels.width > largest || texels.height > largest) texels = halvedImage(texels);
  if (texels.width != width || texels.height != height) {
    notes += "skin texture " + std::to_string(index) + ": its image of " + std::to_string(width) + " by " +
             std::to_string(height) + " texels is larger than OpenGL allows (" + std::to_string(largest) +
             "), so it is drawn at " + std::to_string(texels.width) + " by " + std::to_string(texels.height) + "\n";
  }
  return texels;
}

}  // namespace

std::string uploadSkinTextures(const Model& model, ModelGl& gl) {
  releaseSkinTextures(gl);
  const SkinnedMesh* skin = model.skin.get();
  if (skin == nullptr || skin->textures.empty()) return "";
  gl.skinTextures.assign(skin->textures.size(), 0);
  glGenTextures(static_cast<GLsizei>(gl.skinTextures.size()), gl.skinTextures.data());
  std::string notes;
  for (size_t i = 0; i < skin->textures.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, gl.skinTextures[i]);
    uploadChain(fittedTexels(*skin, i, notes));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  // One read after all uploads, as the archive's textures do: the flag may hold an earlier
  // call's error, so the textures are kept and the error only reported.
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    notes += "skin texture upload: OpenGL error " + std::to_string(error) + " after " +
             std::to_string(skin->textures.size()) + " textures\n";
  }
  if (!notes.empty()) notes.pop_back();
  return notes;
}

void releaseSkinTextures(ModelGl& gl) {
  if (gl.skinTextures.empty()) return;
  glDeleteTextures(static_cast<GLsizei>(gl.skinTextures.size()), gl.skinTextures.data());
  gl.skinTextures.clear();
}
