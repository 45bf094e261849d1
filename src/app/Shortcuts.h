#pragma once

#include "platform/Window.h"

struct Session;

// The keys the program adds to the posing keys: Ctrl combinations and the function keys
// that the posing keys leave unused. Handles the key when it is one of them and returns
// true; returns false for every other key, which then goes to handleKeyDown as it is.
bool handleShortcut(Session& session, int virtualKey, platform::KeyStates keys);
