#include "app/MainLoop.h"

// The application: reads ilvan2.bin from the current directory and shows the character in
// its window until the window is closed. Exit status 0 after a close, 1 when it cannot start.
int main() {
  if (!startApplication(platform::WindowKind::OnScreen, "glilvan")) return 1;
  runMainLoop();
  shutDownApplication();
  return 0;
}
