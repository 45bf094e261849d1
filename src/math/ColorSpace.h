#pragma once

// glTF colour factors and vertex colours are linear; the archive's colours and texture
// images are shown as they are, which is sRGB.

// The linear value of an sRGB value, both 0 .. 1.
double srgbToLinear(double srgb);
// The sRGB value of a linear value, both 0 .. 1 (clamped).
double linearToSrgb(double linear);
