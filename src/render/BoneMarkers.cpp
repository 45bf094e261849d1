// The axes and rotation disc shapes and the selected bone's marker.

#include "render/BoneMarkers.h"

#include <GL/gl.h>

#include <cmath>

#include "posing/TwoBoneIk.h"
#include "state/InteractionState.h"
#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "model/Bone.h"
#include "render/BoneTransform.h"

namespace {

constexpr int axisLength = 60;
constexpr double discRadius = 60.0;
constexpr int discRimPoints = 15;
constexpr double discWedgeAngle = 0.39269908169872414;  // pi/8

// Turns the disc's xy plane into the plane in which the current drag mode turns the bone.
void turnDiscIntoDragPlane(const Bone& bone, const InteractionState& interaction) {
  switch (interaction.dragMode) {
    case Heading: glRotated(90.0, 1.0, 0.0, 0.0); break;
    case Pitch: glRotated(90.0, 0.0, 1.0, 0.0); break;
    case ScreenAligned: {
      // Undoing the bone's accumulated orientation leaves the disc in the camera-built frame
      // the screen-aligned drag turns about, whatever the bone's own pose.
      const Quaternion world = bone.worldOrientation();
      const Quaternion view =
          Quaternion::axisAngle(Vector3(0.0, 0.0, 1.0), interaction.cameraYaw * degreesToRadians) *
          Quaternion::axisAngle(Vector3(1.0, 0.0, 0.0), -interaction.cameraPitch * degreesToRadians);
      const Matrix4 turn = (world.conjugate() * view).toMatrix();
      glMultMatrixd(turn.m);
      glRotated(90.0, 1.0, 0.0, 0.0);
      break;
    }
    default: break;
  }
}

}  // namespace

void drawAxes() {
  glBegin(GL_LINES);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3i(0, 0, 0);
  glVertex3i(axisLength, 0, 0);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex3i(0, 0, 0);
  glVertex3i(0, axisLength, 0);
  glColor3f(0.0f, 0.0f, 1.0f);
  glVertex3i(0, 0, 0);
  glVertex3i(0, 0, axisLength);
  glEnd();
}

void drawRotationDisc() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1.0f, 1.0f, 0.0f, 0.5f);
  glDepthMask(GL_FALSE);
  glShadeModel(GL_FLAT);
  glBegin(GL_TRIANGLE_FAN);
  glVertex3i(0, 0, 0);
  for (int i = 1; i <= discRimPoints; ++i) {
    const float shade = i % 2 == 1 ? 1.0f : 0.8f;
    const double angle = i * discWedgeAngle;
    glColor4f(shade, shade, 0.0f, 0.5f);
    glVertex2f(static_cast<float>(discRadius * std::cos(angle)), static_cast<float>(discRadius * std::sin(angle)));
  }
  glEnd();
  glShadeModel(GL_SMOOTH);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void drawRotationRing() {
  glColor3f(1.0f, 1.0f, 0.0f);
  glDepthMask(GL_FALSE);
  glBegin(GL_LINE_LOOP);
  glVertex3i(0, 0, 0);
  for (int i = 1; i <= discRimPoints; ++i) {
    const double angle = i * discWedgeAngle;
    glVertex2f(static_cast<float>(discRadius * std::cos(angle)), static_cast<float>(discRadius * std::sin(angle)));
  }
  glEnd();
  glDepthMask(GL_TRUE);
}

namespace {

void drawDragPlane(bool readable) {
  if (readable) {
    drawRotationRing();
  } else {
    drawRotationDisc();
  }
}

}  // namespace

void drawBoneMarker(const Bone& bone, const InteractionState& interaction, bool readable) {
  glPushMatrix();
  applyBoneTransform(bone, true);
  drawAxes();
  turnDiscIntoDragPlane(bone, interaction);
  drawDragPlane(readable);
  glPopMatrix();
}

namespace {

// The axes and the rotation disc at bone's joint, the disc turned by 90 degrees about turnAxis.
void drawJointMarker(const Bone& bone, const Vector3& turnAxis, bool readable) {
  glPushMatrix();
  applyBoneTransform(bone, true);
  if (turnAxis.length() > 0.0) glRotated(90.0, turnAxis.x, turnAxis.y, turnAxis.z);
  drawAxes();
  drawDragPlane(readable);
  glPopMatrix();
}

}  // namespace

void drawIkChainMarkers(const IkChain& chain, bool readable) {
  if (!chain.middleBone || !chain.rootBone) return;
  const Vector3 turnAxis = ikMarkerTurnAxis(chain.axis);
  drawJointMarker(*chain.middleBone, turnAxis, readable);
  drawJointMarker(*chain.rootBone, turnAxis, readable);
}
