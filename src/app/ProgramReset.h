#pragma once

// Puts all of the program's state back to where a fresh start has it, for tests and a fresh
// replay: a fresh session (see resetSession: the window and the viewport stay as they are)
// and nothing held by the panel.
void resetProgramState();
