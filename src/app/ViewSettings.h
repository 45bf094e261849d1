#pragma once

#include <string>
#include <string_view>

struct Session;

// The View section's switches, remembered between runs of glilvan (never of glilvan-replay).

// The file they are kept in: view.txt in $XDG_CONFIG_HOME/glilvan/, or in ~/.config/glilvan/
// when XDG_CONFIG_HOME is unset or empty; "" when neither variable names a folder.
std::string viewSettingsPath();
// The switches as lines "name 0" or "name 1", one a switch.
std::string formatViewSettings(Session& session);
// Turns on each switch a line "name 1" names (the orbit frames the current model as `f`
// does); "name 0" leaves it off. Returns "" or one message naming the first line it could not
// use (the other lines still apply).
std::string applyViewSettings(Session& session, std::string_view text);
// Reads the file and applies it; no file changes nothing, a damaged one says why on stderr.
void loadViewSettings(Session& session);
// Writes the file (making its folder); a failure says why on stderr.
void saveViewSettings(Session& session);
