// The two world-space passes of a frame: the planar shadow and the models themselves.

#include "render/ScenePasses.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "render/BoneMarkers.h"
#include "render/ModelDrawing.h"
#include "render/ShadowScissor.h"
#include "state/InteractionState.h"
#include "state/ModelGl.h"

namespace {

constexpr float softShadowGrey = 0.25f;
constexpr float softShadowAlphaBase = 0.98f;
constexpr float softShadowAlphaStep = 0.00015625f;
constexpr double softShadowAzimuthStep = 0.19634954084936207;  // pi/16 rad per pass
constexpr double softShadowTiltStep = 0.0005;                  // rad per pass
constexpr float darkeningQuadDepth = 0.99f;                    // normalised device z

constexpr float fogStart = 6.0f;
constexpr float fogEnd = 14.0f;
constexpr GLfloat fogColor[4] = {0.2f, 0.5f, 1.0f, 1.0f};

// The light direction of soft shadow pass k: the tilt axis, perpendicular to the light,
// turns k * pi/16 about it, and the light tilts k * 0.0005 rad about that axis.
Vector3 jitteredLightDirection(int k) {
  const Vector3& light = shadowLightDirection;
  const Vector3 perpendicular = Vector3(light.x, light.z, -light.y).cross(light);
  const Quaternion azimuth = Quaternion::axisAngle(light.normalized(), k * softShadowAzimuthStep);
  const Vector3 tiltAxis = azimuth.rotate(perpendicular.normalized());
  const Quaternion tilt = Quaternion::axisAngle(tiltAxis, k * softShadowTiltStep);
  return tilt.rotate(light).normalized();
}

// The soft shadow's light directions depend on constants alone, so they are worked out once,
// on first use, instead of on every frame.
const std::array<Vector3, softShadowPassCount>& softShadowLightDirections() {
  static const std::array<Vector3, softShadowPassCount> directions = [] {
    std::array<Vector3, softShadowPassCount> result;
    for (int k = 0; k < softShadowPassCount; ++k) result[static_cast<size_t>(k)] = jitteredLightDirection(k);
    return result;
  }();
  return directions;
}

void drawAllGeometry(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl) {
  for (size_t m = 0; m < models.size(); ++m) drawModelGeometry(models[m], modelGlAt(sceneGl, m));
}

void drawHardShadow(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl) {
  glPushMatrix();
  glColor3f(0.0f, 0.0f, 0.0f);
  applyShadowProjection(shadowPlaneNormal, 0.0, shadowLightDirection);
  drawAllGeometry(models, sceneGl);
  glPopMatrix();
}

// The current projection times the current modelview: scene to clip coordinates.
Matrix4 currentClipFromScene() {
  Matrix4 projection;
  Matrix4 modelview;
  glGetDoublev(GL_PROJECTION_MATRIX, projection.m);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview.m);
  return projection * modelview;
}

// Each pass writes only the depth of one jittered shadow, then pulls the pixels under it a
// little towards dark grey with a full-screen quad that passes only where that shadow lies,
// and clears the depth again. It must therefore be the first drawing into a cleared depth buffer.
// The scissor test keeps each pass to the window rectangle its shadow can cover, so the
// pixels outside it are never touched.
void drawSoftShadow(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl) {
  // Kept between frames so that a frame allocates nothing once the first has sized it.
  static std::vector<Vector3> meshCorners;
  collectMeshCorners(models, meshCorners);
  const Matrix4 clipFromScene = currentClipFromScene();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glPushAttrib(GL_SCISSOR_BIT);
  glEnable(GL_SCISSOR_TEST);
  glPushMatrix();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
  for (int k = 0; k < softShadowPassCount; ++k) {
    const Matrix4 shadow = shadowProjectionMatrix(shadowPlaneNormal, 0.0, softShadowLightDirection(k));
    const WindowRect covered = coveredRect(meshCorners, clipFromScene * shadow, viewport);
    glScissor(covered.x, covered.y, covered.width, covered.height);
    glColor4f(softShadowGrey, softShadowGrey, softShadowGrey, softShadowAlpha(k));
    glPushMatrix();
    glMultMatrixd(shadow.m);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    drawAllGeometry(models, sceneGl);
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    drawDarkeningQuad();
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glPopMatrix();
  glPopAttrib();
}

// The clip plane's rotation: by clipPlaneAngleX about x, then by -clipPlaneAngleZ about z.
Quaternion clipPlaneRotation(const InteractionState& interaction) {
  const double halfZ = interaction.clipPlaneAngleZ * 0.5;
  const double halfX = interaction.clipPlaneAngleX * 0.5;
  const Quaternion aboutZ(0.0, 0.0, -std::sin(halfZ), std::cos(halfZ));
  const Quaternion aboutX(std::sin(halfX), 0.0, 0.0, std::cos(halfX));
  return aboutZ * aboutX;
}

// The side the plane's normal points to as fogged wireframe, the other side solid, and,
// unless the frame is supersampled, the plane's axes with green along the normal.
void drawClippedModels(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                       const InteractionState& interaction) {
  const Quaternion rotation = clipPlaneRotation(interaction);
  const Vector3 normal = rotation.rotate(Vector3(0.0, 1.0, 0.0));
  const Vector3& position = interaction.clipPlanePosition;
  const double offset = -normal.dot(position);
  const GLdouble wireframeSide[4] = {normal.x, normal.y, normal.z, offset};
  const GLdouble solidSide[4] = {-normal.x, -normal.y, -normal.z, -offset};
  glEnable(GL_CLIP_PLANE0);
  glClipPlane(GL_CLIP_PLANE0, wireframeSide);
  drawWireframePass(models, sceneGl);
  glClipPlane(GL_CLIP_PLANE0, solidSide);
  drawSolidPass(models, sceneGl);
  glDisable(GL_CLIP_PLANE0);
  if (!interaction.supersampling) {
    const Matrix4 axes = rotation.toMatrix();
    glTranslated(position.x, position.y, position.z);
    glMultMatrixd(axes.m);
    drawAxes();
  }
}

}  // namespace

void drawDarkeningQuad() {
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_QUADS);
  glVertex3f(-1.0f, -1.0f, darkeningQuadDepth);
  glVertex3f(1.0f, -1.0f, darkeningQuadDepth);
  glVertex3f(1.0f, 1.0f, darkeningQuadDepth);
  glVertex3f(-1.0f, 1.0f, darkeningQuadDepth);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}


const Vector3& softShadowLightDirection(int k) { return softShadowLightDirections()[static_cast<size_t>(k)]; }

float softShadowAlpha(int k) {
  return softShadowAlphaBase + softShadowAlphaStep * static_cast<float>(softShadowPassCount - k);
}

Matrix4 shadowProjectionMatrix(const Vector3& normal, double offset, const Vector3& lightDirection) {
  const Vector3& n = normal;
  const Vector3& l = lightDirection;
  const double s = n.dot(l);
  return {{
      n.x * l.x - s,
      n.x * l.y,
      n.x * l.z,
      0.0,
      n.y * l.x,
      n.y * l.y - s,
      n.y * l.z,
      0.0,
      n.z * l.x,
      n.z * l.y,
      n.z * l.z - s,
      0.0,
      offset * l.x,
      offset * l.y,
      offset * l.z,
      -s,
  }};
}

void applyShadowProjection(const Vector3& normal, double offset, const Vector3& lightDirection) {
  glMultMatrixd(shadowProjectionMatrix(normal, offset, lightDirection).m);
}

void drawShadowPass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                    const InteractionState& interaction) {
  if (interaction.softShadows) {
    drawSoftShadow(models, sceneGl);
  } else {
    drawHardShadow(models, sceneGl);
  }
}

void drawModelPass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                   const InteractionState& interaction) {
  glPushMatrix();
  if (interaction.clipPlaneMode) {
    drawClippedModels(models, sceneGl, interaction);
  } else if (interaction.wireframe) {
    drawWireframePass(models, sceneGl);
  } else {
    drawSolidPass(models, sceneGl);
  }
  glPopMatrix();
}

void drawSolidPass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl) {
  for (size_t m = 0; m < models.size(); ++m) drawModelSolid(models[m], modelGlAt(sceneGl, m));
}

void enableWireframeFog() {
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, fogStart);
  glFogf(GL_FOG_END, fogEnd);
  glFogfv(GL_FOG_COLOR, fogColor);
  glEnable(GL_FOG);
}

void drawWireframePass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl) {
  enableWireframeFog();
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  for (size_t m = 0; m < models.size(); ++m) drawModelWireframe(models[m], modelGlAt(sceneGl, m));
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_FOG);
}
