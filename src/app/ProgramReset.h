#pragma once

// Puts all of the program's state back to where a fresh start has it, for tests and a fresh
// replay: the interaction state, the two-bone chain, every model's undo history, an open drag
// edit, what the panel holds, the models (and which one the image scene loaded) and the archive bytes. The window and the viewport
// stay as they are.
void resetProgramState();
