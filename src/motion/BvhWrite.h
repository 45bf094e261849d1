#pragma once

#include <string>

#include "motion/PoseKeys.h"

struct Model;

// Frames a second of the BVH files the program writes.
inline constexpr double bvhFramesPerSecond = 30.0;

// The turn that takes the model's axes (y down, facing -z) to a BVH file's (y up, facing +z):
// half a turn about x.
inline constexpr Quaternion bvhFromModel{1.0, 0.0, 0.0, 0.0};

// The angles in degrees (about z, then the turned x, then the twice-turned y) of the unit
// quaternion q: Rz(z) · Rx(x) · Ry(y) = q, x within -90 .. 90.
Vector3 zxyAnglesOf(const Quaternion& q);

// The BVH text of the keys on the model's bones: one joint per bone, named and linked as the
// bones are, each offset (0, 0, parent's length), or the bone's joint offset when it has one,
// scaled as the parent is; an End Site at the end of a bone without children; ZXY rotation
// channels, position channels on the root; a frame every 1/30 s from 0 to the last key's time (one frame of the model's own pose when there are no keys).
std::string bvhText(const Model& model, const PoseKeys& keys);

// Writes the keys' BVH text to path whole (os::writeFileWhole, replacing a file there). A
// motion the BVH reader would refuse is not written: more frames than motionFrameLimit allows
// for the model's bones (checked before the text is made), more joints and end sites than
// bvhJointLimit, a position beyond bvhNumberLimit, a text longer than bvhFileLimit. False with reason saying why; path keeps what it held.
bool writeBvhFile(const std::string& path, const Model& model, const PoseKeys& keys, std::string& reason);
