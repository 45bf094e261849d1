/*
 * Finds the data folder by going up twice from the executable: /opt/app/bin/tool gives
 * /opt/app/share/glilvan.
 */
#include "os/InstalledData.h"

#include <filesystem>
#include <system_error>

namespace os {

std::string installedDataDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return "";
  return (executable.parent_path().parent_path() / "share" / "glilvan").string();
}

}  // namespace os
