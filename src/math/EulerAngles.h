#pragma once

// An orientation as three turns in degrees about the bone's own axes, taken in this order:
// heading about y, then pitch about the turned x, then roll about the twice-turned z
// (the axes the heading, pitch and roll drags turn about).
struct EulerAngles {
  double heading = 0.0;  // -180 .. 180
  double pitch = 0.0;    // -90 .. 90
  double roll = 0.0;     // -180 .. 180
};
