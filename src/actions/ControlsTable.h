#pragma once

#include <span>
#include <string>

// One row of the table of controls: an input and what it does, as the README's table of
// keys and drags shows them (Markdown: `code` marks a key's character).
struct ControlRow {
  const char* input;
  const char* description;
};

// Every key, drag and click of the program, in the order of the README's table.
std::span<const ControlRow> controlsTable();
// text as a font of Latin-1 characters shows it: without the Markdown code marks, with "->"
// for an arrow and "..." for an ellipsis.
std::string plainText(const char* text);
