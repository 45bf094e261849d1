#pragma once

#include <istream>
#include <ostream>

struct Session;

// Answers every message box as the script says (OK until told otherwise) and records it for
// the next state line. Install before the application starts.
void installReplayBoxResponder();
// Runs the script's commands one line at a time on the started application, state lines
// going to out. The script's end closes the window like its close command, and so does a termination
// signal (then between commands or while waiting for the next line). Returns the exit
// status: 0 after the close, 2 after a bad line (reported on err as
// "glilvan-replay: line N: what is wrong"), 1 when a screenshot cannot be written.
int runReplayScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err);
