#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "render/TextBitmap.h"

struct InteractionState;
struct Model;

// The most status lines a frame draws.
inline constexpr size_t maximumStatusLines = 6;

// One line of status text as the overlay drew it.
struct StatusLine {
  int y = 0;  // pixels from the bottom edge of the client area
  std::string text;
};

// Each status line's text and its bitmap, by the line's place from the top; a line is composed
// again only when its text changes.
struct ComposedLine {
  bool composed = false;
  std::string text;
  TextBitmap bitmap;
  bool outlined = false;  // outline is the bitmap's, composed when the line was first drawn readable
  TextBitmap outline;
};

// The status overlay's font, the lines the last frame drew and the bitmaps composed for them.
// The lines' strings are handed back and forth with a spare set, so that once every line has
// been shown its text storage is reused on every frame.
struct StatusOverlay {
  BitmapFont font;  // empty: no text is drawn
  std::vector<StatusLine> lines;
  std::array<std::string, maximumStatusLines> spareTexts;
  std::array<ComposedLine, maximumStatusLines> composedLines;
};

// Forgets the lines of the last frame, keeping their storage.
void clearStatusLines(StatusOverlay& overlay);
// Makes font the one the status text is drawn with (characters it has no glyph for draw
// nothing); an empty font draws no text.
void setOverlayFont(StatusOverlay& overlay, BitmapFont font);
// The orientation marker and the status text of model and the interaction state, under a
// pixel-exact orthographic projection of a width × height client area; records the lines drawn.
// The text is black; readable, it is white on a black one-pixel outline, which reads over any
// picture behind it.
void drawOverlay(const Model& model, const InteractionState& interaction, int width, int height, bool readable,
                 StatusOverlay& overlay);
