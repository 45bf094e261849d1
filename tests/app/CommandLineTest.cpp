/*
 * Runs two argument parsers over tables of argument lists, then starts the built programs
 * themselves, and last checks which archive is the default. The parser tests give each row fresh
 * options and an error string; a row that expects an error is finished once the refusal is
 * checked, so its remaining columns are mere fillers. The program test needs the environment
 * variable GLILVAN_BUILD_DIR and is skipped without it. It and the default archive test each work
 * in a temporary directory of their own. The latter also changes the current directory of the
 * whole test process and restores it before it deletes its files.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using Arguments = std::vector<std::string>;

// A good row states the expected value of each listed option, not just of those it passes, so the
// table also pins the defaults: a row that sets the pose alone still checks that panel, help and
// version stay false.
TEST(CommandLine, GlilvanArguments) {
  struct Case {
    Arguments arguments;
    std::string archive;  // expected; ignored when error is set
    // Tells a default from the same path typed by the user: no arguments and the single argument
    // ilvan2.bin both give the path ilvan2.bin, but the flag is false for the first and true for
    // the second.
    bool archiveNamed;
    std::string pose;
    std::string map;
    bool panel;
    bool help;
    bool version;
    std::string error;  // a part of the expected error, or empty when the arguments are good
  };
  // After "--" even a name that starts with dashes is taken as the archive, and so is a lone "-".
  // A map is accepted beside hero.GLB as well as hero.gltf, so the extension's case does not
  // matter, but it is refused beside x.bin and when no archive is named.
  const Case cases[] = {
      {{}, "ilvan2.bin", false, "Ilvan.txt", "", false, false, false, ""},
      {{"other.bin"}, "other.bin", true, "Ilvan.txt", "", false, false, false, ""},
      {{"--pose", "poses/a.txt", "dir/x.bin"}, "dir/x.bin", true, "poses/a.txt", "", false, false, false, ""},
      {{"x.bin", "--pose", "a.txt", "--panel"}, "x.bin", true, "a.txt", "", true, false, false, ""},
      {{"--map", "m.json", "hero.GLB"}, "hero.GLB", true, "Ilvan.txt", "m.json", false, false, false, ""},
      {{"--map", "m.json", "hero.gltf"}, "hero.gltf", true, "Ilvan.txt", "m.json", false, false, false, ""},
      {{"ilvan2.bin"}, "ilvan2.bin", true, "Ilvan.txt", "", false, false, false, ""},
      {{"--help"}, "ilvan2.bin", false, "Ilvan.txt", "", false, true, false, ""},
      {{"-h"}, "ilvan2.bin", false, "Ilvan.txt", "", false, true, false, ""},
      {{"--version"}, "ilvan2.bin", false, "Ilvan.txt", "", false, false, true, ""},
      {{"--", "--odd.bin"}, "--odd.bin", true, "Ilvan.txt", "", false, false, false, ""},
      {{"-"}, "-", true, "Ilvan.txt", "", false, false, false, ""},
      {{"--pose"}, "", false, "", "", false, false, false, "--pose needs a value"},
      {{"--map"}, "", false, "", "", false, false, false, "--map needs a value"},
      {{"--reference"}, "", false, "", "", false, false, false, "--reference needs a value"},
      {{"--bogus"}, "", false, "", "", false, false, false, "unknown option --bogus"},
      {{"-p", "a.txt"}, "", false, "", "", false, false, false, "unknown option -p"},
      {{"a.bin", "b.bin"}, "", false, "", "", false, false, false, "only one ARCHIVE"},
      {{"--map", "m.json"}, "", false, "", "", false, false, false, "--map needs a glTF model"},
      {{"--map", "m.json", "x.bin"}, "", false, "", "", false, false, false, "--map needs a glTF model"},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the joined arguments tell which one failed.
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    GlilvanOptions options;
    std::string error;
    const bool parsed = parseGlilvanArguments(c.arguments, options, error);
    if (!c.error.empty()) {
      EXPECT_FALSE(parsed);
      // Looking for a part of the message leaves the text around it free to change; the program
      // test below compares some messages in full.
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    // A good row that is refused ends the whole test here, because its options would be
    // meaningless to compare; the checks below it let the loop go on.
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(options.archivePath, c.archive);
    EXPECT_EQ(options.archiveNamed, c.archiveNamed);
    EXPECT_EQ(options.posePath, c.pose);
    EXPECT_EQ(options.mapPath, c.map);
    EXPECT_EQ(options.panel, c.panel);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
  }
}

// --fit names a keypoint file and --person its person (from 0, default 0); --person alone or
// with anything but a whole number from 0 is refused.
TEST(CommandLine, FitTakesAKeypointFileAndAPerson) {
  struct Case {
    std::vector<std::string> arguments;
    const char* fit;
    int person;
    const char* error;  // empty: parsed
  };
  // The second row gives --person before --fit, so a parser must not refuse --person just because
  // --fit has not come yet. In "--person -1" the -1 is read as the option's value and refused as a
  // number, not reported as an unknown option.
  const Case cases[] = {
      {{"--fit", "k.json"}, "k.json", 0, ""},
      {{"--person", "2", "--fit", "k.json", "x.bin"}, "k.json", 2, ""},
      {{"--fit"}, "", 0, "--fit needs a value"},
      {{"--person", "1"}, "", 0, "--person needs --fit"},
      {{"--fit", "k.json", "--person", "-1"}, "", 0, "--person: expected a whole number from 0"},
      {{"--fit", "k.json", "--person", "one"}, "", 0, "--person: expected a whole number from 0"},
  };
  for (const Case& c : cases) {
    GlilvanOptions options;
    std::string error;
    const bool parsed = parseGlilvanArguments(c.arguments, options, error);
    // The label takes the first argument, so each row must have at least one: front() on an empty
    // vector is undefined.
    EXPECT_EQ(parsed, std::string(c.error).empty()) << c.arguments.front();
    // Branches on the result, not on the row, so a row that is wrongly accepted still has its
    // fields compared after the failure above is reported.
    if (!parsed) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(options.fitPath, c.fit);
    EXPECT_EQ(options.fitPerson, c.person);
  }
}

// The blank in the path must survive, since an argument is one element of the list and is not
// split again.
TEST(CommandLine, GlilvanTakesAReferenceImage) {
  GlilvanOptions options;
  std::string error;
  ASSERT_TRUE(parseGlilvanArguments({"--reference", "photos/a b.jpg", "x.bin"}, options, error)) << error;
  EXPECT_EQ(options.referencePath, "photos/a b.jpg");
  EXPECT_EQ(options.archivePath, "x.bin");
}

// The plain argument is the script here, while the archive needs its own option; for glilvan the
// plain argument is the archive.
TEST(CommandLine, ReplayArguments) {
  struct Case {
    Arguments arguments;
    int width;
    int height;
    std::string archive;
    bool archiveNamed;
    std::string pose;
    std::string script;
    std::string error;
  };
  // The size rows mark the limits: 1 and 4096 are accepted for both sides, 0 and 4097 are refused.
  // The separator may be x or X, and the text must fit the form to its end, so "640x", "+640x480"
  // and "640x480x2" fail. 99999999999 does not fit a 32-bit int and must be refused, not wrapped
  // into range. The --help row has no column for the flag and shows just that parsing succeeds
  // with the defaults.
  const Case cases[] = {
      {{}, 640, 480, "ilvan2.bin", false, "Ilvan.txt", "", ""},
      {{"s.replay"}, 640, 480, "ilvan2.bin", false, "Ilvan.txt", "s.replay", ""},
      {{"--size", "1920x1080", "--archive", "a.bin", "--pose", "p.txt", "s"},
       1920,
       1080,
       "a.bin",
       true,
       "p.txt",
       "s",
       ""},
      {{"--size", "1x1"}, 1, 1, "ilvan2.bin", false, "Ilvan.txt", "", ""},
      {{"--size", "4096X4096"}, 4096, 4096, "ilvan2.bin", false, "Ilvan.txt", "", ""},
      {{"--archive", "ilvan2.bin"}, 640, 480, "ilvan2.bin", true, "Ilvan.txt", "", ""},
      {{"--help"}, 640, 480, "ilvan2.bin", false, "Ilvan.txt", "", ""},
      {{"--size", "0x480"}, 0, 0, "", false, "", "", "expected WxH"},
      {{"--size", "640x4097"}, 0, 0, "", false, "", "", "expected WxH"},
      {{"--size", "640"}, 0, 0, "", false, "", "", "expected WxH"},
      {{"--size", "640x"}, 0, 0, "", false, "", "", "expected WxH"},
      {{"--size", "+640x480"}, 0, 0, "", false, "", "", "expected WxH"},
      {{"--size", "640x480x2"}, 0, 0, "", false, "", "", "expected WxH"},
      {{"--size", "99999999999x1"}, 0, 0, "", false, "", "", "expected WxH"},
      {{"--size"}, 0, 0, "", false, "", "", "--size needs a value"},
      {{"--archive"}, 0, 0, "", false, "", "", "--archive needs a value"},
      {{"--panel"}, 0, 0, "", false, "", "", "unknown option --panel"},
      {{"a", "b"}, 0, 0, "", false, "", "", "only one SCRIPT"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    ReplayOptions options;
    std::string error;
    const bool parsed = parseReplayArguments(c.arguments, options, error);
    if (!c.error.empty()) {
      EXPECT_FALSE(parsed);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(options.width, c.width);
    EXPECT_EQ(options.height, c.height);
    EXPECT_EQ(options.archivePath, c.archive);
    EXPECT_EQ(options.archiveNamed, c.archiveNamed);
    EXPECT_EQ(options.posePath, c.pose);
    EXPECT_EQ(options.scriptPath, c.script);
  }
}

// Copies the stream buffer in one go, with binary mode keeping the bytes as written. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The programs' exit statuses and what they print, run from a fresh directory that holds no
// archive. A usage error prints what is wrong, the usage lines alone (not the keys) and where
// help is, on stderr.
TEST(CommandLine, ProgramsExitWithTheStatusOfTheirArguments) {
  const char* build = std::getenv("GLILVAN_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "GLILVAN_BUILD_DIR is not set";
  std::string pattern = (std::filesystem::temp_directory_path() / "glilvan-cli-XXXXXX").string();
  // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and pattern
  // holds the real directory name afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::string glilvanTail = glilvanUsage() + "Try 'glilvan --help'.\n";
  const std::string replayTail = replayUsage() + "Try 'glilvan-replay --help'.\n";
  struct Case {
    // The shell sees this text directly after the quoted build directory and a slash, so a row can
    // quote its own arguments, as the one with the reference image does.
    std::string command;  // run in dir, program names relative to the build tree
    int status;
    std::string out;  // a part of standard output, or empty for none expected
    std::string err;  // a part of standard error, or empty for any
    bool wholeErr;    // err is all of standard error
  };
  // Status 2 stands for arguments that are refused and 1 for arguments that parse but name a file
  // that cannot be used. The map row gives 2 although m.json does not exist, because the archive's
  // name alone rules it out.
  const Case cases[] = {
      {"glilvan --help", 0, "F12: Saves", "", false},
      {"glilvan --version", 0, "glilvan 1.", "", false},
      {"glilvan --bogus", 2, "", "glilvan: unknown option --bogus\n" + glilvanTail, true},
      {"glilvan --pose", 2, "", "glilvan: --pose needs a value\n" + glilvanTail, true},
      {"glilvan a.bin b.bin", 2, "", "glilvan: only one ARCHIVE can be given (also got b.bin)\n" + glilvanTail, true},
      {"glilvan --map m.json ilvan2.bin", 2, "", "--map needs a glTF model", false},
      {"glilvan missing.bin", 1, "", "missing.bin", false},
      {"glilvan --help", 0, "[--reference IMAGE]", "", false},
      // A refused reference image ends the start with its reason, before any window.
      {"glilvan --reference notes.png '" + std::string(build) + "/ilvan2.bin'", 1, "",
       "glilvan: notes.png: not a PNG or JPEG image\n", false},
      // No archive here and none installed beside the build tree's programs.
      {"glilvan", 1, "", "ilvan2.bin", false},
      {"glilvan-replay --help", 0, "usage: glilvan-replay", "", false},
      {"glilvan-replay --bogus", 2, "", "glilvan-replay: unknown option --bogus\n" + replayTail, true},
      {"glilvan-replay --size", 2, "", "glilvan-replay: --size needs a value\n" + replayTail, true},
      {"glilvan-replay a b", 2, "", "glilvan-replay: only one SCRIPT can be given (also got b)\n" + replayTail, true},
      {"glilvan-replay --archive missing.bin", 1, "", "missing.bin", false},
      {"ilvan-archive --help", 0, "usage: ilvan-archive sample OUT", "", false},
  };
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a program reads it.
  std::ofstream(dir / "notes.png") << "not a picture\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The cd happens in the child shell, so the test's own directory stays as it was. The
    // offscreen driver lets SDL start without a display, and input from /dev/null keeps a program
    // from waiting on the terminal. Each row overwrites out and err, so they must be read before
    // the next one runs.
    const std::string command = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=offscreen '" + build + "'/" + c.command +
                                " </dev/null >out 2>err";
    const int raw = std::system(command.c_str());
    // system returns a wait status, not the exit status: on Linux an exit with 2 comes back as
    // 512. WEXITSTATUS has a meaning only after WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status);
    const std::string out = readText(dir / "out");
    const std::string err = readText(dir / "err");
    if (c.out.empty()) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_NE(out.find(c.out), std::string::npos) << out;
    }
    if (c.wholeErr) {
      EXPECT_EQ(err, c.err);
    } else if (!c.err.empty()) {
      EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
  }
  std::filesystem::remove_all(dir);
}

// With no archive named, the current directory's ilvan2.bin wins whatever it is (the start-up
// then refuses one that is not a file), and the installed sample is taken only when there is
// none here.
TEST(CommandLine, DefaultArchiveIsTheCurrentDirectorysElseTheInstalledOne) {
  std::string pattern = (std::filesystem::temp_directory_path() / "glilvan-default-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  // One directory plays the current one and the other the installed data, so each can hold its own
  // ilvan2.bin or lack it.
  const std::filesystem::path here = dir / "here";
  const std::filesystem::path data = dir / "share";
  std::filesystem::create_directories(here);
  std::filesystem::create_directories(data);
  // The current directory belongs to the process, so later tests would inherit the change.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(here);
  // A full path, whereas the local archive is expected as the bare name; the result therefore
  // shows which of the two was chosen.
  const std::string installed = (data / "ilvan2.bin").string();
  enum class Kind { Nothing, File, Directory, DanglingLink };
  // Makes path be of that kind.
  const auto make = [&dir](const std::filesystem::path& path, Kind kind) {
    // Clears what the previous row left. It accepts a missing path and removes a link itself, not
    // its target; for Nothing this is the whole work.
    std::filesystem::remove_all(path);
    if (kind == Kind::File) std::ofstream(path) << "x";
    if (kind == Kind::Directory) std::filesystem::create_directory(path);
    // The target is never created, so the link is there but following it finds nothing. A check
    // that follows links would take the local archive for absent and wrongly pick the installed
    // one.
    if (kind == Kind::DanglingLink) std::filesystem::create_symlink(dir / "gone", path);
  };
  struct Case {
    Kind here;
    Kind installed;
    std::string dataDirectory;
    std::string expected;
  };
  const Case cases[] = {
      {Kind::Nothing, Kind::File, data.string(), installed},
      {Kind::Nothing, Kind::Nothing, data.string(), "ilvan2.bin"},
      {Kind::Nothing, Kind::Directory, data.string(), "ilvan2.bin"},
      {Kind::Nothing, Kind::File, "", "ilvan2.bin"},
      {Kind::File, Kind::File, data.string(), "ilvan2.bin"},
      {Kind::Directory, Kind::File, data.string(), "ilvan2.bin"},
      {Kind::DanglingLink, Kind::File, data.string(), "ilvan2.bin"},
  };
  for (const Case& c : cases) {
    // The tens digit is the kind here and the units digit the installed kind, so 21 means a
    // directory here and a file installed. The first and fourth rows both show 1, as they differ
    // in the data directory alone.
    SCOPED_TRACE(static_cast<int>(c.here) * 10 + static_cast<int>(c.installed));
    make(here / "ilvan2.bin", c.here);
    make(data / "ilvan2.bin", c.installed);
    EXPECT_EQ(defaultArchivePath(c.dataDirectory), c.expected);
  }
  // Must come before the removal, or the process would be left standing in a deleted directory.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
