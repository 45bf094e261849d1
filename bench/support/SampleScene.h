#pragma once

// Opens the offscreen window and starts the scene on the sample character at width × height
// (640 × 480 unless given), as the program does on its own window; later calls do nothing.
// Exits the benchmark program with a message naming benchmarkName when that cannot be done.
void startSampleScene(const char* benchmarkName, int width = 640, int height = 480);
