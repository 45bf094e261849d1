#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/MainLoop.h"
#include "app/ReplayRunner.h"
#include "os/InstalledData.h"
#include "os/Usage.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

// The application on the offscreen driver, in a window of the size the command line asks
// for, driven by a script from the file named on the command line or from standard input.
// Its archive is found as glilvan's is.
int main(int argc, char** argv) {
  // The program's whole state, alive until main returns.
  Session programSession;
  ReplayOptions options;
  std::string error;
  if (!parseReplayArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << os::usageErrorText("glilvan-replay", error, replayUsage());
    return 2;
  }
  if (options.help) {
    std::cout << replayHelp();
    return 0;
  }
  std::ifstream file;
  if (!options.scriptPath.empty()) {
    file.open(options.scriptPath);
    if (!file) {
      std::cerr << "glilvan-replay: " << options.scriptPath << ": " << std::strerror(errno) << '\n';
      return 2;
    }
  }
  if (!options.archiveNamed) options.archivePath = defaultArchivePath(os::installedDataDirectory());
  programSession.files.archivePath = options.archivePath;
  programSession.files.posePath = options.posePath;
  programSession.files.motionPath = options.motionPath;
  installReplayBoxResponder();
  if (!startApplication(programSession, platform::WindowKind::Offscreen, "glilvan-replay", options.width,
                        options.height)) {
    return startFailureStatus();
  }
  const int status =
      runReplayScript(programSession, options.scriptPath.empty() ? std::cin : file, std::cout, std::cerr);
  shutDownApplication(programSession);
  return status;
}
