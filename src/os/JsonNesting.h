#pragma once

#include <string_view>

namespace os {

// The deepest JSON documents from outside may nest arrays and objects: far beyond what any
// glTF file or job file needs, and shallow enough for the recursive code that walks them.
inline constexpr int jsonNestingLimit = 100;

// Whether the arrays and objects of text nest at most limit deep, brackets inside strings not
// counted. Safe on any bytes, JSON or not; it reads each byte once.
bool jsonNestsWithin(std::string_view text, int limit = jsonNestingLimit);

}  // namespace os
