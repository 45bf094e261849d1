#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/MainLoop.h"
#include "app/ReplayRunner.h"

// The application on the offscreen driver, driven by a script from the file named on the
// command line or from standard input.
int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: glilvan-replay [SCRIPT]\n";
    return 2;
  }
  std::ifstream file;
  if (argc == 2) {
    file.open(argv[1]);
    if (!file) {
      std::cerr << "glilvan-replay: " << argv[1] << ": " << std::strerror(errno) << '\n';
      return 2;
    }
  }
  installReplayBoxResponder();
  if (!startApplication(platform::WindowKind::Offscreen, "glilvan-replay")) return 1;
  const int status = runReplayScript(argc == 2 ? file : std::cin, std::cout, std::cerr);
  shutDownApplication();
  return status;
}
