#include <iostream>
#include <string>
#include <vector>

#include "actions/KeypointFitEdit.h"
#include "app/CommandLine.h"
#include "app/MainLoop.h"
#include "app/ViewSettings.h"
#include "os/InstalledData.h"
#include "os/Usage.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

// The application: reads its archive (ilvan2.bin in the current directory, else the installed
// sample, unless the command line names another) and shows the character in its window until
// the window is closed.
// Exit status 0 after a close or --help/--version, 1 when it cannot start, 2 for a usage error.
int main(int argc, char** argv) {
  // The program's whole state, alive until main returns.
  Session programSession;
  GlilvanOptions options;
  std::string error;
  if (!parseGlilvanArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << os::usageErrorText("glilvan", error, glilvanUsage());
    return 2;
  }
  if (options.help) {
    std::cout << glilvanHelp();
    return 0;
  }
  if (options.version) {
    std::cout << "glilvan " << glilvanVersion() << '\n';
    return 0;
  }
  if (!options.archiveNamed) options.archivePath = defaultArchivePath(os::installedDataDirectory());
  programSession.files.archivePath = options.archivePath;
  programSession.files.posePath = options.posePath;
  programSession.files.mapPath = options.mapPath;
  programSession.files.motionPath = options.motionPath;
  programSession.files.referencePath = options.referencePath;
  if (!startApplication(programSession, platform::WindowKind::OnScreen, "glilvan")) return startFailureStatus();
  programSession.interaction.panelVisible = options.panel;
  loadViewSettings(programSession);
  if (!options.fitPath.empty()) fitKeypointsEdit(programSession, options.fitPath, options.fitPerson);
  runMainLoop(programSession);
  saveViewSettings(programSession);
  shutDownApplication(programSession);
  return 0;
}
