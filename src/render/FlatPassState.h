#pragma once

// Sets the texture environment so that a textured primitive takes its colour from the vertex
// colour and its alpha from the texture alone: the flat-coloured passes keep the cut-outs'
// transparent texels out through the alpha test.
void useTextureAlphaOnly();
