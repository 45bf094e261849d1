#pragma once

#include <vector>

#include "platform/GuiFont.h"

// Compiles one display list per glyph, numbered listBase upwards, each drawing its glyph
// with glBitmap at the raster position and advancing that position by the glyph's advance.
// Leaves the pixel unpack state as it found it. Returns false when a list was not made.
bool buildGlyphLists(const std::vector<platform::GlyphBitmap>& glyphs, unsigned int listBase);
