#pragma once

#include <array>
#include <string_view>

#include "math/Quaternion.h"
#include "model/FingerRoles.h"

struct Model;

// The shapes a hand is posed in at once, in the order `h` cycles through them.
enum class HandShape { Relaxed, Fist, Open, Point, Pinch, Grip, V, ThumbsUp };

inline constexpr int handShapeCount = 8;
inline constexpr std::array<const char*, handShapeCount> handShapeNames{"relaxed", "fist", "open", "point",
                                                                        "pinch",   "grip", "v",    "thumbs-up"};

// What a shape turns each finger joint from straight (see FingerJointFrame), in degrees: a fold
// toward the palm per joint, knuckle first, and a spread of each knuckle from its rest toward the
// thumb's side.
struct HandShapeTurns {
  std::array<std::array<double, fingerJointCount>, fingerCount> fold{};
  std::array<double, fingerCount> spread{};
};

// The shape named name (as handShapeNames spells it); false when none is.
bool handShapeNamed(std::string_view name, HandShape& shape);
// The turns of the shape.
const HandShapeTurns& handShapeTurns(HandShape shape);

// The orientation a shape gives one finger bone (an index of the model).
struct FingerBonePose {
  int bone = -1;
  Quaternion orientation = identity;
};
using HandPose = std::array<FingerBonePose, fingerCount * fingerJointCount>;

// The orientations the shape gives the hand's finger bones, in pose; false (pose untouched) when
// the hand has no fingers.
bool handShapePose(const Model& model, BodySide side, HandShape shape, HandPose& pose);
// The shape the hand holds (each finger bone within half a degree of it); false when it holds
// none, or has no fingers.
bool heldHandShape(const Model& model, BodySide side, HandShape& shape);
// The shape after the one the hand holds, in the order of the table; the first when it holds
// none.
HandShape nextHandShape(const Model& model, BodySide side);
