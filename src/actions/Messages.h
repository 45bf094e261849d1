#pragma once

#include <string>

// What the commands tell the user: the window's title (none without a window), an "Error"
// box, and a question in a box captioned with the program's name.

// Sets the window's title to text.
void showTitle(const std::string& text);
// Asks question with OK and Cancel; whether the answer was OK.
bool confirmed(const std::string& question);
// Says text in an "Error" box.
void showError(const std::string& text);
