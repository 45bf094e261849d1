// Drawing of a model's bone hierarchy: solid, wireframe and bare geometry. Each bone's own
// content is sent by emitBoneContent, either per primitive in immediate mode or batched into
// the bone's display lists (DrawLists.cpp); the walk calls whichever the bone has.
// The walk is the hot path of the soft shadow (128 walks a frame) and of the supersampled
// render: it allocates nothing and does no per-vertex work beyond the table lookup.

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "model/Bone.h"
#include "model/MeshPart.h"
#include "model/Model.h"
#include "render/ModelDrawing.h"
#include "render/DrawLists.h"
#include "render/HierarchyWalk.h"
#include "state/ModelGl.h"
#include "render/SkinnedDrawing.h"

namespace {

constexpr float colorUnit = 1.0f / 255.0f;

// The state one primitive is drawn with.
enum class Look {
  Plain,             // none of its own
  Translucent,       // blending of source alpha
  Textured,          // its texture, alpha test, premultiplied blending, white
  TextureOnly,       // its texture bound
  WhiteOutline,      // opaque white
  HalfWhiteOutline,  // white at alpha 0.5, blended
};

bool usesTexture(Look look) { return look == Look::Textured || look == Look::TextureOnly; }

void enableAlphaBlending() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void enterLook(Look look, GLuint texture) {
  switch (look) {
    case Look::Plain: break;
    case Look::Translucent: enableAlphaBlending(); break;
    case Look::Textured:
      glBindTexture(GL_TEXTURE_2D, texture);
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_ALPHA_TEST);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Look::TextureOnly: glBindTexture(GL_TEXTURE_2D, texture); break;
    case Look::WhiteOutline: break;
    case Look::HalfWhiteOutline: enableAlphaBlending(); break;
  }
}

// The colour a look gives its whole primitive. Per primitive it is sent before each glBegin.
// In a batched run of filled triangles it is sent again with every primitive: a run whose
// vertices take their colour from one glColor does not always rasterise like the primitives
// that repeat it. Outlines are the other way round (see beginPrimitive).
void sendLookColor(Look look) {
  switch (look) {
    case Look::Textured:
    case Look::WhiteOutline: glColor4f(1.0f, 1.0f, 1.0f, 1.0f); break;
    case Look::HalfWhiteOutline: glColor4f(1.0f, 1.0f, 1.0f, 0.5f); break;
    case Look::Plain:
    case Look::Translucent:
    case Look::TextureOnly: break;
  }
}

// Switches off what enterLook switched on; the texture stays bound, colour and blend
// function stay as set.
void leaveLook(Look look) {
  switch (look) {
    case Look::Translucent:
    case Look::HalfWhiteOutline: glDisable(GL_BLEND); break;
    case Look::Textured:
      glDisable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      glDisable(GL_TEXTURE_2D);
      break;
    case Look::Plain:
    case Look::TextureOnly:
    case Look::WhiteOutline: break;
  }
}

// The primitives of one content on their way to GL, with what is in effect in batched form.
struct PrimitiveStream {
  PrimitiveBatching batching = PrimitiveBatching::PerPrimitive;
  bool joinsTriangles = false;  // batched: triangles share one glBegin
  bool colorPerRun = false;     // batched outlines: the look's colour goes before the run's glBegin
  Look look = Look::Plain;
  GLuint texture = 0;
  bool lookEntered = false;  // batched: look (and texture) are in effect
  bool open = false;         // batched: a glBegin(GL_TRIANGLES) awaits more triangles
};

void closeTriangles(PrimitiveStream& stream) {
  if (!stream.open) return;
  glEnd();
  stream.open = false;
}

// Sets the state of the next primitive and opens its glBegin. Per primitive, every primitive
// has its own glBegin; in batched form the primitives under the same state are joined as one
// run of triangles, a strip sent as its two triangles in the order the strip gives them. The
// outlines are polygon-mode lines: a joined triangle's edges are the lines its own glBegin
// would draw, in the same order and direction, and a quad's two triangles both keep the
// shared diagonal, as its strip does. Their colour must stay the current colour of the run,
// as it is for a primitive of its own: sent inside the run it becomes a colour per vertex,
// and fogged lines then come out a level apart at a few pixels.
void beginPrimitive(PrimitiveStream& stream, Look look, GLuint texture, GLenum mode) {
  if (stream.batching == PrimitiveBatching::PerPrimitive) {
    stream.look = look;
    enterLook(look, texture);
  } else if (!stream.lookEntered || look != stream.look) {
    closeTriangles(stream);
    if (stream.lookEntered) leaveLook(stream.look);
    enterLook(look, texture);
    stream.look = look;
    stream.texture = texture;
    stream.lookEntered = true;
  } else if (usesTexture(look) && texture != stream.texture) {
    closeTriangles(stream);
    glBindTexture(GL_TEXTURE_2D, texture);
    stream.texture = texture;
  }
  if (!stream.joinsTriangles) {
    sendLookColor(look);
    glBegin(mode);
    return;
  }
  if (!stream.open) {
    if (stream.colorPerRun) sendLookColor(look);
    glBegin(GL_TRIANGLES);
    stream.open = true;
  }
  if (!stream.colorPerRun) sendLookColor(look);
}

void endPrimitive(PrimitiveStream& stream) {
  if (stream.joinsTriangles) return;
  glEnd();
  if (stream.batching == PrimitiveBatching::PerPrimitive) leaveLook(stream.look);
}

void finishStream(PrimitiveStream& stream) {
  closeTriangles(stream);
  if (stream.lookEntered) leaveLook(stream.look);
  stream.lookEntered = false;
}

// The look a content draws a primitive code with; false for the codes it skips.
bool lookOf(BoneContent content, int code, Look& look) {
  const bool coloured = code == opaqueTriangleCode || code == opaqueQuadCode;
  const bool known = coloured || code == translucentTriangleCode || code == texturedTriangleCode;
  switch (content) {
    case BoneContent::Untextured:
      look = code == translucentTriangleCode ? Look::Translucent : Look::Plain;
      return coloured || code == translucentTriangleCode;
    case BoneContent::Textured: look = Look::Textured; return code == texturedTriangleCode;
    case BoneContent::CutOuts: look = Look::TextureOnly; return code == texturedTriangleCode;
    case BoneContent::Wireframe:
      look = code == translucentTriangleCode ? Look::HalfWhiteOutline : Look::WhiteOutline;
      return known;
    case BoneContent::Geometry: look = Look::Plain; return known;
    case BoneContent::Surfaces: look = Look::Plain; return coloured || code == translucentTriangleCode;
  }
  return false;
}

// No range check: the archive check refuses every mesh part with a corner outside its vertex
// table, so a built bone never holds such an offset.
void emitVertex(const Bone& bone, const Primitive& primitive, int corner) {
  const MeshVertex& vertex = bone.vertices[static_cast<size_t>(primitive.vertexOffsets[corner] >> 3)];
  glVertex3i(vertex.x, vertex.y, vertex.z);
}

void emitColoredVertex(const Bone& bone, const Primitive& primitive, int corner) {
  const uint8_t* color = primitive.colors[corner];
  glColor3f(color[0] * colorUnit, color[1] * colorUnit, color[2] * colorUnit);
  emitVertex(bone, primitive, corner);
}

void emitTranslucentVertex(const Bone& bone, const Primitive& primitive, int corner) {
  const uint8_t* color = primitive.colors[corner];
  glColor4f(color[0] * colorUnit, color[1] * colorUnit, color[2] * colorUnit, 0.5f);
  emitVertex(bone, primitive, corner);
}

// The GL texture of a texture page: 0 for a page past the textures (none uploaded).
GLuint pageTextureName(const ContentTextures& textures, int texturePage) {
  const auto index = static_cast<size_t>(pageTexture(texturePage));
  return index < textures.textures.size() ? textures.textures[index] : 0;
}

// The corners of one primitive as the content sends them: colours in the untextured content,
// texture coordinates in the textured ones, positions alone otherwise.
void emitCorners(const Bone& bone, const Primitive& primitive, BoneContent content, const ContentTextures& textures,
                 bool asTriangles) {
  // A strip's triangles are (0, 1, 2) and (2, 1, 3).
  static constexpr int stripCorners[4] = {0, 1, 2, 3};
  static constexpr int stripTriangles[6] = {0, 1, 2, 2, 1, 3};
  static constexpr int triangleCorners[3] = {0, 1, 2};
  const bool quad = primitive.code == opaqueQuadCode;
  const int* corners = quad ? (asTriangles ? stripTriangles : stripCorners) : triangleCorners;
  const int count = quad ? (asTriangles ? 6 : 4) : 3;
  for (int i = 0; i < count; ++i) {
    const int corner = corners[i];
    switch (content) {
      case BoneContent::Untextured:
        if (primitive.code == translucentTriangleCode) {
          emitTranslucentVertex(bone, primitive, corner);
        } else {
          emitColoredVertex(bone, primitive, corner);
        }
        break;
      case BoneContent::Textured:
      case BoneContent::CutOuts:
        glTexCoord2d(primitive.texCoords[corner][0] * textures.uScale,
                     primitive.texCoords[corner][1] * textures.vScale);
        emitVertex(bone, primitive, corner);
        break;
      case BoneContent::Wireframe:
      case BoneContent::Geometry:
      case BoneContent::Surfaces: emitVertex(bone, primitive, corner); break;
    }
  }
}

// The bone line in unfogged yellow from the joint to the children's joint.
void emitBoneLine(const Bone& bone) {
  glColor3f(1.0f, 1.0f, 0.0f);
  glDisable(GL_FOG);
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, static_cast<float>(bone.length));
  glEnd();
  glEnable(GL_FOG);
}

bool hasCutOuts(const Model& model) {
  return std::any_of(model.bones.begin(), model.bones.end(), [](const Bone& bone) {
    return std::any_of(bone.primitives.begin(), bone.primitives.end(),
                       [](const Primitive& primitive) { return primitive.code == texturedTriangleCode; });
  });
}

// The textured pass of the model's solid drawing. Through the lists the cut-out state is set
// once around the whole walk, since nothing between the bones' lists changes it, and each
// bone's list only binds its pages and draws; per primitive every cut-out sets and clears its
// own state. Both leave the same state behind: that of the last cut-out, or none without one.
void drawTexturedPass(const Model& model, const ModelGl& gl, const Bone& root) {
  if (boneListsOf(model, gl, root) == 0 || !hasCutOuts(model)) {
    drawBoneTree(model, gl, root, BoneContent::Textured);
    return;
  }
  enterLook(Look::Textured, 0);
  sendLookColor(Look::Textured);
  drawBoneTree(model, gl, root, BoneContent::CutOuts);
  leaveLook(Look::Textured);
}

// Runs drawRoot on the model's root bone with the model's position applied.
template <typename DrawRoot>
void drawAtPosition(const Model& model, const DrawRoot& drawRoot) {
  if (model.bones.empty()) return;
  glPushMatrix();
  glTranslated(model.position.x, model.position.y, model.position.z);
  drawRoot(model.bones[0]);
  glPopMatrix();
}

}  // namespace

void emitBoneContent(const Bone& bone, BoneContent content, const ContentTextures& textures,
                     PrimitiveBatching batching) {
  PrimitiveStream stream;
  stream.batching = batching;
  stream.joinsTriangles = batching == PrimitiveBatching::Batched;
  stream.colorPerRun = stream.joinsTriangles && content == BoneContent::Wireframe;
  for (const Primitive& primitive : bone.primitives) {
    Look look = Look::Plain;
    if (!lookOf(content, primitive.code, look)) continue;
    const GLuint texture = usesTexture(look) ? pageTextureName(textures, primitive.texturePage) : 0;
    beginPrimitive(stream, look, texture, primitive.code == opaqueQuadCode ? GL_TRIANGLE_STRIP : GL_TRIANGLES);
    emitCorners(bone, primitive, content, textures, stream.joinsTriangles);
    endPrimitive(stream);
  }
  finishStream(stream);
  if (content == BoneContent::Wireframe) emitBoneLine(bone);
}

void drawBoneTree(const Model& model, const ModelGl& gl, const Bone& root, BoneContent content) {
  const ContentTextures textures = contentTexturesOf(model, gl);
  walkHierarchy(root,
                [&](const Bone& bone) { drawBoneContent(bone, boneListsOf(model, gl, bone), content, textures); });
}

void drawModelSolid(const Model& model, const ModelGl& gl) {
  drawAtPosition(model, [&](const Bone& root) {
    drawBoneTree(model, gl, root, BoneContent::Untextured);
    drawSkinnedContent(model, gl, BoneContent::Untextured);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, -1.0f);
    drawTexturedPass(model, gl, root);
    drawSkinnedContent(model, gl, BoneContent::Textured);
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
  });
}

void drawModelWireframe(const Model& model, const ModelGl& gl) {
  drawAtPosition(model, [&](const Bone& root) {
    drawSkinnedContent(model, gl, BoneContent::Wireframe);
    drawBoneTree(model, gl, root, BoneContent::Wireframe);
  });
}

void drawModelGeometry(const Model& model, const ModelGl& gl) {
  drawAtPosition(model, [&](const Bone& root) {
    drawSkinnedContent(model, gl, BoneContent::Geometry);
    drawBoneTree(model, gl, root, BoneContent::Geometry);
  });
}
