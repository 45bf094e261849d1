#pragma once

#include <string>
#include <string_view>

// The text with every control byte, DEL and byte that is not part of well-formed UTF-8
// written as \xNN, so that text taken from a file can go to a terminal as it is. Text that
// went through it once comes out of it unchanged.
std::string printableText(std::string_view text);
