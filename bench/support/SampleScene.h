#pragma once

struct ArchiveDescription;

// Opens the offscreen window and starts the scene on the sample character at width × height
// (640 × 480 unless given), as the program does on its own window; later calls do nothing.
// Exits the benchmark program with a message naming benchmarkName when that cannot be done.
void startSampleScene(const char* benchmarkName, int width = 640, int height = 480);
// Starts the scene again, at 640 × 480, on the archive of the description, as the program does
// on start-up; startSampleScene must have run. Exits the benchmark program with a message naming
// benchmarkName when the character is refused.
void restartScene(const ArchiveDescription& description, const char* benchmarkName);
