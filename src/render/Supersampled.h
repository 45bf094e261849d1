#pragma once

#include <cstdint>

// Ticks of the cycle counter per reported millisecond.
inline constexpr int64_t cyclesPerMillisecond = 733000;

// Renders the scene 64 times with sub-pixel jitter, averages the read-back images, draws
// the average over the window and reports the read and write times in the window title.
void renderSupersampled();
// The processor's time-stamp counter, read after a serialising CPUID.
uint64_t readCycleCounter();
