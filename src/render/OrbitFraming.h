#pragma once

struct ModelBounds;

// How much of the scene's height a framed model fills.
inline constexpr double framedHeightShare = 0.8;

// The eye's distance from the box's centre, in scene units, at which the box seen at these
// camera angles fills framedHeightShare of the height of a view of that aspect (width over
// height) and vertical field of view (degrees) and no more of its width; 0 for an empty box
// or an aspect that is not positive.
double framingDistance(const ModelBounds& bounds, double yawDegrees, double pitchDegrees, double aspect,
                       double fieldOfViewDegrees);
