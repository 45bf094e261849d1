#pragma once

#include <string>

namespace os {

// The folder of the installed program's data: share/glilvan beside the bin folder that holds
// the running executable (read from /proc/self/exe, so a moved or staged installation finds its
// own), or an empty string when the executable's path cannot be read.
std::string installedDataDirectory();

}  // namespace os
