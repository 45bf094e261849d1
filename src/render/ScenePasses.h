#pragma once

#include <vector>

#include "math/Matrix4.h"
#include "math/Vector3.h"

struct InteractionState;
struct Model;
struct ModelGl;

// The plane y = 0 that receives the shadows.
inline constexpr Vector3 shadowPlaneNormal{0.0, 1.0, 0.0};
// The direction along which shadows fall (not normalised).
inline constexpr Vector3 shadowLightDirection{1.0, -1.0, 2.0};
// The number of jittered shadows that make up the soft shadow.
inline constexpr int softShadowPassCount = 128;

// The passes draw the models with their caches in sceneGl, index for index (see ModelGl.h).

// Draws the shadow of every model on the plane y = 0: hard and black, or soft, as the
// interaction state says. Expects GL_MODELVIEW with the camera transform; leaves the matrix as found.
void drawShadowPass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                    const InteractionState& interaction);
// Draws every model solid, as fogged wireframe, or split by the clip plane with its axes, as
// the interaction state says.
void drawModelPass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                   const InteractionState& interaction);
// drawModelSolid for every model, in list order.
void drawSolidPass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl);
// Every model as a fogged wireframe.
void drawWireframePass(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl);
// Sets and enables the wireframe's linear fog; the caller disables GL_FOG again.
void enableWireframeFog();
// The soft shadow's darkening: a quad over the whole viewport at normalised device depth
// 0.99, drawn with identity matrices; expects GL_MODELVIEW and leaves both matrices as found.
void drawDarkeningQuad();
// Multiplies the current matrix by the projection along lightDirection onto the plane
// normal · p + offset = 0.
void applyShadowProjection(const Vector3& normal, double offset, const Vector3& lightDirection);
// The matrix applyShadowProjection multiplies by.
Matrix4 shadowProjectionMatrix(const Vector3& normal, double offset, const Vector3& lightDirection);

// The unit light direction of soft shadow pass k (0 .. softShadowPassCount - 1): tilted by
// k * 0.0005 rad away from shadowLightDirection, about an axis that turns k * pi/16 around it.
const Vector3& softShadowLightDirection(int k);
// The keep factor of soft shadow pass k: 0.98 + 0.00015625 * (128 - k) in single precision.
float softShadowAlpha(int k);
