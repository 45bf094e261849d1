#pragma once

struct Session;

// The narrowest and widest field of view the panel offers, in degrees.
inline constexpr double narrowestFieldOfView = 10.0;
inline constexpr double widestFieldOfView = 120.0;

// Makes degrees (kept within the narrowest and widest) the scene's vertical field of view and
// loads the projection for it on the current viewport.
void setFieldOfView(Session& session, double degrees);
