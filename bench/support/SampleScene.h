#pragma once

// Opens the offscreen window and starts the scene on the sample character at 640 × 480, as
// the program does on its own window; later calls do nothing. Exits the benchmark program
// with a message naming benchmarkName when that cannot be done.
void startSampleScene(const char* benchmarkName);
