#include "posing/SampleRest.h"

#include <cstddef>

#include "model/Model.h"
#include "model/HumanSkeleton.h"
#include "posing/UnitQuaternion.h"

// Printed to 17 significant digits from the sample writer's character, so each reads back as
// the very number the archive gives the bone.
const HumanTurns sampleRest{{
    {0, 0, 0, 1},                                                                               // root
    {0.70710678118654746, 0, 0, 0.70710678118654757},                                           // hip
    {0, 0, 0, 1},                                                                               // torso
    {0, 0, 0, 1},                                                                               // head
    {0.90627176772925755, 0, 0, -0.42269549680223306},                                          // hair
    {0.21610679707621944, 0, 0, -0.97636973133002114},                                          // hair1
    {0.13077966417971187, 0, 0, -0.99141145819333854},                                          // hair2
    {0.087325535206192059, 0, 0, -0.99617982859569698},                                         // hair3
    {0.043704527250063699, 0, 0, -0.99904450065942929},                                         // hair4
    {0, 0.76615399019631303, 0, 0.64265703396622698},                                           // l_arm1
    {0, 0.087325535206192059, 0, -0.99617982859569698},                                         // l_arm2
    {0, 0.60855857765177945, 0, 0.79350895241732666},                                           // l_arm_upper
    {0.17398387338746382, 0, 0, 0.98474850180190421},                                           // l_arm_lower
    {0, 0, 0, 1},                                                                               // l_hand
    {0, 0.76615399019631292, 0, -0.64265703396622686},                                          // r_arm1
    {0, 0.087325535206192059, 0, 0.99617982859569698},                                          // r_arm2
    {0, 0.60855857765177956, 0, -0.79350895241732655},                                          // r_arm_upper
    {0.17398387338746382, 0, 0, 0.98474850180190421},                                           // r_arm_lower
    {0, 0, 0, 1},                                                                               // r_hand
    {0, 0.70710678118654746, 0, 0.70710678118654757},                                           // l_leg
    {0.049313252875953388, 0.70538514521557105, -0.049313252875953374, 0.70538514521557116},    // l_leg_upper
    {0.13913934416382634, 0, 0, -0.99027281236316911},                                          // l_leg_lower
    {0.069739471021907307, 0, 0, 0.99756523906037575},                                          // l_boot1
    {0.70710678118654746, 0, 0, 0.70710678118654757},                                           // l_boot2
    {0.70710678118654746, 0, 0, 0.70710678118654757},                                           // flap
    {0.60855857765177945, 0, 0, 0.79350895241732666},                                           // flap1
    {0.087325535206192059, 0, 0, 0.99617982859569698},                                          // flap2
    {0, 0.70710678118654757, 0, -0.70710678118654746},                                          // r_leg
    {-0.049313252875953374, 0.70538514521557116, -0.049313252875953388, -0.70538514521557105},  // r_leg_upper
    {0.13913934416382634, 0, 0, -0.99027281236316911},                                          // r_leg_lower
    {0.069739471021907307, 0, 0, 0.99756523906037575},                                          // r_boot1
    {0.70710678118654746, 0, 0, 0.70710678118654757},                                           // r_boot2
}};

namespace {

// Rest turns whose unit quaternions differ by less than this in every component are the same
// rest: far below what a drawn or posed difference needs, far above the rounding of an archive.
constexpr double sameRestTolerance = 1e-9;

}  // namespace

bool restsAsTheSample(const Model& model) {
  if (!hasHumanSkeleton(model)) return false;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    if (!sameRotationWithin(model.bones[b].restOrientation, sampleRest[b], sameRestTolerance)) return false;
  }
  return true;
}
