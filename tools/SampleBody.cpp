/*
 * Builds the torso, limb, buckle and tabard parts from parametric surfaces, each function adding
 * to the mesh it is given. Most shapes start as a Tube, a list of rings with a height, two radii
 * and an optional centre offset; u runs once around it from the front and v along its axis. A
 * patch is a u range with its steps, then a v range with its steps. Details lie on lifted copies
 * of a surface so that they sit just outside it, with vAtHeight turning heights into v. The
 * functions share no mutable state.
 */
#include "tools/SampleBody.h"

#include <cmath>
#include <numbers>

#include "tools/SampleTexture.h"

namespace {

// The parameter span of a length along a ring of the given radius.
double arcU(double length, double radius) { return length / (2.0 * std::numbers::pi * radius); }

// The parameter span of a length along a tube's axis around height z.
double spanV(const Tube& tube, double z, double length) {
  return tube.vAtHeight(z + length / 2.0) - tube.vAtHeight(z - length / 2.0);
}

// A round gem set into a tube at angle u and height z.
void addGem(SampleMesh& mesh, const Tube& tube, double u, double z, double radius, double ringRadius, Rgb colour) {
  const double v = tube.vAtHeight(z);
  // The gem is round only if ringRadius is close to the tube's radius at z. A radius of 3.4 on a
  // ring of 12 spans 3.4 / 75.4, about 0.045 of a turn.
  const double ru = arcU(radius, ringRadius);
  const double rv = spanV(tube, z, 2.0 * radius) / 2.0;
  mesh.glaze(discOn(lifted(tube.surface(), 1.2), u, v, ru, rv), {0, 1, 8, 0, 1, 1}, colour);
}

// The front of a tabard piece: a cloth panel across x, hanging down z from top to bottom and
// bowed forward (+y) in the middle; v runs from the bottom (0) up.
Surface tabardCloth(double top, double bottom, double forward) {
  // The values are captured by copy, so the surface stays valid after this function returns.
  return [top, bottom, forward](double u, double v) {
    // across runs from -1 to 1, so the bow is 3 units at the middle and nothing at the two edges.
    const double across = 2.0 * u - 1.0;
    return Vector3{-22.0 + 44.0 * u, forward + 3.0 * (1.0 - across * across), bottom + (top - bottom) * v};
  };
}

// Which way is outwards from the body, along a limb's own x.
double outwards(Side side) { return side == Side::Left ? -1.0 : 1.0; }

}  // namespace

void buildTorso(SampleMesh& mesh) {
  // The last two rings share z = 152 and the second has no radius, which closes the neck end with
  // a flat cap. The hem at z = -2 stays open.
  const Tube tunic{{{-2, 33, 23.5, 0, 0},
                    {20, 31, 22, 0, 0},
                    {45, 31, 22, 0, -1},
                    {75, 36, 24.5, 0, -2},
                    {100, 40, 25.5, 0, -2},
                    {122, 42, 24, 0, 0},
                    {138, 38, 21, 0, 1},
                    {147, 24, 15, 0, 2},
                    {152, 13, 11, 0, 2},
                    {152, 0, 0, 0, 2}},
                   2.4};
  const Surface surface = tunic.surface();
  mesh.paintTube(tunic, 12, sampleColour::tunic);
  // A V-shaped opening at the front shows the shirt beneath.
  const Surface opening = [&tunic, collar = lifted(surface, 1.0)](double s, double t) {
    // t climbs from the point of the V at z = 114 to its top at 148. The half-width 0.055 * t is
    // zero at t = 0, which draws the lower edge together into that point.
    const double z = 114.0 + 34.0 * t;
    return collar((2.0 * s - 1.0) * 0.055 * t, tunic.vAtHeight(z));
  };
  mesh.paint(opening, {0, 1, 2, 0, 1, 3}, sampleColour::shirt);
  for (double z : {100.0, 82.0, 64.0}) {
    const double v = tunic.vAtHeight(z);
    // Discs of radius 3 down the front: arcU takes the radius, while spanV takes the diameter of 6
    // and is halved. The 36 lies within the tunic's x radii at these heights.
    mesh.paint(discOn(lifted(surface, 0.8), 0.0, v, arcU(3.0, 36.0), spanV(tunic, z, 6.0) / 2.0), {0, 1, 6, 0, 1, 1},
               sampleColour::gold);
  }
}

void buildPelvis(SampleMesh& mesh, int hipLength) {
  // Heights below are counted from the bone's tip, so hipLength must be final before the call;
  // sampleCharacter first works it out from the vertices of the other parts.
  const double l = hipLength;
  mesh.paintTube(Tube{{{l - 46, 0, 0, 0, 1},
                       {l - 44, 18, 14, 0, 1},
                       {l - 34, 34, 23},
                       {l - 16, 40, 26},
                       {l + 2, 37, 25},
                       {l + 8, 31, 21}},
                      2.3},
                 12, sampleColour::trousers);
  // Paired rings at equal heights give the belt its thickness: it steps out from 36 to 39.5 at the
  // bottom edge and back in from 37.5 to 34.5 at the top.
  mesh.paintTube(Tube{{{l - 4, 36, 24.5}, {l - 4, 39.5, 27.5}, {l + 8, 37.5, 26.5}, {l + 8, 34.5, 24}}, 2.3}, 12,
                 sampleColour::darkLeather);
}

void buildClavicle(SampleMesh& mesh) {
  mesh.paintTube(Tube{{{6, 9, 14}, {22, 12, 17}, {40, 13.5, 18}}}, 8, sampleColour::tunic);
}

void buildPauldron(SampleMesh& mesh, Side side) {
  // An upright dome over the shoulder joint, its pole pointing up; its outer face carries a crest.
  const double up = side == Side::Left ? -1.0 : 1.0;  // the bone's x points down on the left
  // A quarter turn about y lays the dome's axis along the bone's x, in whichever direction is up
  // on this side.
  const Quaternion upright = Quaternion::axisAngle({0, 1, 0}, up * std::numbers::pi / 2.0);
  const Surface dome = placed(Tube{ellipsoidRings(0.0, 19, 21, 17, 6)}.surface(), upright, {3.0 * up, 0.0, 12.0});
  // The three bands share their edges at v = 0.4 and 0.6 and use the same 10 steps around, so
  // their border vertices coincide and no gaps open.
  mesh.paint(dome, {0, 1, 10, 0, 0.4, 2}, sampleColour::pauldron);
  mesh.paint(dome, {0, 1, 10, 0.4, 0.6, 1}, sampleColour::gold);
  mesh.paint(dome, {0, 1, 10, 0.6, 1, 2}, sampleColour::pauldron);
  // The bone's z points outwards. The quarter turn brings the dome's own +x (u = 0.25) there on
  // the left and its -x (u = 0.75) on the right.
  const double outer = side == Side::Left ? 0.25 : 0.75;
  mesh.decal(lifted(dome, 0.8), {outer - 0.07, outer + 0.07, 3, 0.55, 0.83, 3}, {sampleArea::emblem, clothPalette});
}

void buildUpperArm(SampleMesh& mesh) {
  constexpr double l = sampleLength::upperArm;
  // The sleeve runs past both joints, from -10 to l + 6, so that it overlaps its neighbours when
  // the elbow bends.
  mesh.paintTube(Tube{{{-10, 14.5, 15}, {10, 16, 16}, {0.53 * l, 14, 14.5}, {l - 8, 12.5, 13}, {l + 6, 12.5, 13}}}, 8,
                 sampleColour::shirt);
}

void buildForearm(SampleMesh& mesh, Side side) {
  constexpr double l = sampleLength::forearm;
  mesh.paintTube(Tube{{{-8, 12.5, 13}, {6, 13.5, 14}, {16, 12.5, 13}}}, 8, sampleColour::shirt);
  // The last two rings share a height and turn the cuff inwards to radius 9, just under the skin
  // of the wrist drawn below, so no gap shows.
  const Tube bracer{{{14, 12.8, 13.3}, {24, 13.3, 13.8}, {0.57 * l, 12.5, 13}, {l - 12, 10.8, 11.5}, {l - 12, 9, 9.5}}};
  mesh.paintTube(bracer, 8, sampleColour::leather);
  mesh.paintTube(Tube{{{l - 16, 11.4, 12.1}, {l - 12, 11.2, 11.9}}}, 8, sampleColour::gold);
  mesh.paintTube(Tube{{{l - 14, 9.5, 10}, {l + 4, 8.5, 9}}}, 8, sampleColour::skin);
  // The limb's x points to the character's right, so the outer side is -x (u = 0.75) on the left
  // arm and +x on the right.
  const double outer = side == Side::Left ? 0.75 : 0.25;
  mesh.decal(lifted(bracer.surface(), 0.9),
             {outer - 0.065, outer + 0.065, 2, bracer.vAtHeight(26.0), bracer.vAtHeight(l - 20.0), 3},
             {sampleArea::laces, bootPalette});
  addGem(mesh, bracer, 0.0, l - 28.0, 3.4, 12.0, sampleColour::emerald);
}

void buildHand(SampleMesh& mesh, Side side) {
  const double in = -outwards(side);  // the palm faces the body
  // Scales the heights along the hand for a bone length other than 46; the radii and the first
  // ring at -4 do not follow.
  constexpr double f = sampleLength::hand / 46.0;
  // The ring centres drift up to 6 units towards the palm, which curls the fingers inwards, and
  // the last ring closes the tip.
  mesh.paintTube(Tube{{{-4, 6, 9.5},
                       {6 * f, 6.5, 11},
                       {20 * f, 6, 11.5, in * 1.0, 0},
                       {34 * f, 4.8, 10, in * 3.0, 0},
                       {43 * f, 3.5, 8, in * 5.0, 0},
                       {47 * f, 0, 0, in * 6.0, 0}}},
                 8, sampleColour::skin);
  // Leans the thumb's long axis 35 degrees towards the front, the side on which it is placed.
  const Quaternion forward = Quaternion::axisAngle({1, 0, 0}, 35.0 * degreesToRadians);
  mesh.paint(placed(Tube{ellipsoidRings(0.0, 3.4, 3.4, 9, 4)}.surface(), forward, {in * 3.0, -9.5, 13.0 * f}),
             {0, 1, 6, 0, 1, 3}, sampleColour::skin);
}

void buildHipSocket(SampleMesh& mesh) {
  mesh.paintTube(Tube{ellipsoidRings(sampleLength::hipSocket, 23, 24, 20, 5)}, 8, sampleColour::trousers);
}

void buildThigh(SampleMesh& mesh) {
  constexpr double l = sampleLength::thigh;
  // The lower end, 12 units past the knee, is narrower than the top of the shin and so ends inside
  // it.
  mesh.paintTube(Tube{{{-12, 21, 22},
                       {8, 23, 24, 0, -1},
                       {0.4 * l, 21.5, 22.5, 0, -1},
                       {0.74 * l, 18, 19.5},
                       {l, 16.5, 18, 0, 1},
                       {l + 12, 15, 16, 0, 1}}},
                 8, sampleColour::trousers);
}

void buildShin(SampleMesh& mesh) {
  mesh.paintTube(Tube{{{-10, 16.5, 18}, {8, 17, 18.5}, {36, 16, 17}}}, 8, sampleColour::trousers);
  // The cuff steps out at 26 around the trousers and ends at 38 just inside the boot shaft, which
  // hides both of their open ends.
  mesh.paintTube(Tube{{{26, 15.5, 16.5}, {26, 19.5, 21}, {36, 19.5, 21}, {38, 17.5, 19}}}, 8, sampleColour::leather);
  constexpr double l = sampleLength::shin;
  const Tube shaft{{{36, 17.8, 19.3}, {0.57 * l, 17, 18.5, 0, 1.5}, {l - 22, 13.5, 14.5}, {l + 4, 12.5, 13.5}}};
  mesh.paintTube(shaft, 8, sampleColour::darkLeather);
  const Surface front = lifted(shaft.surface(), 0.9);
  constexpr double lacesTop = 42.0;
  // Two tiles fill the shaft from 42 to 6 short of the ankle joint: (112 - 6 - 42) / 2 = 32, so
  // they cover 42 to 74 and 74 to 106.
  constexpr double tile = (l - 6.0 - lacesTop) / 2.0;
  for (double top : {lacesTop, lacesTop + tile}) {
    // z runs down the limb, so the larger height comes first to keep the picture upright.
    mesh.decal(front, {-0.07, 0.07, 2, shaft.vAtHeight(top + tile), shaft.vAtHeight(top), 3},
               {sampleArea::laces, bootPalette});
  }
}

void buildAnkle(SampleMesh& mesh) {
  mesh.paintTube(Tube{{{-6, 13, 14}, {10, 13.5, 15.5, 0, 1}, {26, 14.5, 18, 0, 1.5}}}, 8, sampleColour::darkLeather);
}

void buildFoot(SampleMesh& mesh) {
  // The sole is flat at y = 20: every ring's lowest point (cy + ry) lies there.
  const Tube boot{{{-22, 0, 0, 0, 8},
                   {-22, 12, 12, 0, 8},
                   {-16, 14, 17, 0, 3},
                   {0, 15, 20, 0, 0},
                   {20, 16, 15, 0, 5},
                   {38, 16.5, 11, 0, 9},
                   {52, 14.5, 8.5, 0, 11.5},
                   {58, 10, 6, 0, 14},
                   {59, 0, 0, 0, 14}},
                  3.0};
  const Surface surface = boot.surface();
  mesh.paint(surface, {-0.3, 0.3, 6, 0, 6.0 / 8, 6}, sampleColour::darkLeather);
  // The toe cap meets the upper at v = 6/8. Together they take 6 + 2 steps, matching the sole's 8,
  // so the vertices along the sole's edges at u = 0.3 and 0.7 (-0.3 plus a turn) line up.
  mesh.paint(surface, {-0.3, 0.3, 6, 6.0 / 8, 1, 2}, sampleColour::leather);
  mesh.paint(surface, {0.3, 0.7, 4, 0, 1, 8}, sampleColour::sole);
  const TexelArea upperLaces{sampleArea::laces.u, sampleArea::laces.v, sampleArea::laces.width,
                             sampleArea::laces.height / 2};
  mesh.decal(lifted(surface, 0.9), {-0.06, 0.06, 2, boot.vAtHeight(29.0), boot.vAtHeight(0.0), 3},
             {upperLaces, bootPalette});
}

void buildBuckle(SampleMesh& mesh) {
  constexpr double front = sampleLength::beltDepth;
  // The belt reaches at most 27.5 forward, so a panel at 28 + 1.2 clears it; the gem lies 1.4
  // further out.
  mesh.decal(flatPanel({-11, -7, front + 1.2}, {22, 0, 0}, {0, 16.5, 0}), {0, 1, 2, 0, 1, 1},
             {sampleArea::buckle, clothPalette});
  const Surface gem = discOn(flatPanel({-3.2, -2.0, front + 2.6}, {6.4, 0, 0}, {0, 6.4, 0}), 0.5, 0.5, 0.5, 0.5);
  mesh.glaze(gem, {0, 1, 10, 0, 1, 1}, sampleColour::ruby);
}

void buildTabardTop(SampleMesh& mesh) {
  constexpr double bottom = sampleLength::tabardTop;
  const TexelArea upperHalf{sampleArea::tabard.u, sampleArea::tabard.v, sampleArea::tabard.width,
                            sampleArea::tabard.height / 2};
  mesh.paint(tabardCloth(-2.0, bottom, 0.3), {0, 1, 4, 0, 1, 3}, sampleColour::tabardBack);
  mesh.decal(tabardCloth(-2.0, bottom, 1.5), {0, 1, 4, 0, 1, 3}, {upperHalf, clothPalette});
}

void buildTabardBottom(SampleMesh& mesh) {
  constexpr double bottom = sampleLength::tabardBottom;
  // The two tabard pieces split one picture between them, so it continues across the joint;
  // changing one half means changing the other.
  const TexelArea lowerHalf{sampleArea::tabard.u, sampleArea::tabard.v + sampleArea::tabard.height / 2,
                            sampleArea::tabard.width, sampleArea::tabard.height / 2};
  // The backing stops above the fringe, so the gaps between the tassels stay open.
  mesh.paint(tabardCloth(-2.0, bottom, 0.3), {0, 1, 4, 0.26, 1, 3}, sampleColour::tabardBack);
  // The picture covers the full height of 62, while the backing starts at v = 0.26, about 16 units
  // above the lower edge.
  mesh.decal(tabardCloth(-2.0, bottom, 1.5), {0, 1, 4, 0, 1, 3}, {lowerHalf, clothPalette});
}
