#pragma once

#include "state/Session.h"

// The session of a test program: what each program's main owns, here one for the whole test
// program, which the fixtures make fresh for every test.
Session& session();
// Makes the test program's session fresh, keeping its window and the size of its client area.
void resetSession();
