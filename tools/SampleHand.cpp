#include <cmath>
#include <cstddef>

#include "tools/SampleHand.h"
#include "tools/SampleTexture.h"

namespace {

using sampleHand::FingerPlan;

// The skin over a knuckle and a nail, before lighting.
constexpr Rgb knuckleSkin{230, 178, 150};
constexpr Rgb nail{252, 226, 220};

// Which way the palm faces along the hand's own x: the right hand mirrors the left.
double palmward(Side side) { return side == Side::Left ? 1.0 : -1.0; }

// The u of a tube's back, away from the palm (+x is at u = 0.25).
double backU(Side side) { return side == Side::Left ? 0.75 : 0.25; }

// How much thinner a finger gets from one joint to the next.
constexpr double taper = 0.88;

// The half-thickness of a finger at the start of its bone number joint.
double radiusAt(const FingerPlan& plan, int joint) { return plan.radius * std::pow(taper, joint); }

// Around each joint the segment ends in a dome centred on the joint, so the next one turns
// inside it without opening a gap. The width across the finger is a little more than its
// thickness; the pad on the palm side is fuller near the tip.
Tube segmentTube(const FingerPlan& plan, int joint, Side side) {
  const double length = plan.lengths[static_cast<size_t>(joint)];
  const double r0 = radiusAt(plan, joint);
  const double r1 = radiusAt(plan, joint + 1);
  const double pad = 0.25 * r1 * palmward(side);
  std::vector<Ring> rings{{-0.9 * r0, 0, 0},
                          {-0.6 * r0, 0.75 * r0, 0.8 * r0},
                          {0.0, 0.95 * r0, r0},
                          {0.5 * length, 0.9 * (r0 + r1) / 2.0, (r0 + r1) / 2.0, pad / 2.0, 0}};
  if (joint + 1 < fingerJointCount) {
    rings.push_back({length, 0.95 * r1, r1, pad / 2.0, 0});
    rings.push_back({length + 0.6 * r1, 0.75 * r1, 0.8 * r1});
    rings.push_back({length + 0.9 * r1, 0, 0});
  } else {
    // The fingertip: rounded, the nail's end a little short of it.
    rings.push_back({length - 1.6, 0.9 * r1, 0.95 * r1, pad, 0});
    rings.push_back({length - 0.5, 0.55 * r1, 0.6 * r1, pad, 0});
    rings.push_back({length, 0, 0, pad, 0});
  }
  return Tube{rings, 2.0};
}

}  // namespace

void buildPalm(SampleMesh& mesh, Side side) {
  const double in = palmward(side);
  // The glove: from under the cuff, as wide as the wrist, flattening into the palm and closing
  // over the knuckles, whose line slopes back from the index finger's side (-y) to the little
  // finger's. The part is lean: the hand's part is stored with the 32 bones', whose room the
  // body's parts nearly fill, so the ball of the thumb is the thumb's own.
  const Tube glove{{{-5, 0, 0},
                    {-4, 6.5, 7.5},
                    {5, 8.0, 9.4, in * 0.3, 0},
                    {12, 5.4, 10.2, in * 0.6, 0},
                    {20, 4.6, 10.2, in * 0.4, 0.2},
                    {25, 3.6, 8.6, in * 0.2, -1.0},
                    {27.5, 0, 0, 0, -2.5}},
                   2.4};
  mesh.paintTube(glove, 8, sampleColour::leather);
  // The cuff over the wrist.
  mesh.paintTube(Tube{{{-1.5, 8.8, 9.3}, {-1.5, 9.6, 10.1}, {4.5, 9.4, 10.3, in * 0.2, 0}}, 2.4}, 8,
                 sampleColour::darkLeather);
  // The crest on the back of the hand.
  const Surface back = lifted(glove.surface(), 0.9);
  const double u = backU(side);
  mesh.decal(back, {u - 0.075, u + 0.075, 2, glove.vAtHeight(9.0), glove.vAtHeight(19.0), 2},
             {sampleArea::emblem, clothPalette, side == Side::Right});
}

void buildFinger(SampleMesh& mesh, Side side, Finger finger, int joint) {
  const FingerPlan& plan = sampleHand::fingers[static_cast<size_t>(finger)];
  constexpr int around = 8;
  // The thumb's first bone lies in the palm: the ball of the thumb, gloved like the palm,
  // fuller towards the wrist and on the palm's side.
  if (finger == Finger::Thumb && joint == 0) {
    const double in = palmward(side);
    const double r = plan.radius;
    const double length = plan.lengths[0];
    mesh.paintTube(Tube{{{-3.5, 0, 0, in * 1.0, 0},
                         {-2.5, 3.2, 3.4, in * 1.0, 0},
                         {2.0, 4.2, 4.2, in * 1.4, 0},
                         {6.0, 3.4, 3.6, in * 0.8, 0},
                         {length, 0.95 * r, r},
                         {length + 0.6 * r, 0.75 * r, 0.8 * r},
                         {length + 0.9 * r, 0, 0}}},
                   around, sampleColour::leather);
    return;
  }
  // The glove's short sleeve over the first half of the finger's first bone (the thumb's
  // second), then skin, a little rosier over the back of the dome at the bone's far joint (the
  // knuckle a bent finger shows), and a nail on the back of the last bone from its middle
  // (ring 3) nearly to the tip.
  const Tube tube = segmentTube(plan, joint, side);
  const Surface surface = tube.surface();
  const int bands = static_cast<int>(tube.rings.size()) - 1;
  const bool last = joint + 1 == fingerJointCount;
  const bool sleeved = joint == (finger == Finger::Thumb ? 1 : 0);
  const double back = backU(side);
  const double cell = 1.0 / around;
  for (int band = 0; band < bands; ++band) {
    const double v0 = static_cast<double>(band) / bands;
    const double v1 = static_cast<double>(band + 1) / bands;
    const bool gloved = sleeved && band <= 2;
    const Rgb colour = gloved ? sampleColour::leather : sampleColour::skin;
    const bool knuckle = !last && band >= bands - 2;
    const bool nailed = last && (band == 3 || band == 4);
    const Rgb backColour = gloved ? colour : nailed ? nail : knuckle ? knuckleSkin : colour;
    mesh.paint(surface, {back + cell, back + 1.0 - cell, around - 2, v0, v1, 1}, colour);
    mesh.paint(surface, {back - cell, back + cell, 2, v0, v1, 1}, backColour);
  }
}
