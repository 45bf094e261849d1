/*
 * Turns one line of a replay script into a ReplayCommand or a message saying what is wrong with
 * it, and does not touch the session. parseReplayLine splits the line and hands the pieces to
 * parseArguments, which picks a branch by the command word and leans on the small word and number
 * parsers. An empty string stands for success in the functions that return text. A refused line
 * may leave its command half filled in, so the command counts only when the line's kind is
 * Command, as runReplayScript respects.
 */
#include "app/ReplayScript.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <vector>

#include "model/FingerRoles.h"
#include "posing/HandShapes.h"

namespace {

constexpr int coordinateMin = -32768;  // client positions arrive as signed 16-bit values
constexpr int coordinateMax = 32767;
// Bounds what resize may ask for here; the runner then also refuses a size larger than its
// offscreen surface.
constexpr int sizeMax = 16384;
constexpr int frameCountMax = 1000000;
constexpr int wheelNotchesMax = 1000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Runs of whitespace count as one separator and there is no quoting, so the file of apply, fit or
// reference cannot hold a space: "apply my pose" takes "my" as the file and then refuses "pose".
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// The whole word must be the number: "12x" fails because parsing stops before the end, and "+3"
// fails because from_chars takes no plus sign. A number out of range is still stored before false
// is returned (13 against 1 to 12 leaves 13 in value), so callers must not use value after a
// failure.
bool parseInt(const std::string& text, int low, int high, int& value) {
  const char* end = text.data() + text.size();
  auto [stop, code] = std::from_chars(text.data(), end, value);
  return code == std::errc{} && stop == end && value >= low && value <= high;
}

// Names are case-sensitive. A lone F is the letter, since the one-letter test comes before the
// function keys; F5 parses 5 and becomes keyF1 + 4. A word starting with a digit is a key code and
// not the digit's key, so 65 means the same as A.
bool parseKeyName(const std::string& name, int& virtualKey) {
  if (name == "BACKSPACE") virtualKey = platform::keyBackspace;
  else if (name == "RETURN") virtualKey = platform::keyReturn;
  else if (name == "ESCAPE") virtualKey = platform::keyEscape;
  else if (name == "SPACE") virtualKey = platform::keySpace;
  else if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') virtualKey = name[0];
  else if (name.size() >= 2 && name[0] == 'F' && parseInt(name.substr(1), 1, 12, virtualKey))
    virtualKey += platform::keyF1 - 1;
  else if (!name.empty() && name[0] >= '0' && name[0] <= '9') return parseInt(name, 1, 254, virtualKey);
  else return false;
  return true;
}

// Bytes of a multi-byte UTF-8 character fall outside the range whether char is signed or not.
bool isPrintable(char c) { return c >= 32 && c <= 126; }

// Follows parseInt's rules, including storing a value that is out of range. "nan" parses, but
// fails both comparisons and so is refused.
bool parseNumber(const std::string& text, double low, double high, double& value) {
  const char* end = text.data() + text.size();
  auto [stop, code] = std::from_chars(text.data(), end, value);
  return code == std::errc{} && stop == end && value >= low && value <= high;
}

// apply FILE [subtree] [mirror] [blend F]: the words after the file, in any order.
std::string parseApply(const std::vector<std::string>& arguments, ReplayCommand& command) {
  command.type = ReplayCommandType::Apply;
  if (arguments.empty()) return "apply: expected a pose file";
  command.text = arguments[0];
  // A repeated blend overwrites the earlier one. A blend with a missing or bad number falls
  // through to the error, which then quotes the word blend and not the number.
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "subtree") {
      command.subtree = true;
    } else if (arguments[i] == "mirror") {
      command.mirror = true;
    } else if (arguments[i] == "blend" && i + 1 < arguments.size() &&
               parseNumber(arguments[i + 1], 0.0, 1.0, command.value)) {
      // Steps over the number just read, which would otherwise be taken for an unknown word.
      ++i;
    } else {
      return "apply: expected subtree, mirror or blend F (F from 0 to 1) after the file, got '" + arguments[i] + "'";
    }
  }
  return "";
}

// fit FILE [person N]: the person counted from 0, default 0.
std::string parseFit(const std::vector<std::string>& arguments, ReplayCommand& command) {
  command.type = ReplayCommandType::Fit;
  // The count field also serves frame, wheel, hand and curl, so fit sets its own default here.
  command.count = 0;
  if (arguments.empty()) return "fit: expected a keypoint file";
  command.text = arguments[0];
  if (arguments.size() == 1) return "";
  if (arguments.size() == 3 && arguments[1] == "person" && parseInt(arguments[2], 0, 1 << 20, command.count)) return "";
  return "fit: expected person N (a whole number from 0) after the file";
}

// reference FILE [opacity F]
std::string parseReference(const std::vector<std::string>& arguments, ReplayCommand& command) {
  command.type = ReplayCommandType::Reference;
  if (arguments.size() == 1) {
    command.text = arguments[0];
    return "";
  }
  if (arguments.size() == 3 && arguments[1] == "opacity" && parseNumber(arguments[2], 0.0, 1.0, command.value)) {
    command.text = arguments[0];
    // Tells the runner to set the opacity once the image has loaded; without it the runner leaves
    // the opacity alone.
    command.opacityGiven = true;
    return "";
  }
  return "reference: expected an image file and optionally opacity F (F from 0 to 1)";
}

// left or right: the hand of a hand command; false for any other word.
bool parseHand(const std::string& word, BodySide& side) {
  if (word != "left" && word != "right") return false;
  side = word == "left" ? BodySide::Left : BodySide::Right;
  return true;
}

// hand left|right SHAPE [blend F]
std::string parseHandShape(const std::vector<std::string>& arguments, ReplayCommand& command) {
  command.type = ReplayCommandType::Hand;
  const char* usage =
      "hand: expected left or right, a shape (relaxed, fist, open, point, pinch, grip, v or thumbs-up) and optionally "
      "blend F (F from 0 to 1)";
  // Three arguments are refused here, so blend never comes without its number below.
  if ((arguments.size() != 2 && arguments.size() != 4) || !parseHand(arguments[0], command.side)) return usage;
  HandShape shape = HandShape::Relaxed;
  if (!handShapeNamed(arguments[1], shape)) {
    return "hand: unknown shape '" + arguments[1] + "' (relaxed, fist, open, point, pinch, grip, v or thumbs-up)";
  }
  // The shape travels as an int in count, and the runner casts it back to HandShape.
  command.count = static_cast<int>(shape);
  if (arguments.size() == 4 && (arguments[2] != "blend" || !parseNumber(arguments[3], 0.0, 1.0, command.value)))
    return usage;
  return "";
}

// curl left|right FINGER F
std::string parseCurl(const std::vector<std::string>& arguments, ReplayCommand& command) {
  command.type = ReplayCommandType::Curl;
  const char* usage =
      "curl: expected left or right, a finger (thumb, index, middle, ring or pinky) and F (F from 0, straight, to 1, "
      "fully curled)";
  if (arguments.size() != 3 || !parseHand(arguments[0], command.side)) return usage;
  const auto finger = std::find(fingerNames.begin(), fingerNames.end(), arguments[1]);
  if (finger == fingerNames.end()) return usage;
  // The finger's place in fingerNames is cast to Finger by the runner, so the order of the names
  // and that of the enum must agree.
  command.count = static_cast<int>(finger - fingerNames.begin());
  if (!parseNumber(arguments[2], 0.0, 1.0, command.value)) return usage;
  return "";
}

// Parses the arguments of one command into command; returns what is wrong, or "".
std::string parseArguments(const std::string& word, const std::vector<std::string>& arguments, const std::string& rest,
                           ReplayCommand& command) {
  auto expectCount = [&](size_t count, const char* usage) -> std::string {
    return arguments.size() == count ? "" : word + ": expected " + usage;
  };
  // Reads two arguments from first on without checking that they exist, so each caller checks the
  // count before. down and up pass 1 because the button's name comes first; move and resize pass
  // 0.
  auto position = [&](size_t first, int low, int high, const char* names) -> std::string {
    if (!parseInt(arguments[first], low, high, command.x) || !parseInt(arguments[first + 1], low, high, command.y)) {
      return word + ": " + names + " must be whole numbers from " + std::to_string(low) + " to " + std::to_string(high);
    }
    return "";
  };
  if (word == "key") {
    command.type = ReplayCommandType::Key;
    if (auto wrong = expectCount(1, "one key name"); !wrong.empty()) return wrong;
    if (!parseKeyName(arguments[0], command.virtualKey)) {
      return "key: unknown key '" + arguments[0] +
             "' (F1..F12, BACKSPACE, RETURN, ESCAPE, SPACE, A..Z or a code 1..254)";
    }
  } else if (word == "char") {
    command.type = ReplayCommandType::Char;
    if (auto wrong = expectCount(1, "one character or 'space'"); !wrong.empty()) return wrong;
    // A blank never survives the splitting into words, hence the spelled-out name.
    if (arguments[0] == "space") command.text = " ";
    else if (arguments[0].size() == 1 && isPrintable(arguments[0][0])) command.text = arguments[0];
    else return "char: expected one printable character or 'space', got '" + arguments[0] + "'";
  } else if (word == "type") {
    command.type = ReplayCommandType::Type;
    if (rest.empty()) return "type: expected the text to type";
    // A tab inside the text is refused too, as it is below 32.
    for (char c : rest) {
      if (!isPrintable(c)) return "type: the text may hold printable ASCII characters only";
    }
    command.text = rest;
  } else if (word == "down" || word == "up") {
    command.type = word == "down" ? ReplayCommandType::ButtonDown : ReplayCommandType::ButtonUp;
    if (auto wrong = expectCount(3, "left or right, then X and Y"); !wrong.empty()) return wrong;
    if (arguments[0] != "left" && arguments[0] != "right")
      return word + ": expected left or right, got '" + arguments[0] + "'";
    command.rightButton = arguments[0] == "right";
    return position(1, coordinateMin, coordinateMax, "X and Y");
  } else if (word == "move") {
    command.type = ReplayCommandType::Move;
    if (auto wrong = expectCount(2, "X and Y"); !wrong.empty()) return wrong;
    return position(0, coordinateMin, coordinateMax, "X and Y");
  } else if (word == "shift" || word == "ctrl") {
    command.type = word == "shift" ? ReplayCommandType::Shift : ReplayCommandType::Ctrl;
    if (arguments.size() != 1 || (arguments[0] != "down" && arguments[0] != "up"))
      return word + ": expected down or up";
    command.pressed = arguments[0] == "down";
  } else if (word == "answer") {
    command.type = ReplayCommandType::Answer;
    if (arguments.size() != 1 || (arguments[0] != "ok" && arguments[0] != "cancel"))
      return "answer: expected ok or cancel";
    command.answer = arguments[0] == "ok" ? platform::BoxAnswer::Ok : platform::BoxAnswer::Cancel;
  } else if (word == "frame") {
    command.type = ReplayCommandType::Frame;
    if (arguments.size() > 1) return "frame: expected at most one count";
    // With no argument, count keeps the value a new ReplayCommand starts with.
    if (arguments.size() == 1 && !parseInt(arguments[0], 1, frameCountMax, command.count)) {
      return "frame: the count must be a whole number from 1 to " + std::to_string(frameCountMax);
    }
  } else if (word == "resize") {
    command.type = ReplayCommandType::Resize;
    if (auto wrong = expectCount(2, "W and H"); !wrong.empty()) return wrong;
    // Zero is accepted for either side; negative sizes are not.
    return position(0, 0, sizeMax, "W and H");
  } else if (word == "screenshot") {
    command.type = ReplayCommandType::Screenshot;
    // The file is the rest of the line, so its name may hold spaces.
    const size_t first = rest.find_first_not_of(" \t");
    if (first == std::string::npos) return "screenshot: expected the file name";
    // Trims blanks at both ends and keeps those inside: from " a b.png " first is 1 and the last
    // non-blank is 7, giving the 7 characters "a b.png".
    command.text = rest.substr(first, rest.find_last_not_of(" \t") - first + 1);
  } else if (word == "time") {
    command.type = ReplayCommandType::Time;
    if (arguments.size() != 1 || !parseNumber(arguments[0], 0.0, 1e9, command.value)) {
      return "time: expected the time in seconds, a number from 0";
    }
  } else if (word == "apply") {
    return parseApply(arguments, command);
  } else if (word == "fit") {
    return parseFit(arguments, command);
  } else if (word == "reference") {
    return parseReference(arguments, command);
  } else if (word == "hand") {
    return parseHandShape(arguments, command);
  } else if (word == "curl") {
    return parseCurl(arguments, command);
  } else if (word == "wheel") {
    command.type = ReplayCommandType::Wheel;
    if (auto wrong = expectCount(1, "the notches N"); !wrong.empty()) return wrong;
    // Negative notches turn the wheel the other way, and 0 is allowed.
    if (!parseInt(arguments[0], -wheelNotchesMax, wheelNotchesMax, command.count)) {
      return "wheel: N must be a whole number from " + std::to_string(-wheelNotchesMax) + " to " +
             std::to_string(wheelNotchesMax);
    }
  } else if (word == "state" || word == "close") {
    command.type = word == "state" ? ReplayCommandType::State : ReplayCommandType::Close;
    if (!arguments.empty()) return word + ": expected no arguments";
  } else {
    return "unknown command '" + word + "'";
  }
  return "";
}

}  // namespace

// Blank lines and lines whose first word starts with # come back before any parsing. A # later in
// the line is an ordinary argument, so "frame 3 # wait" is refused for having too many.
ReplayLine parseReplayLine(const std::string& rawLine) {
  ReplayLine result;
  std::string line = rawLine;
  // A carriage return left in place would make type refuse its text and would end up in a
  // screenshot's file name.
  if (!line.empty() && line.back() == '\r') line.pop_back();  // scripts written with CRLF
  std::vector<std::string> words = splitWords(line);
  if (words.empty() || words[0][0] == '#') return result;
  // A copy, because the erase below moves the other words down over the first.
  const std::string word = words[0];
  words.erase(words.begin());
  // type's text (and screenshot's file) is everything after the command word and one
  // separator, spaces included.
  size_t start = line.find(word) + word.size();
  std::string rest = start < line.size() && isBlank(line[start]) ? line.substr(start + 1) : "";
  result.error = parseArguments(word, words, rest, result.command);
  result.kind = result.error.empty() ? ReplayLine::Command : ReplayLine::Bad;
  return result;
}
