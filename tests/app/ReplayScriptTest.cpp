/*
 * Checks how single lines of a replay script are parsed, without running a script. Each line goes
 * through parseReplayLine, whose result is a skip, a command or a bad line with an error text.
 * Lines that should work pass through commandOf, which checks the kind and hands back the command
 * for its fields to be compared. Several commands share the same fields, so x, y, count, value and
 * text mean different things depending on the command type. Lines that should fail sit in one
 * table with the start of their error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ReplayScript.h"
#include "model/FingerRoles.h"
#include "posing/HandShapes.h"
#include "platform/Window.h"

namespace {

// Uses EXPECT rather than ASSERT because GoogleTest's fatal checks can't be used in a function
// that returns a value. A line that fails to parse is therefore reported with its error text, and
// the caller still goes on to compare the fields of the returned command.
ReplayCommand commandOf(const std::string& line) {
  const ReplayLine parsed = parseReplayLine(line);
  EXPECT_EQ(parsed.kind, ReplayLine::Command) << line << ": " << parsed.error;
  return parsed.command;
}

TEST(ReplayScript, SkipsBlankAndCommentLines) {
  // The lone "\r" is what an empty line with a Windows line ending leaves once its "\n" is
  // removed. "#key F2" shows that a comment needs no space after the hash, even when the rest
  // would be a valid command.
  for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "#key F2", "\r"}) {
    EXPECT_EQ(parseReplayLine(line).kind, ReplayLine::Skip) << '"' << line << '"';
  }
}

TEST(ReplayScript, KeyNamesGiveTheirVirtualKeyCodes) {
  struct Case {
    const char* line;
    int virtualKey;
  };
  // F12 is expected at keyF1 + 11, so the function key codes must be consecutive. A letter stands
  // for its upper-case character code, while a number is the code itself: "key 8" gives 8, not the
  // character '8', which is 56. Blanks around the words and a trailing "\r" don't count.
  const Case cases[] = {{"key F1", platform::keyF1},
                        {"key F2", platform::keyF2},
                        {"key F3", platform::keyF3},
                        {"key F12", platform::keyF1 + 11},
                        {"key BACKSPACE", platform::keyBackspace},
                        {"key RETURN", platform::keyReturn},
                        {"key ESCAPE", platform::keyEscape},
                        {"key SPACE", platform::keySpace},
                        {"key A", 'A'},
                        {"key F", 'F'},
                        {"key Z", 'Z'},
                        {"key 113", 113},
                        {"  key   8  ", 8},
                        {"key F2\r", platform::keyF2}};
  for (const Case& c : cases) {
    const ReplayCommand command = commandOf(c.line);
    EXPECT_EQ(command.type, ReplayCommandType::Key) << c.line;
    EXPECT_EQ(command.virtualKey, c.virtualKey) << c.line;
  }
}

TEST(ReplayScript, CharactersAndTypedText) {
  EXPECT_EQ(commandOf("char space").text, " ");
  EXPECT_EQ(commandOf("char [").text, "[");
  // A hash starts a comment only as the first character after any leading blanks, so here it is
  // the character to send.
  EXPECT_EQ(commandOf("char #").text, "#");
  EXPECT_EQ(commandOf("char a").type, ReplayCommandType::Char);
  const ReplayCommand typed = commandOf("type ]] w  a");
  EXPECT_EQ(typed.type, ReplayCommandType::Type);
  EXPECT_EQ(typed.text, "]] w  a");
  // Just one space separates the command from its text. With two spaces the second belongs to the
  // text, giving " x", and runs of spaces inside the text are kept as above.
  EXPECT_EQ(commandOf("type  x").text, " x");
}

TEST(ReplayScript, MouseShiftCtrlAnswerFrameResizeScreenshotStateClose) {
  ReplayCommand command = commandOf("down right -12 480");
  EXPECT_EQ(command.type, ReplayCommandType::ButtonDown);
  EXPECT_TRUE(command.rightButton);
  EXPECT_EQ(command.x, -12);
  EXPECT_EQ(command.y, 480);
  command = commandOf("up left 3 4");
  EXPECT_EQ(command.type, ReplayCommandType::ButtonUp);
  EXPECT_FALSE(command.rightButton);
  // Both ends of the accepted coordinate range, which is that of a signed 16-bit number. The bad
  // lines below refuse 40000.
  command = commandOf("move -32768 32767");
  EXPECT_EQ(command.type, ReplayCommandType::Move);
  EXPECT_EQ(command.x, -32768);
  EXPECT_EQ(command.y, 32767);
  EXPECT_TRUE(commandOf("shift down").pressed);
  EXPECT_FALSE(commandOf("shift up").pressed);
  command = commandOf("ctrl down");
  EXPECT_EQ(command.type, ReplayCommandType::Ctrl);
  EXPECT_TRUE(command.pressed);
  EXPECT_FALSE(commandOf("ctrl up").pressed);
  EXPECT_EQ(commandOf("answer cancel").answer, platform::BoxAnswer::Cancel);
  EXPECT_EQ(commandOf("answer ok").answer, platform::BoxAnswer::Ok);
  // Without a number the count is 1, so a bare "frame" means the same as "frame 1".
  EXPECT_EQ(commandOf("frame").count, 1);
  EXPECT_EQ(commandOf("frame 64").count, 64);
  // The width travels in x and the height in y. Zero is the lowest size accepted; -1 is refused
  // below.
  command = commandOf("resize 320 0");
  EXPECT_EQ(command.type, ReplayCommandType::Resize);
  EXPECT_EQ(command.x, 320);
  EXPECT_EQ(command.y, 0);
  // The file name is the rest of the line, so the space inside it is kept and needs no quotes,
  // while the blanks at the end are dropped.
  command = commandOf("screenshot out/first frame.png  ");
  EXPECT_EQ(command.type, ReplayCommandType::Screenshot);
  EXPECT_EQ(command.text, "out/first frame.png");
  EXPECT_EQ(commandOf("screenshot shot.png").text, "shot.png");
  EXPECT_EQ(commandOf("state").type, ReplayCommandType::State);
  EXPECT_EQ(commandOf("close").type, ReplayCommandType::Close);
  command = commandOf("fit keypoints.json");
  EXPECT_EQ(command.type, ReplayCommandType::Fit);
  EXPECT_EQ(command.text, "keypoints.json");
  // A count of 0 means that no person was named. "person 3" puts the 3 in count unchanged.
  EXPECT_EQ(command.count, 0);
  EXPECT_EQ(commandOf("fit keypoints.json person 3").count, 3);
}

TEST(ReplayScript, ReferenceTakesAFileAndAnOpacity) {
  ReplayCommand command = commandOf("reference photo.jpg");
  EXPECT_EQ(command.type, ReplayCommandType::Reference);
  EXPECT_EQ(command.text, "photo.jpg");
  // The flag tells a line without an opacity from one that gives a value, so a reader of the
  // command must look at it before using value.
  EXPECT_FALSE(command.opacityGiven);
  command = commandOf("reference ref.png opacity 0.25");
  EXPECT_EQ(command.text, "ref.png");
  EXPECT_TRUE(command.opacityGiven);
  // 0.25 is a power of two and exact in binary, so comparing the doubles for equality is sound.
  // The same goes for 0.75 in the curl test.
  EXPECT_EQ(command.value, 0.25);
  EXPECT_EQ(commandOf("reference ref.png opacity 0").value, 0.0);
}

TEST(ReplayScript, HandAndCurlTakeAHandAShapeOrAFingerAndAShare) {
  ReplayCommand command = commandOf("hand left thumbs-up");
  EXPECT_EQ(command.type, ReplayCommandType::Hand);
  EXPECT_EQ(command.side, BodySide::Left);
  // For a hand command count holds the HandShape as a number, and for a curl command it holds the
  // Finger. Changing the order of either enum changes these numbers, but not the test, which casts
  // the named values.
  EXPECT_EQ(command.count, static_cast<int>(HandShape::ThumbsUp));
  // The blend is 1.0 when the line leaves it out.
  EXPECT_EQ(command.value, 1.0);
  command = commandOf("hand right v blend 0.25");
  EXPECT_EQ(command.side, BodySide::Right);
  EXPECT_EQ(command.count, static_cast<int>(HandShape::V));
  EXPECT_EQ(command.value, 0.25);
  command = commandOf("curl right pinky 0.75");
  EXPECT_EQ(command.type, ReplayCommandType::Curl);
  EXPECT_EQ(command.side, BodySide::Right);
  EXPECT_EQ(command.count, static_cast<int>(Finger::Pinky));
  EXPECT_EQ(command.value, 0.75);
  // A share of 0 is the lowest accepted, and -0.1 is refused below.
  EXPECT_EQ(commandOf("curl left thumb 0").count, static_cast<int>(Finger::Thumb));
}

TEST(ReplayScript, BadLinesSayWhatIsWrong) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Commands, key names and shapes are case-sensitive, hence 'Key', 'f2' and 'Fist'. Several rows
  // sit just outside a limit: key codes 0 and 255, a frame count of 0, a width of -1. "+2" is
  // refused although it reads as a number, and the bytes c3 a9 are one accented letter in UTF-8,
  // so outside ASCII.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Key F2", "unknown command 'Key'"},
      {"key", "key: expected one key name"},
      {"key F13", "key: unknown key 'F13'"},
      {"key f2", "key: unknown key 'f2'"},
      {"key 0", "key: unknown key '0'"},
      {"key 255", "key: unknown key '255'"},
      {"key F2 F3", "key: expected one key name"},
      {"char", "char: expected one character or 'space'"},
      {"char ab", "char: expected one printable character or 'space', got 'ab'"},
      {"type", "type: expected the text to type"},
      {"type caf\xc3\xa9", "type: the text may hold printable ASCII characters only"},
      {"down middle 1 2", "down: expected left or right, got 'middle'"},
      {"down left 1", "down: expected left or right, then X and Y"},
      {"up left 1 2 3", "up: expected left or right, then X and Y"},
      {"down left 1.5 2", "down: X and Y must be whole numbers from -32768 to 32767"},
      {"move 40000 2", "move: X and Y must be whole numbers from -32768 to 32767"},
      {"move 1 +2", "move: X and Y must be whole numbers from -32768 to 32767"},
      {"move 1", "move: expected X and Y"},
      {"shift", "shift: expected down or up"},
      {"shift left", "shift: expected down or up"},
      {"ctrl", "ctrl: expected down or up"},
      {"ctrl down up", "ctrl: expected down or up"},
      {"answer yes", "answer: expected ok or cancel"},
      {"frame 0", "frame: the count must be a whole number from 1 to 1000000"},
      {"frame -1", "frame: the count must be a whole number from 1 to 1000000"},
      {"frame 2 3", "frame: expected at most one count"},
      {"resize 640", "resize: expected W and H"},
      {"resize -1 480", "resize: W and H must be whole numbers from 0 to 16384"},
      {"screenshot", "screenshot: expected the file name"},
      {"state now", "state: expected no arguments"},
      {"close 1", "close: expected no arguments"},
      {"fit", "fit: expected a keypoint file"},
      {"fit a.json person", "fit: expected person N"},
      {"fit a.json person -1", "fit: expected person N"},
      {"fit a.json 2", "fit: expected person N"},
      {"reference", "reference: expected an image file and optionally opacity F (F from 0 to 1)"},
      {"reference a.png opacity", "reference: expected an image file"},
      {"reference a.png opacity 1.5", "reference: expected an image file"},
      {"reference a.png blend 0.5", "reference: expected an image file"},
      {"reference a.png b.png", "reference: expected an image file"},
      {"hand", "hand: expected left or right, a shape (relaxed, fist, open, point, pinch, grip, v or thumbs-up)"},
      {"hand up fist", "hand: expected left or right"},
      {"hand left", "hand: expected left or right"},
      {"hand left wave", "hand: unknown shape 'wave' (relaxed, fist,"},
      {"hand left Fist", "hand: unknown shape 'Fist'"},
      {"hand right fist blend", "hand: expected left or right"},
      {"hand right fist blend 1.5", "hand: expected left or right"},
      {"hand right fist mix 0.5", "hand: expected left or right"},
      {"curl",
       "curl: expected left or right, a finger (thumb, index, middle, ring or pinky) and F (F from 0, straight"},
      {"curl left index", "curl: expected left or right"},
      {"curl both index 1", "curl: expected left or right"},
      {"curl left toe 1", "curl: expected left or right"},
      {"curl left index -0.1", "curl: expected left or right"},
      {"curl left index 2", "curl: expected left or right"},
      {"curl left index half", "curl: expected left or right"},
  };
  for (const Case& c : cases) {
    const ReplayLine parsed = parseReplayLine(c.line);
    EXPECT_EQ(parsed.kind, ReplayLine::Bad) << c.line;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A row may stop before the end of a long usage text: "hand left" needs only "hand:
    // expected left or right". A text that doesn't start this way gives npos, not 0.
    EXPECT_EQ(parsed.error.rfind(c.message, 0), 0u) << c.line << " gave: " << parsed.error;
  }
}

}  // namespace
