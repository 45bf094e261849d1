#include <gtest/gtest.h>

#include "gltf/PrintableText.h"

namespace {

TEST(PrintableText, EscapesControlsAndBrokenUtf8AndKeepsTheRest) {
  const struct {
    std::string text;
    std::string printed;
  } cases[] = {
      {"Hips", "Hips"},
      {"a\x1B[2Jb", "a\\x1B[2Jb"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"tab\tnewline\n\x7F", "tab\\x09newline\\x0A\\x7F"},
      {"Rücken 脊椎 🦴", "Rücken 脊椎 🦴"},
      {"\xFF\xC3", "\\xFF\\xC3"},                    // a stray byte, a sequence cut short at the end
      {"\xC0\xAF", "\\xC0\\xAF"},                    // an overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},  // the C1 control sequence introducer
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printableText(c.text), c.printed) << c.printed;
    EXPECT_EQ(printableText(c.printed), c.printed) << "escaping twice changes nothing";
  }
}

}  // namespace
