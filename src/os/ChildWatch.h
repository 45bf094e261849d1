#pragma once

// The processes a library forks on the program's behalf (a message box shown by a child
// process), for the window services that fork such a process.
namespace os {

// From now on every process this one forks drops the termination handlers, dies with it,
// and is killed when a termination signal arrives.
void beginChildWatch();
// Forks after this are left alone again.
void endChildWatch();

}  // namespace os
