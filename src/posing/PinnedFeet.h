#pragma once

#include "state/FootPins.h"

struct Model;

// The feet as the model stands now.
FootPins pinFeet(const Model& model);
// Bends each leg (upper and lower leg, the knee in its present bend plane, a straight one
// folding backward) so that its ankle comes back to its pin, and turns the ankle bone back to
// its pinned turn, so the foot stays where it was; with limits the leg's three bones are kept
// in their ranges. Does nothing when the pins are not held.
void keepFeetPinned(Model& model, const FootPins& pins, bool limits);
