#pragma once

// Sets the texture environment so that a textured primitive takes its colour from the vertex
// colour and its alpha from the texture alone: the flat-coloured passes keep the cut-outs'
// transparent texels out through the alpha test.
void useTextureAlphaOnly();

// Everything a flat-coloured pass (the pick pass, the normals) relies on, whatever the caller
// left switched on: no clip plane, blending, fog, lighting, dithering, texturing, alpha test,
// polygon offset, stencil, logic operation or stipple; the depth test GL_LESS with depth
// writes, every colour written, filled polygons, flat shading, the alpha test's function
// "greater than 0" and the texture's alpha alone. The scissor test is left as it is.
void setFlatPassState();
