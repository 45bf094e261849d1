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
// The eye's distance from the box's centre at which the orbit frames the box: as
// framingDistance, but never nearer than where a ball as wide as the box's largest extent fills
// framedHeightShare of the height, nor than where one as wide as the box's diagonal across
// (in x and z) fills that share of the width: a box turned by the orbit stays in view, so a
// lying figure seen end on is framed for when the orbit shows it across, while a standing one
// (its height the largest extent, its width small) is framed by framingDistance's height. 0 as
// framingDistance.
double orbitFramingDistance(const ModelBounds& bounds, double yawDegrees, double pitchDegrees, double aspect,
                            double fieldOfViewDegrees);
