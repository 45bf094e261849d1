#pragma once

#include <cctype>
#include <string>

// The text with its ASCII capitals made small, as names are compared letter case aside.
inline std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
