#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "math/Vector3.h"

// Where a replay state's scene points show in the window, for scripts that press on them.

// A state's [x, y, z].
Vector3 vec(const nlohmann::json& v);

// A client pixel, x right, y down.
struct Pixel {
  double x = 0.0;
  double y = 0.0;
};

// The client pixel at which the state's frame (its camera and 45-degree perspective) shows
// scene point p: the camera out of the orbit, or in orbit mode the eye cameraDistance from
// orbitCentre.
Pixel project(const nlohmann::json& state, const Vector3& p);

// The pixel as a script's "X Y", rounded to whole pixels.
std::string at(const Pixel& p);
