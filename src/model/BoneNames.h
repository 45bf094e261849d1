#pragma once

#include <array>

// The names given to bones 0 .. 31 of the scene's model, by index; the archive holds none.
inline constexpr std::array<const char*, 32> boneNames = {"root",        "hip",         "torso",   "head",
                                                          "hair",        "hair1",       "hair2",   "hair3",
                                                          "hair4",       "l_arm1",      "l_arm2",  "l_arm_upper",
                                                          "l_arm_lower", "l_hand",      "r_arm1",  "r_arm2",
                                                          "r_arm_upper", "r_arm_lower", "r_hand",  "l_leg",
                                                          "l_leg_upper", "l_leg_lower", "l_boot1", "l_boot2",
                                                          "flap",        "flap1",       "flap2",   "r_leg",
                                                          "r_leg_upper", "r_leg_lower", "r_boot1", "r_boot2"};

// Name of the scene's model, also the stem of its pose file.
inline constexpr const char* sceneModelName = "Ilvan";
