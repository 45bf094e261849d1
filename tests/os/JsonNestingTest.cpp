// The nesting check run on JSON from outside before anything walks it: what counts as a level,
// and what does not.

#include "os/JsonNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonNesting, CountsArraysAndObjectsButNotBracketsInStrings) {
  const struct {
    std::string text;
    int limit;
    bool within;
  } cases[] = {
      {"", 0, true},
      {"3", 0, true},
      {"[]", 0, false},
      {"[]", 1, true},
      {R"({"a": [{}]})", 3, true},
      {R"({"a": [{}]})", 2, false},
      {"[][][]", 1, true},               // siblings do not add up
      {R"(["[[[[", "{{{{"])", 1, true},  // brackets in strings
      {R"(["\"[[[[", 1])", 1, true},     // an escaped quote does not end the string
      {R"(["\\", [[]]])", 2, false},     // an escaped backslash does
      {"]]]]}}}[[", 2, true},            // closers before any opener are no credit
      {std::string(101, '[') + std::string(101, ']'), 100, false},
      {std::string(100, '[') + std::string(100, ']'), 100, true},
      {std::string("\xFF\x00[[\x1B", 5), 1, false},  // any bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::jsonNestsWithin(c.text, c.limit), c.within) << c.text << " within " << c.limit;
  }
}

}  // namespace
