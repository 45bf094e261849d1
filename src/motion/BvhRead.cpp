/*
 * Reads BVH text into a capture, in one pass and by recursive descent. A Cursor hands out words
 * and keeps the current line for messages; readJoint collects the hierarchy and its channel list,
 * which readMotion then needs to know how many values a frame has and which array each goes to.
 * The first failure sets the cursor's error and returns false through every caller. Results are
 * built in a local capture and moved out on success, so a refused file leaves the caller's capture
 * as it was.
 */
#include "motion/BvhRead.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/BoneRoles.h"

namespace {

// Deeper nesting than any body has; it bounds the reader's recursion.
constexpr int bvhDepthLimit = 256;

// The line feed is left out because skip must count it and may have to stop at it. The carriage
// return counts as space, so files with CRLF line ends read the same.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Words of the text with the line each lies on.
struct Cursor {
  // Not owned: the words handed out are views into this text, so whatever must outlive it, such as
  // a joint's name, has to be copied.
  std::string_view text;
  size_t at = 0;
  int line = 1;
  std::string error;
  int lastWordLine = 1;  // the line of the last word read: where the text ends, for messages

  // Returns false so that a caller can report and leave in one statement.
  bool fail(int where, const std::string& what) {
    error = "line " + std::to_string(where) + ": " + what;
    return false;
  }

  // Skips spaces and, when crossLines, line ends; false at the end of the text (or of the line).
  bool skip(bool crossLines) {
    while (at < text.size()) {
      if (text[at] == '\n') {
        // Stops on the line feed without passing it, so later calls that stay on the line find its
        // end again.
        if (!crossLines) return false;
        ++line;
      } else if (!isSpace(text[at])) {
        return true;
      }
      ++at;
    }
    return false;
  }

  // The next word, on any later line; empty at the end of the text.
  std::string_view word(bool crossLines = true) {
    if (!skip(crossLines)) return {};
    const size_t start = at;
    while (at < text.size() && text[at] != '\n' && !isSpace(text[at])) ++at;
    lastWordLine = line;
    return text.substr(start, at - start);
  }

  // The rest of the current line, trimmed.
  std::string_view restOfLine() {
    // Leaves the cursor on the line feed, so the line number still belongs to the text returned.
    skip(false);
    const size_t start = at;
    while (at < text.size() && text[at] != '\n') ++at;
    size_t end = at;
    while (end > start && isSpace(text[end - 1])) --end;
    return text.substr(start, end - start);
  }

  bool expect(std::string_view wanted, const char* context) {
    const std::string_view got = word();
    if (got == wanted) return true;
    // At the end of the text the cursor has already run over trailing blank lines, so the message
    // names the line of the last word instead.
    return fail(got.empty() ? lastWordLine : line,
                std::string("expected \"") + std::string(wanted) + "\" " + context + ", found " +
                    (got.empty() ? std::string("the end of the file") : "\"" + std::string(got) + "\""));
  }

  // A finite number as the next word on this line (or any line when crossLines).
  bool number(double& value, const char* what, bool crossLines = false) {
    std::string_view got = word(crossLines);
    if (got.empty()) return fail(line, std::string("expected ") + what + ", found the end of the line");
    // std::from_chars does not accept a leading plus sign. A lone "+" is kept whole, so it fails
    // below as no number.
    if (got.size() > 1 && got[0] == '+') got.remove_prefix(1);
    const auto [end, status] = std::from_chars(got.data(), got.data() + got.size(), value);
    if (status == std::errc::result_out_of_range)
      return fail(line, std::string(what) + " \"" + std::string(got) + "\" is out of range");
    // The whole word must be used up: "12abc" parses as 12 but stops at "a" and is refused.
    if (status != std::errc() || end != got.data() + got.size()) {
      return fail(line, std::string("expected ") + what + ", found \"" + std::string(got) + "\"");
    }
    // std::from_chars accepts "inf" and "nan" as doubles, so these are caught here.
    if (!std::isfinite(value))
      return fail(line, std::string(what) + " \"" + std::string(got) + "\" is not a finite number");
    if (std::fabs(value) > bvhNumberLimit)
      return fail(line, std::string(what) + " \"" + std::string(got) + "\" is out of range");
    return true;
  }
};

// Matches the exact spelling, case included; kind is left unchanged when the word is none of the
// six.
bool channelKind(std::string_view word, BvhChannelKind& kind) {
  static constexpr std::array<std::pair<std::string_view, BvhChannelKind>, 6> names{
      {{"Xposition", BvhChannelKind::Xposition},
       {"Yposition", BvhChannelKind::Yposition},
       {"Zposition", BvhChannelKind::Zposition},
       {"Xrotation", BvhChannelKind::Xrotation},
       {"Yrotation", BvhChannelKind::Yrotation},
       {"Zrotation", BvhChannelKind::Zrotation}}};
  for (const auto& [name, value] : names) {
    if (word == name) {
      kind = value;
      return true;
    }
  }
  return false;
}

bool isRotation(BvhChannelKind kind) {
  return kind == BvhChannelKind::Xrotation || kind == BvhChannelKind::Yrotation || kind == BvhChannelKind::Zrotation;
}

// The block of a ROOT, JOINT or End Site whose keyword the cursor has just read.
bool readJoint(Cursor& c, BvhCapture& capture, int parent, bool endSite, int depth) {
  if (capture.joints.size() >= bvhJointLimit) {
    return c.fail(c.line, "more than " + std::to_string(bvhJointLimit) + " joints");
  }
  if (depth > bvhDepthLimit)
    return c.fail(c.line, "joints nested more than " + std::to_string(bvhDepthLimit) + " deep");
  BvhJoint joint;
  joint.parent = parent;
  joint.endSite = endSite;
  joint.line = c.line;
  // The name is the rest of the line, so it may contain spaces, and the brace may end that line or
  // follow as the next word: "Left Leg {" gives "Left Leg". For an end site the text is looked at
  // for the brace and otherwise dropped.
  std::string_view name = c.restOfLine();
  bool braceRead = false;
  if (name.size() >= 1 && name.back() == '{') {
    name.remove_suffix(1);
    while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
    braceRead = true;
  }
  if (!endSite) {
    if (name.empty()) return c.fail(joint.line, "a joint without a name");
    joint.name = std::string(name);
  }
  if (!braceRead && !c.expect("{", "to open the joint's block")) return false;
  if (!c.expect("OFFSET", "at the start of the joint's block")) return false;
  if (!c.number(joint.offset.x, "an offset") || !c.number(joint.offset.y, "an offset") ||
      !c.number(joint.offset.z, "an offset")) {
    return false;
  }
  // The index is taken before the push, and the joint is stored before its block is read. That
  // puts parents ahead of their children, as bvhWorldPose requires. Joints are referred to by
  // index because a later push can move the vector's elements.
  const int index = static_cast<int>(capture.joints.size());
  if (parent >= 0) capture.joints[static_cast<size_t>(parent)].children.push_back(index);
  capture.joints.push_back(std::move(joint));
  for (;;) {
    // Moves to the next word first, so that where is the line of that word, or of the last word
    // read if the text has ended.
    c.skip(true);
    const int where = c.at < c.text.size() ? c.line : c.lastWordLine;
    const std::string_view word = c.word();
    if (word == "}") break;
    if (word == "CHANNELS" && !endSite) {
      double count = 0.0;
      if (!c.number(count, "a channel count")) return false;
      // The range is checked while the count is still a double, so the conversion to int below is
      // exact; 2.5 and 7 are both refused.
      if (count != std::floor(count) || count < 0.0 || count > 6.0) {
        return c.fail(c.line, "a joint has a whole number of channels from 0 to 6");
      }
      for (int k = 0; k < static_cast<int>(count); ++k) {
        // Stays on the line, so a list that is too short is reported here and does not take the
        // next line's keyword for a channel.
        const std::string_view channel = c.word(false);
        BvhChannelKind kind{};
        if (!channelKind(channel, kind)) {
          return c.fail(c.line, "CHANNELS declares " + std::to_string(static_cast<int>(count)) + " channels but " +
                                    (channel.empty() ? std::string("the line ends after ") + std::to_string(k)
                                                     : "\"" + std::string(channel) + "\" is not a channel name"));
        }
        // Appending in reading order, across all joints, yields the order in which a frame lists
        // its values. The two totals kept beside it are the strides bvhFramePose uses to find a
        // frame.
        capture.channels.push_back({index, kind});
        ++(isRotation(kind) ? capture.rotationChannels : capture.positionChannels);
      }
      if (!c.word(false).empty()) return c.fail(c.line, "CHANNELS lists more channels than its count");
    } else if ((word == "JOINT" || word == "End") && !endSite) {
      if (word == "End" && !c.expect("Site", "after \"End\"")) return false;
      // An end site is read by the same function; its flag makes CHANNELS, JOINT and End
      // unexpected words inside it.
      if (!readJoint(c, capture, index, word == "End", depth + 1)) return false;
    } else {
      return c.fail(where, word.empty() ? "the hierarchy ends before its joint blocks are closed"
                                        : "unexpected \"" + std::string(word) + "\" in a joint's block");
    }
  }
  return true;
}

bool readMotion(Cursor& c, BvhCapture& capture) {
  if (!c.expect("MOTION", "after the hierarchy")) return false;
  if (!c.expect("Frames:", "after MOTION")) return false;
  double frames = 0.0;
  if (!c.number(frames, "a frame count")) return false;
  // Bounding the value first keeps the later conversions to size_t exact.
  if (frames != std::floor(frames) || frames < 1.0 || frames > 1e9) {
    return c.fail(c.line, "the frame count must be a whole number from 1");
  }
  size_t joints = 0;
  // End sites have no channels, so they do not count towards the frame limit.
  for (const BvhJoint& joint : capture.joints) joints += joint.endSite ? 0 : 1;
  if (frames > static_cast<double>(motionFrameLimit(joints))) {
    return c.fail(c.line, std::to_string(static_cast<size_t>(frames)) + " frames are more than a motion of " +
                              std::to_string(joints) + (joints == 1 ? " joint" : " joints") + " may hold: at most " +
                              std::to_string(motionFrameLimit(joints)) + " (" + std::to_string(motionKeyLimit) +
                              " bone keys, frames times joints)");
  }
  if (!c.expect("Frame", "after the frame count") || !c.expect("Time:", "after \"Frame\"")) return false;
  if (!c.number(capture.frameTime, "a frame time")) return false;
  if (!(capture.frameTime > 0.0)) return c.fail(c.line, "the frame time must be more than 0 seconds");
  capture.frameCount = static_cast<size_t>(frames);
  const size_t values = capture.channels.size();
  // Each value takes at least two bytes: never reserve more than the text could hold.
  const size_t room = values == 0 ? capture.frameCount : (c.text.size() - c.at) / (2 * values) + 1;
  // With 600 characters left and 6 channels, room is 600 / 12 + 1 = 51, so a header that declares
  // a million frames reserves space for 51. This affects the reservation alone; the loop still
  // demands every declared frame.
  const size_t reserved = std::min(capture.frameCount, room);
  capture.rotations.reserve(reserved * static_cast<size_t>(capture.rotationChannels));
  capture.positions.reserve(reserved * static_cast<size_t>(capture.positionChannels));
  for (size_t frame = 0; frame < capture.frameCount; ++frame) {
    // Before the first frame this drops whatever follows the frame time on its line. After that
    // the cursor already stands at a line's end, and the skip below passes blank lines between
    // frames.
    c.restOfLine();
    if (!c.skip(true)) {
      return c.fail(c.lastWordLine, "the file ends after " + std::to_string(frame) + " of the " +
                                        std::to_string(capture.frameCount) + " frames it declares");
    }
    const int where = c.line;
    for (size_t k = 0; k < values; ++k) {
      double value = 0.0;
      // Looks for a value before reading it, so that a short line is reported with its counts and
      // not as a malformed number.
      if (!c.skip(false)) {
        return c.fail(where, "frame " + std::to_string(frame + 1) + " has " + std::to_string(k) +
                                 " values; the hierarchy has " + std::to_string(values) + " channels");
      }
      if (!c.number(value, "a channel value")) return false;
      // The channel's kind picks the array, so each array keeps the channel order that
      // bvhFramePose steps through.
      if (isRotation(capture.channels[k].kind)) {
        capture.rotations.push_back(static_cast<float>(value));
      } else {
        capture.positions.push_back(value);
      }
    }
    if (c.skip(false)) {
      return c.fail(where, "frame " + std::to_string(frame + 1) + " has more values than the hierarchy's " +
                               std::to_string(values) + " channels");
    }
  }
  return true;
}

}  // namespace

// Skeletons with fewer joints than humanBoneCount are limited as if they had that many, which also
// keeps the divisor above zero for a count of 0.
size_t motionFrameLimit(size_t joints) { return motionKeyLimit / std::max<size_t>(joints, humanBoneCount); }

bool parseBvh(std::string_view text, BvhCapture& capture, std::string& error) {
  Cursor c{text, 0, 1, {}};
  BvhCapture read;
  // The && chain stops at the first failing step, so c.error describes that one.
  const bool ok = c.expect("HIERARCHY", "at the start of the file") && c.expect("ROOT", "after HIERARCHY") &&
                  readJoint(c, read, -1, false, 0) && readMotion(c, read);
  if (!ok) {
    error = c.error;
    return false;
  }
  capture = std::move(read);
  return true;
}

FileReadResult readBvhFile(const std::string& path, BvhCapture& capture, std::string& error) {
  BvhCapture read;
  {
    // The inner block frees the file's bytes before the capture is handed over; nothing in the
    // capture points into them, as names are copied and numbers converted.
    std::vector<uint8_t> bytes;
    const FileReadResult result = readRegularFile(path, bvhFileLimit, bytes, error);
    if (result != FileReadResult::Read) return result;
    if (!parseBvh(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), read, error)) {
      // The parser knows just line numbers, so the path is put in front here. An error from
      // readRegularFile is passed on as it came.
      error = path + ": " + error;
      return FileReadResult::Refused;
    }
  }
  capture = std::move(read);
  return FileReadResult::Read;
}
