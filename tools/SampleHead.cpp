#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/SampleBody.h"
#include "tools/SampleTexture.h"

namespace {

// The skull, chin at the bottom, from the neck's top up to the crown; the face is on -y.
const Tube headTube{{{16, 0, 0, 0, -9},
                     {17, 8, 7, 0, -9},
                     {22, 15, 14, 0, -6},
                     {30, 22, 22, 0, -2},
                     {40, 26, 27, 0, 1},
                     {52, 28.5, 30, 0, 2.5},
                     {64, 29, 31, 0, 3},
                     {76, 27.5, 30, 0, 3.5},
                     {86, 23, 26, 0, 3.5},
                     {93, 15, 18, 0, 3},
                     {97, 0, 0, 0, 3}},
                    2.0};
const Surface headSurface = headTube.surface();
constexpr double crown = 97.0;

// The u of the direction the given number of degrees from the front towards the left.
double around(double degrees) { return degrees / 360.0; }

// A point over the skull at u and height z, lifted off it by lift.
Vector3 overHead(double u, double z, double lift) {
  const double v = headTube.vAtHeight(z);
  return headTube.at(u, v) + surfaceNormal(headSurface, u, v) * lift;
}

// The height of the hairline: over the forehead at the front, low at the nape.
double hairline(double u) { return 30.0 + 44.0 * std::pow(0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * u), 0.8); }

// The hair from the hairline (s = 0) to the crown (s = 1), lift above the skull.
Surface hairCover(double lift) {
  return [lift](double u, double s) {
    const double low = hairline(u);
    return overHead(u, low + s * (crown - low), lift);
  };
}

// Strands hanging over the hairline, their tips (s = 0) close to the skin.
Vector3 fringe(double u, double s) {
  const double low = hairline(u);
  const double bottom = std::max(low - 12.0, 28.0);
  return overHead(u, bottom + s * (low + 6.0 - bottom), 1.8 + 4.4 * s);
}

// Textures the four quarters of a surface that goes once around with one copy each.
void decalQuarters(SampleMesh& mesh, const Surface& surface, double v0, double v1, int vSteps, TexelArea area) {
  for (int quarter = 0; quarter < 4; ++quarter) {
    const double u0 = -0.5 + 0.25 * quarter;
    mesh.decal(surface, {u0, u0 + 0.25, 4, v0, v1, vSteps}, {area, hairPalette});
  }
}

void addFace(SampleMesh& mesh) {
  const Surface skin = lifted(headSurface, 0.9);
  const double eyeBottom = headTube.vAtHeight(45.0);
  const double eyeTop = headTube.vAtHeight(57.0);
  mesh.decal(skin, {around(6), around(38), 4, eyeBottom, eyeTop, 3}, {sampleArea::eye, facePalette});
  mesh.decal(skin, {around(-38), around(-6), 4, eyeBottom, eyeTop, 3}, {sampleArea::eye, facePalette, true});
  mesh.decal(skin, {around(-22), around(22), 4, headTube.vAtHeight(27.0), headTube.vAtHeight(35.0), 2},
             {sampleArea::mouth, facePalette});

  const Vector3 tip{0, -31, 43};
  const Vector3 left{3.5, -27, 41.5};
  const Vector3 right{-3.5, -27, 41.5};
  const Vector3 bridge{0, -28, 52};
  mesh.triangle({bridge, tip, left}, sampleColour::skin);
  mesh.triangle({bridge, right, tip}, sampleColour::skin);
  mesh.triangle({left, tip, right}, sampleColour::skin);
}

void addEars(SampleMesh& mesh) {
  const Surface ear = Tube{ellipsoidRings(0.0, 3.5, 6.5, 9.0, 4)}.surface();
  for (double side : {1.0, -1.0}) {
    mesh.paint(placed(ear, identity, {27.0 * side, 4.0, 47.0}), {0, 1, 5, 0, 1, 3}, sampleColour::skin);
  }
}

void addHair(SampleMesh& mesh) {
  mesh.paint(hairCover(4.0), {-0.5, 0.5, 16, 0.0, 1.0, 5}, sampleColour::hair);
  decalQuarters(mesh, hairCover(5.2), 0.0, 1.0, 3, sampleArea::hairTile);
  decalQuarters(mesh, fringe, 0.0, 1.0, 2, sampleArea::hairTips);
  // Two locks in front of the ears frame the face.
  const Surface lock = [](double u, double s) { return overHead(u, 34.0 + 26.0 * s, 2.0 + 2.5 * s); };
  for (double side : {1.0, -1.0}) {
    const double a = side * around(58), b = side * around(80);
    mesh.decal(lock, {std::min(a, b), std::max(a, b), 2, 0, 1, 3}, {sampleArea::hairTips, hairPalette, side < 0});
  }
}

// Goggles pushed up onto the hair: a strap around the head and two glass lenses in front.
void addGoggles(SampleMesh& mesh) {
  const double lensU = around(21);
  const double lensV = headTube.vAtHeight(81.0);
  const double radiusU = 6.5 / (2.0 * std::numbers::pi * 30.0);
  const double radiusV = (headTube.vAtHeight(87.5) - headTube.vAtHeight(74.5)) / 2.0;
  const Surface strap = [](double u, double s) { return overHead(u, 77.0 + 8.0 * s, 6.3); };
  mesh.paint(strap, {lensU + radiusU, 1.0 - lensU - radiusU, 12, 0, 1, 1}, sampleColour::strap);
  const Surface bridge = [](double u, double s) { return overHead(u, 79.0 + 4.0 * s, 7.5); };
  mesh.paint(bridge, {-lensU + radiusU, lensU - radiusU, 1, 0, 1, 1}, sampleColour::brass);
  for (double side : {1.0, -1.0}) {
    const double u = side * lensU;
    const Surface rim = [u, lensV, radiusU, radiusV](double a, double s) {
      return discOn(lifted(headSurface, 4.0 + 5.0 * s), u, lensV, radiusU, radiusV)(a, 1.12);
    };
    mesh.paint(rim, {0, 1, 8, 0, 1, 1}, sampleColour::brass);
    mesh.paint(discOn(lifted(headSurface, 9.0), u, lensV, radiusU, radiusV), {0, 1, 8, 0.85, 1.12, 1},
               sampleColour::brass);
    mesh.glaze(discOn(lifted(headSurface, 8.0), u, lensV, radiusU, radiusV), {0, 1, 8, 0, 1, 1}, sampleColour::lens);
  }
}

void addNeck(SampleMesh& mesh) {
  mesh.paintTube(Tube{{{-8, 11, 11, 0, 2}, {12, 10.5, 10.5, 0, 1.5}, {26, 10, 10, 0, 1}}}, 10, sampleColour::skin);
  const Tube scarf{{{-4, 16, 15.5, 0, 2}, {4, 15, 14.5, 0, 2}, {10, 12.5, 12, 0, 1.5}}};
  mesh.paintTube(scarf, 10, sampleColour::tunic);
  const Surface cloth = lifted(scarf.surface(), 0.6);
  for (double u0 : {0.0, 0.5}) {
    mesh.decal(cloth, {u0, u0 + 0.5, 5, 0.0, 1.0, 1}, {sampleArea::checks, clothPalette});
  }
}

// A ponytail piece along z from 0 to length, radius r0 at its root, rm halfway and r1 at its
// end, reaching into its neighbours a little so that bent joints stay closed; its open ends
// lie inside them.
Tube ponytailPiece(double length, double r0, double rm, double r1) {
  constexpr double flat = 0.82;
  return Tube{{{-5, r0, r0 * flat}, {length / 2, rm, rm * flat}, {length + 5, r1, r1 * flat}}};
}

void addStrands(SampleMesh& mesh, const Tube& piece) {
  const Surface strands = lifted(piece.surface(), 1.0);
  for (double u0 : {0.0, 0.5}) {
    mesh.decal(strands, {u0, u0 + 0.5, 4, 0.0, 1.0, 2}, {sampleArea::hairTile, hairPalette});
  }
}

}  // namespace

void buildHead(SampleMesh& mesh) {
  addNeck(mesh);
  // The skin stops a ring above the hairline; the hair covers the rest.
  mesh.paint(headSurface, {-0.25, 0.25, 8, 0.0, 0.7, 7}, sampleColour::skin);
  mesh.paint(headSurface, {0.25, 0.75, 8, 0.0, 0.6, 6}, sampleColour::skin);
  addEars(mesh);
  addFace(mesh);
  addHair(mesh);
  addGoggles(mesh);
}

void buildPonytailTie(SampleMesh& mesh) {
  mesh.paintTube(Tube{{{12, 8.5, 7.5}, {27, 8.5, 7.5}}}, 8, sampleColour::hair);
  mesh.paintTube(Tube{{{26, 8.5, 7.5}, {26, 9.8, 8.8}, {36, 9.8, 8.8}, {36, 9.5, 8.3}}}, 8, sampleColour::ribbon);
  mesh.paintTube(Tube{{{35, 9.5, 8.3}, {40, 11, 9.2}}}, 8, sampleColour::hair);
  const Surface loop = Tube{ellipsoidRings(0.0, 7.0, 3.0, 4.5, 4)}.surface();
  for (double side : {1.0, -1.0}) {
    mesh.paint(placed(loop, identity, {7.5 * side, -9.0, 31.0}), {0, 1, 5, 0, 1, 3}, sampleColour::ribbon);
  }
}

void buildPonytail(SampleMesh& mesh, int segment) {
  constexpr double radii[5] = {11.0, 15.0, 13.5, 9.5, 4.0};
  constexpr double middle[4] = {14.0, 15.0, 12.0, 7.0};
  const int index = std::clamp(segment, 1, 4) - 1;
  const double length = sampleLength::hair[index + 1];
  const double end = index == 3 ? 40.0 - 5.0 : length;
  Tube piece = ponytailPiece(end, radii[index], middle[index], radii[index + 1]);
  if (index == 3) {
    piece.rings.push_back({end + 5, 0, 0});  // the tip, inside the tassel
  }
  mesh.paintTube(piece, 8, sampleColour::hair);
  addStrands(mesh, piece);
  if (index == 3) {
    const Tube tassel{{{22, 9, 7.5}, {45, 6.5, 5.5}, {72, 1.5, 1.5}}};
    for (double u0 : {0.0, 0.5}) {
      mesh.decal(tassel.surface(), {u0, u0 + 0.5, 4, 0, 1, 3}, {sampleArea::hairTips, hairPalette, false, true});
    }
  }
}
