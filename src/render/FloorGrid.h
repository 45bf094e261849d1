#pragma once

// The side of one cell of the floor grid, in scene units.
inline constexpr double floorGridCell = 100.0;
// The cells the grid spans each way from the origin.
inline constexpr int floorGridCells = 20;

// Draws the floor grid: lines floorGridCell apart on the plane y = 0, floorGridCells cells each
// way from the origin, in a darker grey than the background, depth-tested so the model hides
// it. Leaves the colour as it sets it, like every drawing operation.
void drawFloorGrid();
