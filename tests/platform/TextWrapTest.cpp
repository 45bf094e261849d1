/*
 * Checks wrapAtSpaces by giving it a text, a width and a function for each character's width, so
 * no font is needed. The first test makes every character 1 wide and compares whole results; the
 * second mixes widths and checks rules that must hold for whatever breaks are chosen.
 */
#include "platform/TextWrap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Every character 1 wide, so widths are character counts.
double unit(unsigned char) { return 1.0; }

// The width is inclusive: at 5, "aa bb" fills the line exactly and stays together. At 8, "one two"
// takes 7 and adding " three" would make 13, so the space before "three" becomes the break.
TEST(TextWrap, BreaksAtTheLastSpaceThatKeepsTheLineWithinTheWidth) {
  struct Case {
    const char* name;
    std::string text;
    double width;
    std::string expected;
  };
  const Case cases[] = {
      {"short enough", "one two", 7, "one two"},
      {"one break", "one two three", 8, "one two\nthree"},
      {"several breaks", "aa bb cc dd ee", 5, "aa bb\ncc dd\nee"},
      {"a word wider than the box keeps its own line", "a longword b", 4, "a\nlongword\nb"},
      {"the breaks the text has stay and start the count again", "abc def\nghi jkl", 7, "abc def\nghi jkl"},
      {"a break before a long paragraph", "Could not load: x\nthe joints a b c", 8,
       "Could\nnot\nload: x\nthe\njoints a\nb c"},
      {"no spaces, no breaks", "abcdefghij", 3, "abcdefghij"},
      {"empty", "", 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::wrapAtSpaces(c.text, c.width, unit), c.expected) << c.name;
}

// With characters of several widths no line grows past the width unless it is one word, and
// the text is the same but for spaces that became line breaks.
TEST(TextWrap, NoLineIsWiderThanTheWidthAndOnlySpacesChange) {
  const std::string text =
      "The character ilvan.glb is not a biped: no legs were found below the hips. Name its joints "
      "with --map FILE (one line per joint: JOINT BONE) and open it again.";
  const auto advance = [](unsigned char c) { return c == 'm' || c == 'w' ? 9.0 : c == ' ' ? 3.0 : 6.0; };
  for (double width : {60.0, 150.0, 400.0}) {
    const std::string wrapped = platform::wrapAtSpaces(text, width, advance);
    // A break replaces its space one for one, so the lengths agree; the loop below also needs this
    // to index both strings together.
    ASSERT_EQ(wrapped.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (wrapped[i] != text[i]) {
        EXPECT_TRUE(text[i] == ' ' && wrapped[i] == '\n') << i;
      }
    }
    std::istringstream lines(wrapped);
    for (std::string line; std::getline(lines, line);) {
      double lineWidth = 0.0;
      for (unsigned char c : line) lineWidth += advance(c);
      EXPECT_TRUE(lineWidth <= width || line.find(' ') == std::string::npos) << width << ": " << line;
    }
  }
}

}  // namespace
