/*
 * Holds the help table of controls to the README's table, row for row and in the same order, so
 * that a change to one without the other fails. The README is read from the source tree that an
 * environment variable names, and its cells are compared as written, code marks included. The
 * other tests look for certain inputs in the table and check how a cell's text is turned into
 * plain text.
 */
#include "actions/ControlsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Row = std::pair<std::string, std::string>;

// The rows of the README's table of keys and drags, its cells as written.
std::vector<Row> readmeRows() {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot leave a function that returns
  // a value; the code below therefore has to cope with null itself.
  EXPECT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  std::ifstream readme(std::string(source != nullptr ? source : ".") + "/README.md");
  EXPECT_TRUE(readme) << "README.md cannot be read";
  std::vector<Row> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "| Input | What it does |") {
      inTable = true;
    } else if (inTable && line.starts_with("|---")) {
      continue;
    } else if (inTable && line.starts_with("| ")) {
      const size_t separator = line.find(" | ");
      EXPECT_NE(separator, std::string::npos) << line;
      if (separator == std::string::npos || !line.ends_with(" |")) continue;
      // In "| F1 | Help |", 13 characters long, the separator is at 4: the input is 2 characters
      // from 2, the description 13 - 4 - 5 = 4 characters from 7. The 5 is the separator's 3 and
      // the closing bar's 2.
      rows.emplace_back(line.substr(2, separator - 2), line.substr(separator + 3, line.size() - separator - 5));
    } else if (inTable) {
      // The first line that is no row ends the table, so later tables in the README do not count.
      break;
    }
  }
  return rows;
}

TEST(ControlsTable, TheReadmesTableOfKeysAndDragsIsTheHelpTable) {
  std::vector<Row> table;
  for (const ControlRow& row : controlsTable()) table.emplace_back(row.input, row.description);
  const std::vector<Row> readme = readmeRows();
  // Two empty lists would compare equal, so a table heading that was not found has to fail here.
  ASSERT_FALSE(readme.empty());
  EXPECT_EQ(table, readme) << "the README's table and src/actions/ControlsTable.cpp list other controls";
}

TEST(ControlsTable, TheHelpNamesTheInputsTheProgramAddsAndThePanelsOwn) {
  std::vector<std::string> inputs;
  for (const ControlRow& row : controlsTable()) inputs.emplace_back(row.input);
  for (const char* expected : {"F1", "F2", "F3", "Backspace", "Space", "Ctrl+Z", "Ctrl+M", "Right drag", "Left drag",
                               "Panel: Save as / Load from", "Panel: Floor grid", "Panel: a pose of the library"}) {
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), expected), inputs.end()) << expected;
  }
}

TEST(ControlsTable, PlainTextDropsCodeMarksAndSpellsOutWhatTheFontLacks) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"`[` / `]`", "[ / ]"},
      {"heading \u2192 pitch", "heading -> pitch"},
      {"\u2026 with Shift", "... with Shift"},
      {"0.3\u00b0 of yaw", "0.3\u00b0 of yaw"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plainText(c.text), c.shown) << c.text;
}

}  // namespace
