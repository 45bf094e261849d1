#pragma once

#include <array>

#include "model/FingerRoles.h"
#include "tools/SampleBody.h"

// The sample character's hands with fingers, laid out in the left hand's frame (the right hand
// mirrors it across x): x towards the palm, y to the back of the hand's edge (the thumb's side
// is -y), z from the wrist towards the fingertips. Lengths and places are in model units.
namespace sampleHand {

// One finger: where its knuckle sits on the hand, its three bones' lengths and how a relaxed
// hand holds it.
struct FingerPlan {
  std::array<int, 3> knuckle;
  std::array<int, 3> lengths;
  double radius;                              // half its thickness at the knuckle; each bone out is thinner
  double spread;                              // degrees about x at the knuckle, towards the thumb's side
  double roll;                                // degrees about the first bone's own z, turning its pad towards the palm
  std::array<double, fingerJointCount> curl;  // degrees about y at each joint, towards the palm
};

// From the wrist to the middle finger's knuckle: about half the hand, as a real hand's palm.
inline constexpr int palmLength = 25;

// Thumb first, as Finger counts them. The thumb leaves the palm's side near the wrist, pointing
// forward and down; the knuckles of the others fan across the palm's end, the little finger's
// set back.
inline constexpr std::array<FingerPlan, fingerCount> fingers{{
    {{2, -6, 5}, {9, 7, 6}, 2.7, 42, 0, {18, 10, 14}},
    {{0, -7, 24}, {10, 6, 5}, 2.3, 6, 0, {12, 18, 10}},
    {{0, -2, 25}, {11, 7, 5}, 2.4, 1, 0, {15, 22, 12}},
    {{0, 3, 24}, {10, 7, 5}, 2.2, -4, 0, {18, 25, 14}},
    {{1, 7, 21}, {8, 5, 4}, 1.9, -9, 0, {22, 28, 15}},
}};

}  // namespace sampleHand
