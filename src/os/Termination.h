#pragma once

#include <string>

// How the program ends on a termination signal: as after a close of its window, and in
// any case within a second.
namespace os {

// Makes SIGTERM, SIGINT (Ctrl-C) and SIGHUP ask the program to end instead of ending it at
// once. The request is seen through terminationRequested (the window then gives Close, a
// message box shown at the time is taken down and answered as declined). A process that has
// not ended 0.75 s after the first signal ends then with the forced end's exit status (0
// unless set), after removing the file in progress.
void installTerminationHandlers();
// The exit status of an ending forced by a termination signal: a batch program that is
// stopped before its work is done must not end as if it had done it.
void setForcedEndStatus(int status);
// True once a termination signal has arrived.
bool terminationRequested();
// Names the file being written whose contents are not complete yet (a temporary file that
// a rename will put in place); an ending forced by a termination signal removes it.
void setFileInProgress(const std::string& path);
// Forgets the file in progress: it is complete and renamed, or removed.
void clearFileInProgress();
// Says that the program has closed its window and is only exiting now: the forced ending
// is called off (exit's own work, such as a leak check, may take longer than it allows).
void callOffForcedEnd();

}  // namespace os
