#pragma once

#include <string>

struct Session;

// What the commands tell the user: the window's title (none without a window), an "Error"
// box, and a question in a box captioned with the program's name.

// Sets the window's title to text.
void showTitle(Session& session, const std::string& text);
// Asks question with OK and Cancel; whether the answer was OK.
bool confirmed(Session& session, const std::string& question);
// Says text in an "Error" box.
void showError(Session& session, const std::string& text);
