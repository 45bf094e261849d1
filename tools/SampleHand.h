#pragma once

#include <array>

#include "model/FingerRoles.h"
#include "tools/SampleBody.h"

// The sample character's hands with fingers, laid out in the left hand's frame (the right hand
// mirrors it across x): as the arms hang, x towards the palm, which faces the thigh, y to the
// back (the thumb is on the -y side), z from the wrist towards the fingertips. Lengths and
// places are in model units.
namespace sampleHand {

// One finger: where its knuckle sits on the hand, its three bones' lengths and how a relaxed
// hand holds it.
struct FingerPlan {
  std::array<int, 3> knuckle;
  std::array<int, 3> lengths;
  double radius;  // half its thickness at the knuckle; each bone out is thinner
  double spread;  // degrees about x at the knuckle, towards the thumb's side
  double roll;    // degrees about the first bone's own z, so the thumb folds across the palm
  std::array<double, fingerJointCount> curl;  // degrees about y at each joint, towards the palm
};

// From the wrist to the middle finger's knuckle: about half the hand, as a real hand's palm.
inline constexpr int palmLength = 25;

// Thumb first, as Finger counts them. The thumb leaves the palm's side near the wrist, pointing
// forward and down; the knuckles of the others fan across the palm's end, the little finger's
// set back.
inline constexpr std::array<FingerPlan, fingerCount> fingers{{
    {{2, -6, 6}, {9, 7, 6}, 3.0, 25, 45, {10, 10, 15}},
    {{0, -6, 24}, {10, 6, 5}, 2.7, 5, 0, {15, 25, 12}},
    {{0, -1, 25}, {11, 7, 5}, 2.8, 0, 0, {18, 30, 15}},
    {{0, 4, 24}, {10, 7, 5}, 2.6, -4, 0, {22, 33, 16}},
    {{1, 8, 21}, {8, 5, 4}, 2.2, -9, 0, {26, 36, 18}},
}};

}  // namespace sampleHand

// The hand's own part with fingers: a fingerless glove's palm, its cuff and a crest on the back.
void buildPalm(SampleMesh& mesh, Side side);
// The part of one finger bone (joint 0 .. 2), in its own frame.
void buildFinger(SampleMesh& mesh, Side side, Finger finger, int joint);
