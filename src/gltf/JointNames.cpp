/*
 * Turns a joint's name into what it says of the body: a part with its side, a helper mark, an
 * eye's side or a finger. The four public functions each split the name with words() and judge the
 * lower-case words against fixed tables, so a change to the splitting moves all their answers.
 * Helper words count against a name in all four, whatever else it says. They keep no state between
 * calls and need no order; a name that says nothing useful gives a default value, not an error.
 */
#include "gltf/JointNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace {

// The is* functions of cctype are undefined for negative values, which a signed char holds for
// bytes above 127 such as those of UTF-8 letters; hence the cast here and at tolower.
bool isUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool isLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Lower-case words of a name; digits are dropped.
std::vector<std::string> words(const std::string& name) {
  std::vector<std::string> result;
  std::string word;
  // Empty words are skipped, so a run of separators such as "_01_" adds nothing to the result.
  auto flush = [&] {
    if (!word.empty()) result.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (!isAlpha(c)) {
      flush();
      continue;
    }
    const bool lowerToUpper = i > 0 && isLower(name[i - 1]) && isUpper(c);
    // Splits before the last capital of a run when a small letter follows it: "LForearm" gives
    // "l", "forearm", and "IKHand" gives "ik", "hand". Without it the side or helper word would be
    // lost inside a longer one.
    const bool acronymEnd = i > 0 && isUpper(name[i - 1]) && isUpper(c) && i + 1 < name.size() && isLower(name[i + 1]);
    if (lowerToUpper || acronymEnd || (i > 0 && isDigit(name[i - 1]))) flush();
    word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // The last word has no separator after it to close it.
  flush();
  return result;
}

// Words of twist, roll, IK, control and helper joints.
constexpr std::array<std::string_view, 10> helperWords{"twist", "roll",    "ik",     "pole", "target",
                                                       "ctrl",  "control", "helper", "aux",  "adjust"};
// Words of the other joints the mapping leaves to their ancestors: ends, fingers, the face,
// clothing.
constexpr std::array<std::string_view, 22> otherWords{"end",    "nub",   "tip",    "top",    "thumb",  "index",
                                                      "middle", "ring",  "pinky",  "little", "finger", "fingers",
                                                      "eye",    "jaw",   "tongue", "teeth",  "breast", "bust",
                                                      "hair",   "skirt", "cape",   "weapon"};

// Matches whole words only, so "ring" in the list does not catch "spring".
template <size_t N>
bool isOneOf(const std::string& word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) { return contains(text, part); });
}

// The first match wins, so the order matters: "forearm" and "upperarm" come before plain "arm",
// "upleg" before plain "leg". joined is the words run together without sides, so "LeftUpLeg" gives
// "upleg" and is found though it was split. Short words such as "arm", "leg", "hip" and "ball" are
// looked up whole in rest, since as substrings they would turn up inside unrelated words
// ("armature").
BodyPart partOf(const std::string& joined, const std::vector<std::string>& rest) {
  const auto hasWord = [&](std::string_view w) { return std::find(rest.begin(), rest.end(), w) != rest.end(); };
  if (containsAny(joined, {"forearm", "lowerarm", "elbow"})) return BodyPart::ForeArm;
  if (containsAny(joined, {"upperarm", "uparm", "humerus"})) return BodyPart::UpperArm;
  if (containsAny(joined, {"hand", "wrist", "palm"})) return BodyPart::Hand;
  if (containsAny(joined, {"clavicle", "collar"})) return BodyPart::Clavicle;
  if (containsAny(joined, {"shoulder", "shldr"})) return BodyPart::Shoulder;
  if (containsAny(joined, {"upperleg", "upleg", "thigh", "femur"})) return BodyPart::UpperLeg;
  if (containsAny(joined, {"lowerleg", "calf", "shin", "knee"})) return BodyPart::LowerLeg;
  if (contains(joined, "toe") || hasWord("ball")) return BodyPart::Toe;
  if (containsAny(joined, {"foot", "ankle"})) return BodyPart::Foot;
  if (hasWord("arm")) return BodyPart::Arm;
  if (hasWord("leg")) return BodyPart::Leg;
  if (containsAny(joined, {"hips", "pelvis"}) || hasWord("hip")) return BodyPart::Hips;
  if (contains(joined, "neck")) return BodyPart::Neck;
  if (contains(joined, "head")) return BodyPart::Head;
  if (containsAny(joined, {"spine", "chest", "torso", "abdomen", "waist", "belly"})) return BodyPart::Spine;
  return BodyPart::Other;
}

}  // namespace

JointKind classifyJointName(const std::string& name) {
  JointKind kind;
  std::vector<std::string> rest;
  std::string joined;
  for (const std::string& word : words(name)) {
    // One such word settles the name: "RightHandIndex1" holds "hand", but "index" keeps it from
    // being taken for the hand.
    if (isOneOf(word, helperWords) || isOneOf(word, otherWords)) return {};
    // Sides stay out of joined so that they cannot part a compound: "Up_L_Leg" still gives
    // "upleg". If a name holds two sides, the last one counts.
    if (word == "l" || word == "left") {
      kind.side = BodySide::Left;
    } else if (word == "r" || word == "right") {
      kind.side = BodySide::Right;
    } else {
      rest.push_back(word);
      joined += word;
    }
  }
  kind.part = partOf(joined, rest);
  // Central parts must have no side and the others must have one: "LeftHip" and a bare "Hand" both
  // come back as Other, Middle. An unknown part with a side passes the test and keeps its side.
  const bool central = kind.part == BodyPart::Hips || kind.part == BodyPart::Spine || kind.part == BodyPart::Neck ||
                       kind.part == BodyPart::Head;
  // A sided hip or spine joint is a helper of a limb, and a limb joint needs a side.
  if (central != (kind.side == BodySide::Middle)) return {};
  return kind;
}

// Narrower than an Other from classifyJointName, which finger, face and end joints get as well.
bool isHelperJoint(const std::string& name) {
  const std::vector<std::string> all = words(name);
  return std::any_of(all.begin(), all.end(), [](const std::string& word) { return isOneOf(word, helperWords); });
}

BodySide eyeSideOf(const std::string& name) {
  BodySide side = BodySide::Middle;
  bool eye = false;
  for (const std::string& word : words(name)) {
    // Lids, brows and lashes may carry both "eye" and a side, yet are not the eye itself.
    if (isOneOf(word, helperWords) || word == "lid" || word == "brow" || word == "lash" || word == "end") {
      return BodySide::Middle;
    }
    eye = eye || word == "eye" || word == "eyeball";
    if (word == "l" || word == "left") side = BodySide::Left;
    if (word == "r" || word == "right") side = BodySide::Right;
  }
  // Decided after the last word, since the side may stand before or after "eye". An eye without a
  // side gives Middle too.
  return eye ? side : BodySide::Middle;
}

FingerName fingerOfName(const std::string& name) {
  FingerName result;
  constexpr std::array<std::pair<std::string_view, Finger>, 11> fingerWords{{{"thumb", Finger::Thumb},
                                                                             {"index", Finger::Index},
                                                                             {"pointer", Finger::Index},
                                                                             {"forefinger", Finger::Index},
                                                                             {"middle", Finger::Middle},
                                                                             {"mid", Finger::Middle},
                                                                             {"ring", Finger::Ring},
                                                                             {"pinky", Finger::Pinky},
                                                                             {"pinkie", Finger::Pinky},
                                                                             {"little", Finger::Pinky},
                                                                             {"small", Finger::Pinky}}};
  for (const std::string& word : words(name)) {
    // Drops whatever earlier words had set, side and flags included.
    if (isOneOf(word, helperWords)) return {};
    const auto found =
        std::find_if(fingerWords.begin(), fingerWords.end(), [&](const auto& entry) { return entry.first == word; });
    if (found != fingerWords.end()) result.finger = found->second;
    if (word == "l" || word == "left") result.side = BodySide::Left;
    if (word == "r" || word == "right") result.side = BodySide::Right;
    result.metacarpal = result.metacarpal || word == "metacarpal" || word == "carpal" || word == "meta" ||
                        word == "palm";
    // End joints are flagged here, not turned away as in classifyJointName, so the finger and side
    // are still reported: "index_end_l" gives Index, Left and end.
    result.end = result.end || word == "end" || word == "nub" || word == "tip";
  }
  return result;
}
