#pragma once

#include <functional>
#include <string>

namespace platform {

// text with a space turned into a line break wherever the line would otherwise grow wider than
// width, each character advance(c) wide: lines break at spaces only, so a word wider than
// width keeps a line of its own; the line breaks text already has stay, and nothing else
// changes (every break replaces exactly one space).
std::string wrapAtSpaces(const std::string& text, double width, const std::function<double(unsigned char)>& advance);

}  // namespace platform
