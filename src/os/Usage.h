#pragma once

#include <string>

namespace os {

// What a program prints on stderr for a usage error: "PROGRAM: ERROR" (left out when error is
// empty), its usage lines, then "Try 'PROGRAM --help'.".
std::string usageErrorText(const std::string& program, const std::string& error, const std::string& usage);

}  // namespace os
