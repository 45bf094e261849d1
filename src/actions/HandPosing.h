#pragma once

#include "model/FingerRoles.h"
#include "posing/HandShapes.h"

struct Session;

// The hand commands of the keys, the panel and replay: each changes the current model's hand as
// one undo step and says in the title what it did; on a hand without fingers it changes nothing
// and the title says so ("The left hand has no fingers.").

// The hand the selected bone is on: the side of its role, or of its nearest ancestor's with a
// role when it has none; the right hand when no bone is selected or it is on neither side.
BodySide selectedHandSide(const Session& session);
// Turns the hand's fingers blend (0 to 1) of the way to the shape, by slerp from their pose:
// "Left hand: fist." (", at 50 %" before the stop when blended).
void applyHandShapeEdit(Session& session, BodySide side, HandShape shape, double blend);
// `h`: the selected side's hand to the shape after the one it holds (see nextHandShape).
void cycleHandShape(Session& session);
// Curls the finger (0 straight to 1 fully curled): "Left index curled to 50 %.".
void curlFingerEdit(Session& session, BodySide side, Finger finger, double curl);
// Spreads the hand's knuckles (0 together to 1 fanned): "Left hand spread to 50 %.".
void spreadHandEdit(Session& session, BodySide side, double spread);
