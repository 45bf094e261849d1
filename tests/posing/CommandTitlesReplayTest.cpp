#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "posing/ReplayDirectory.h"

namespace {

using CommandTitles = ReplayDirectoryTest;

// Each command the program adds says in the title what it did; the keys it always had keep the
// title they always left. The cases run in order in one directory, each in a replay of its
// own: the first load finds no motion file, a later one the one Ctrl+S saved.
TEST_F(CommandTitles, EveryAddedCommandSaysWhatItDidAndTheFirstKeysKeepTheirTitle) {
  struct Case {
    const char* command;
    const char* script;  // "answer ok" comes first
    const char* title;
  };
  const Case cases[] = {
      {"F2", "key F2\n", "GLIlvan"},
      {"F3", "key F3\n", "GLIlvan"},
      {"t", "char t\n", "GLIlvan"},
      {"Space", "char space\n", "GLIlvan"},
      {"Ctrl+O with no motion saved", "ctrl down\nkey O\nctrl up\n", "No Ilvan.bvh to load"},
      {"Ctrl+S", "char k\nctrl down\nkey S\nctrl up\n", "Saved Ilvan.bvh"},
      {"Ctrl+O", "ctrl down\nkey O\nctrl up\n", "Loaded Ilvan.bvh"},
      {"Ctrl+O declined", "answer cancel\nctrl down\nkey O\nctrl up\n", "GLIlvan"},
      {"g", "char g\n", "Dropped Ilvan to the floor."},
      {"f", "char f\n", "Orbit the character on."},
      {"f twice", "char f\nchar f\n", "Orbit the character off."},
      {"p", "char p\n", "Pinned feet on."},
      {"l", "char l\n", "Joint limits on."},
      {"l twice", "char l\nchar l\n", "Joint limits off."},
      {"Ctrl+Backspace", "char ]\nctrl down\nkey BACKSPACE\nctrl up\n", "hip back to its rest orientation."},
      {"Ctrl+Shift+Backspace", "ctrl down\nshift down\nkey BACKSPACE\n", "Ilvan back to its rest pose."},
      {"a library apply", "apply Ilvan.txt\n", "Applied Ilvan.txt."},
      {"a partial apply", "char ]\napply Ilvan.txt subtree mirror blend 0.25\n",
       "Applied Ilvan.txt to hip and below, mirrored, at 25 %."},
  };
  for (const Case& c : cases) {
    const std::vector<nlohmann::json> states = run(std::string("answer ok\n") + c.script + "state\n");
    ASSERT_EQ(states.size(), 1u) << c.command;
    EXPECT_EQ(states[0]["title"], c.title) << c.command;
  }
}

}  // namespace
