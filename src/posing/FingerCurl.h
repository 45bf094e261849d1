#pragma once

#include <array>

#include "model/FingerRoles.h"

struct Model;

// A finger's full curl, degrees of fold per joint from the knuckle out (the thumb's its own).
inline constexpr std::array<double, fingerJointCount> fullFingerCurl{90.0, 90.0, 70.0};
inline constexpr std::array<double, fingerJointCount> fullThumbCurl{45.0, 60.0, 70.0};
// How far each knuckle turns toward the thumb's side at a full spread, degrees, thumb first.
inline constexpr std::array<double, fingerCount> fullSpread{20.0, 10.0, 0.0, -10.0, -20.0};

// Folds the finger's joints curl (0 straight to 1 fully curled, held in that range) of their full
// curl, each keeping its spread; the other fingers stay. False (nothing changed) when the hand
// has no fingers.
bool curlFinger(Model& model, BodySide side, Finger finger, double curl);
// How far the finger is curled: its joints' folds as a share of their full curl, averaged.
double fingerCurl(const Model& model, BodySide side, Finger finger);
// Turns every knuckle of the hand spread (0 together to 1 fanned, held in that range) of its full
// spread, each keeping its fold. False (nothing changed) when the hand has no fingers.
bool spreadHand(Model& model, BodySide side, double spread);
// How far the hand is spread: the knuckles' spreads as a share of their full spread, averaged
// over the fingers that spread.
double handSpread(const Model& model, BodySide side);
