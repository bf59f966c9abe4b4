/*
 * Tests the game program from outside and its start-up parsing from inside. The outside tests
 * launch BAYSIDE_EXE with no display, then judge it by its exit code, its printed text and the
 * JSON state dump it writes. The inside tests call the replay parser, the option parser and the
 * preferences file check directly, mostly through tables of cases that name the expected message.
 * Scratch files come from Temp and are removed by the test that made them, so a test depends on no
 * other.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "app/Options.h"
#include "app/Replay.h"
#include "app/StartChecks.h"
#include "engine/prefs/Prefs.h"
#include "tests/testing/GameScreenshot.h"

namespace fs = std::filesystem;

namespace {

// Put in front of the shell commands so that the game finds no window system even when the tests
// run on a desktop. This also covers the runs that do not pass --headless.
const std::string NoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";

// Gives the exit code alone and discards the output. A run that did not exit normally gives -1,
// which matches none of the codes the tests expect. The shell splits args at spaces, so a path
// placed in it must not contain any.
int RunBayside(const std::string& args) {
  const std::string cmd = NoDisplay + BAYSIDE_EXE + " " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The code is -1 when the command could not be started or did not exit normally.
struct RunResult {
  int code;
  std::string output;  // stdout and stderr together
};

// Reads to the end of the stream before pclose, so the program cannot stall on a full pipe while
// the test waits for it. The exit status is known only once pclose has reaped the command.
RunResult RunBaysideOutput(const std::string& args) {
  const std::string cmd = NoDisplay + BAYSIDE_EXE + " " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Per process: ctest runs the tests of this program side by side.
fs::path Temp(const std::string& name) {
  // With process id 4321, the name "dump.json" becomes "bayside-test-4321-dump.json" in the
  // system's temporary folder.
  return fs::temp_directory_path() / ("bayside-test-" + std::to_string(::getpid()) + "-" + name);
}

// Reads in binary so that two readings can be compared byte for byte. A file that cannot be opened
// reads as no text rather than as an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The scripted end of play from outside: the game runs with no frame limit, is
// told to stop by SIGTERM mid-play, and must end as if it had quit.
TEST(Bayside, SigtermMidPlayRunsTheQuitHooksAndWritesTheDump) {
  const fs::path dump = Temp("sigterm.json");
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  // Forks and executes directly, instead of going through the shell helpers, because the test
  // needs the game's own process id to signal it. The child's standard output becomes the pipe,
  // and 127 is its exit code if the program cannot be executed.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::execl(BAYSIDE_EXE, BAYSIDE_EXE, "--scene", "Sandbox", "--dump", dump.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Waits for the first printed line, which shows that the game has come up. If the game ends
  // early, the read meets the end of the pipe and the loop stops too.
  std::string first;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') first += c;
  EXPECT_NE(first.find("running headless (no window system)"), std::string::npos) << first;
  EXPECT_NE(first.find("Ctrl-C to stop"), std::string::npos) << first;
  // Leaves the game time to play some frames, so that the signal arrives during play and the
  // dump's frame count is at least 1.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(pid, SIGTERM);
  // Drain the rest so that the game never blocks on a full pipe.
  while (::read(out[0], &c, 1) == 1) {
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A process killed by SIGTERM's default action would fail here; a normal exit means the game
  // caught the signal and finished by itself.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const engine::Json d = engine::Json::parse(Slurp(dump));
  fs::remove(dump);
  EXPECT_EQ(d["endedBy"], "SIGTERM");
  EXPECT_GE(d["frame"].get<int>(), 1);
  EXPECT_EQ(d["timeScale"], 1.0);
  // Counts the enabled probes on active objects, each of which must have seen exactly one quit.
  // The count is checked after the loop, because a dump with no probes would otherwise pass
  // without testing anything.
  int probes = 0;
  for (const auto& o : d["objects"]) {
    if (!o["active"].get<bool>()) continue;
    for (const auto& comp : o["components"])
      if (comp["type"] == "EngineProbe" && comp["enabled"].get<bool>()) {
        EXPECT_EQ(comp["fields"]["quits"], 1) << o["path"];
        ++probes;
      }
  }
  EXPECT_GE(probes, 3);
}

// The counterpart of the SIGTERM test, for a run that reaches its frame limit: five frames asked
// for, frame 5 in the dump, and "frames" as the reason for ending. The found flag makes the test
// fail if the object "First" is missing from the dump, since the check inside the loop would then
// never run.
TEST(Bayside, TheEndOfTheFramesRunsTheQuitHooksToo) {
  const fs::path dump = Temp("frames.json");
  ASSERT_EQ(RunBayside("--headless --scene Sandbox --frames 5 --dump " + dump.string()), 0);
  const engine::Json d = engine::Json::parse(Slurp(dump));
  fs::remove(dump);
  EXPECT_EQ(d["endedBy"], "frames");
  EXPECT_EQ(d["frame"], 5);
  bool found = false;
  for (const auto& o : d["objects"])
    if (o["path"] == "First") {
      found = true;
      EXPECT_EQ(o["components"][0]["fields"]["quits"], 1);
    }
  EXPECT_TRUE(found);
}

// Looks for two texts that must be absent: the "Empty CameraTarget" message in the output and
// "DummyTarget" anywhere in the dump. The exit code is asserted first, as a run that failed could
// lack both for the wrong reason.
TEST(Bayside, TheGameSceneGivesItsCameraTheHeroFromTheStart) {
  const fs::path dump = Temp("game.json");
  const RunResult r = RunBaysideOutput("--headless --scene Game --frames 3 --dump " + dump.string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("Empty CameraTarget"), std::string::npos) << r.output;
  const std::string text = Slurp(dump);
  fs::remove(dump);
  EXPECT_EQ(text.find("DummyTarget"), std::string::npos);
}

// Bad arguments must stop the program with exit code 2 and a message that names the cause. The
// scratch folder itself serves as the wrong kind of path, a folder where a file is wanted, and its
// child "nowhere" is never created.
TEST(Bayside, RefusedStartsSayWhy) {
  const fs::path dir = Temp("refused");
  fs::create_directories(dir);
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      // The list grows with the game's scenes; it starts with those sorting first.
      {"--scene NoSuchScene --frames 1", "the scenes are: Game, "},
      {"--data " + (dir / "nowhere").string() + " --frames 1", "there is no folder"},
      {"--frames 1 --dump " + dir.string(), "--dump " + dir.string() + ": " + dir.string() + " is a folder"},
      {"--frames 1 --prefs " + dir.string(), "is a folder, not a preferences file"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunBaysideOutput("--headless " + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
  // Both bad outputs are named, each with its reason.
  const RunResult both =
      RunBaysideOutput("--headless --frames 1 --dump /no/such/folder/d.json --screenshot " + dir.string());
  // Two unusable outputs are given in one command, so a check that stopped at the first would miss
  // the second message.
  EXPECT_EQ(both.code, 2);
  EXPECT_NE(both.output.find("--dump /no/such/folder/d.json: the folder /no/such/folder does not exist"),
            std::string::npos)
      << both.output;
  EXPECT_NE(both.output.find("--screenshot " + dir.string() + ": " + dir.string() + " is a folder"), std::string::npos)
      << both.output;
  fs::remove_all(dir);
}

// A headless run cannot take a screenshot; the dump is written all the same.
TEST(Bayside, AFailedScreenshotDoesNotCostTheDump) {
  const fs::path dump = Temp("noshot.json"), shot = Temp("noshot.png");
  const RunResult r = RunBaysideOutput("--headless --scene Sandbox --frames 2 --dump " + dump.string() +
                                       " --screenshot " + shot.string());
  // The code is 1 here and not the 2 of a refused start: the game ran its frames, and only one of
  // its outputs failed.
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("a screenshot needs a window"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dump));
  EXPECT_FALSE(fs::exists(shot));
  fs::remove(dump);
}

// Builds a small SQLite database with a foreign table, points the game's preferences at it, and
// expects a refusal that names that table.
TEST(Bayside, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas) {
  const fs::path db = Temp("other.db");
  // Process ids are reused, so a leftover file could already hold the table and make CREATE TABLE
  // fail.
  fs::remove(db);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(h, "CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('ada')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(h);
  // Taken after the connection is closed, so that the bytes on disk are complete before they are
  // compared with those after the run.
  const std::string before = Slurp(db);
  const RunResult r = RunBaysideOutput("--headless --scene Sandbox --frames 1 --prefs " + db.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("belongs to another program (it holds the table \"users\")"), std::string::npos) << r.output;
  EXPECT_EQ(Slurp(db), before);
  // SQLite keeps a write-ahead log beside a database under this suffix. Finding one would mean the
  // refused file had been opened for more than a look.
  EXPECT_FALSE(fs::exists(db.string() + "-wal"));
  fs::remove(db);
}

// Calls the check directly on seven paths. Four are acceptable: a store of our own, an empty file,
// a missing file, and a missing file in folders that do not exist yet. Three are refused, each for
// its own reason: a text file, a path that runs through a regular file, and a folder.
TEST(StartChecks, PrefsFilesOursMissingOrEmptyAreTakenAndTheRestRefused) {
  const fs::path dir = Temp("prefs");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path ours = dir / "ours.db", empty = dir / "empty.db", garbage = dir / "garbage.db";
  {
    // The inner scope destroys the store before the file is checked, so the check does not meet a
    // connection still open.
    engine::prefs::Store store(ours.string());
    store.SetInt("appLaunchCount", 3);
    store.Save();
  }
  std::ofstream(empty).close();
  std::ofstream(garbage) << "this is a text file, long enough to have a header";
  // A regular file standing where "file/under.db" needs a folder.
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(bayside::CheckPrefsFile(ours.string()), "");
  EXPECT_EQ(bayside::CheckPrefsFile(empty.string()), "");
  EXPECT_EQ(bayside::CheckPrefsFile((dir / "new.db").string()), "");
  EXPECT_EQ(bayside::CheckPrefsFile((dir / "made" / "on" / "demand.db").string()), "");
  EXPECT_NE(bayside::CheckPrefsFile(garbage.string()).find("not an SQLite database"), std::string::npos);
  EXPECT_NE(bayside::CheckPrefsFile((dir / "file" / "under.db").string()).find("is not a folder"), std::string::npos);
  EXPECT_NE(bayside::CheckPrefsFile(dir.string()).find("is a folder"), std::string::npos);
  // The store itself reads what the check let through.
  EXPECT_EQ(engine::prefs::Store(ours.string()).GetInt("appLaunchCount"), 3);
  fs::remove_all(dir);
}

// Searches the raw text and does not parse it, so the dump's layout counts as well: one space
// after each colon.
TEST(Bayside, HeadlessFramesAndDump) {
  const fs::path dump = Temp("dump.json");
  ASSERT_EQ(RunBayside("--headless --scene Sandbox --frames 30 --dump " + dump.string()), 0);
  std::ifstream in(dump);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  EXPECT_NE(text.find("\"frame\": 30"), std::string::npos);
  EXPECT_NE(text.find("\"path\": \"Second/Child/Grandchild\""), std::string::npos);
  EXPECT_NE(text.find("\"type\": \"EngineProbe\""), std::string::npos);
  fs::remove(dump);
}

// Covers refusals by exit code only. The second scene argument leads to a scene by a relative path
// and is refused all the same, so --scene takes a name and not a path. The replay file is valid
// JSON, but its frame of -1 is out of range.
TEST(Bayside, BadScenesAndOptionsExitWithTwo) {
  EXPECT_EQ(RunBayside("--headless --scene NoSuchScene --frames 1"), 2);
  EXPECT_EQ(RunBayside("--headless --scene ../data/scenes/Sandbox --frames 1"), 2);
  EXPECT_EQ(RunBayside("--frames lots"), 2);
  EXPECT_EQ(RunBayside("--no-such-option"), 2);
  EXPECT_EQ(RunBayside("--headless --scene Sandbox --frames 1 --ads maybe"), 2);
  const fs::path bad = Temp("bad-replay.json");
  std::ofstream(bad) << R"({ "events": [ { "frame": -1, "key": "W", "down": true } ] })";
  EXPECT_EQ(RunBayside("--headless --scene Sandbox --frames 1 --replay " + bad.string()), 2);
  fs::remove(bad);
}

// The error is a part of the expected message, so a case can quote just the words that tell it
// apart.
struct ReplayCase {
  const char* name;
  const char* json;
  const char* error;  // empty: valid
};

class ReplayParse : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayParse, AcceptsWellFormedEventsAndNamesTheBadOne) {
  const auto& c = GetParam();
  if (!*c.error) {
    EXPECT_NO_THROW(bayside::Replay::Parse(engine::Json::parse(c.json), "r.json"));
    return;
  }
  try {
    bayside::Replay::Parse(engine::Json::parse(c.json), "r.json");
    // Without this, a parse that wrongly accepted the events would leave the try block and pass.
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

// The large numbers are chosen for what narrowing would make of them. 4294967296 is 2 to the 32nd
// and would become frame 0 or touch 0, while 18446744073709551615 would become -1. 2147483647 is
// the largest 32-bit signed value and must still be accepted. Each case's name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayParse,
    ::testing::Values(
        ReplayCase{"AllKinds",
                   R"({"events":[{"frame":0,"key":"W","down":true},{"frame":10,"axis":"Horizontal","value":0.5},
          {"frame":20,"button":"Jump","down":true},{"frame":30,"touch":0,"phase":"began","x":100,"y":200},
          {"frame":31,"mouse":0,"x":5,"y":6},{"frame":32,"mouse":1,"down":false}]})",
                   ""},
        ReplayCase{"NoEvents", R"({"frames":[]})", "a list \"events\""},
        ReplayCase{"NoFrame", R"({"events":[{"key":"W","down":true}]})", "event 0: needs a \"frame\""},
        ReplayCase{"KeyWithoutDown", R"({"events":[{"frame":1,"key":"W"}]})", "event 0: needs \"down\""},
        ReplayCase{"BadPhase", R"({"events":[{"frame":1,"key":"W","down":true},{"frame":2,"touch":1,"phase":"tap"}]})",
                   "event 1: unknown touch phase \"tap\""},
        ReplayCase{"NoKind", R"({"events":[{"frame":1}]})", "needs one of"},
        // Numbers that would wrap into a small frame or an id when narrowed.
        ReplayCase{"FrameBeyondTheCounter", R"({"events":[{"frame":4294967296,"key":"W","down":true}]})",
                   "event 0: needs a \"frame\" number of 0 or more, up to 2147483647"},
        ReplayCase{"HugeFrame", R"({"events":[{"frame":18446744073709551615,"key":"W","down":true}]})",
                   "event 0: needs a \"frame\""},
        ReplayCase{"FractionalFrame", R"({"events":[{"frame":1.5,"key":"W","down":true}]})",
                   "event 0: needs a \"frame\""},
        ReplayCase{"LastFrame", R"({"events":[{"frame":2147483647,"key":"W","down":true}]})", ""},
        ReplayCase{"UnknownKey",
                   R"({"events":[{"frame":0,"key":"W","down":true},{"frame":1,"key":"Hyper","down":true}]})",
                   "r.json: event 1: unknown key \"Hyper\""},
        ReplayCase{"KeypadKey", R"({"events":[{"frame":0,"key":"KeypadMinus","down":true}]})", ""},
        // The reader refuses 1e999 itself, as not valid JSON.
        ReplayCase{"OffScreenTouch", R"({"events":[{"frame":0,"touch":0,"phase":"began","x":1e300}]})",
                   "\"x\" is off any screen"},
        ReplayCase{"TouchIdTooLarge", R"({"events":[{"frame":0,"touch":4294967296,"phase":"began"}]})",
                   "\"touch\" must be a touch id from 0 to 99"},
        ReplayCase{"NoSuchMouseButton", R"({"events":[{"frame":0,"mouse":3,"down":true}]})",
                   "\"mouse\" must be a button number"},
        ReplayCase{"Teleports", R"({"events":[{"frame":0,"teleport":"Port South Quay"},{"frame":1,"teleport":[1,2,3]}]})",
                   ""},
        ReplayCase{"TeleportToNowhere", R"({"events":[{"frame":0,"teleport":""}]})", "event 0: \"teleport\" must be"},
        ReplayCase{"TeleportToTwoNumbers", R"({"events":[{"frame":0,"teleport":[1,2]}]})", "\"teleport\" must be"},
        ReplayCase{"TeleportFarOff", R"({"events":[{"frame":0,"teleport":[1e300,0,0]}]})", "\"teleport\" must be"}),
    [](const auto& info) { return info.param.name; });

// Parsed text cannot hold them, but a replay built in code can.
TEST(Replay, NonFiniteNumbersAreRefused) {
  // The touch uses the negated value, so negative infinity is tried as well; a negated NaN is
  // still NaN.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    engine::Json axis = {{"events", {{{"frame", 0}, {"axis", "Horizontal"}, {"value", bad}}}}};
    EXPECT_THROW(bayside::Replay::Parse(axis, "r.json"), std::runtime_error);
    engine::Json touch = {{"events", {{{"frame", 0}, {"touch", 0}, {"phase", "began"}, {"x", -bad}}}}};
    try {
      bayside::Replay::Parse(touch, "r.json");
      ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("event 0: \"x\" must be a finite number"), std::string::npos) << e.what();
    }
  }
}

TEST(Replay, AxisValuesAreClampedToTheStickRange) {
  auto r = bayside::Replay::Parse(engine::Json::parse(R"({"events":[{"frame":0,"axis":"Vertical","value":5},
      {"frame":1,"axis":"Vertical","value":-2.5},{"frame":2,"axis":"Vertical","value":0.25}]})"),
                                  "r.json");
  ASSERT_EQ(r.events().size(), 3u);
  EXPECT_EQ(r.events()[0].value, 1.0f);
  EXPECT_EQ(r.events()[1].value, -1.0f);
  EXPECT_EQ(r.events()[2].value, 0.25f);
}

// The bad button is second in the file but has the earlier frame, 3 against 9. The message must
// still say event 1, which is its place in the file and not its place once sorted by frame. The
// whole text is compared, including the file name and the list of buttons.
TEST(Replay, AnUnknownButtonNamesTheFileTheEventAndTheButtonsThereAre) {
  auto r = bayside::Replay::Parse(engine::Json::parse(R"({"events":[{"frame":9,"button":"Jump","down":true},
      {"frame":3,"button":"Jmup","down":true}]})"),
                                  "run.json");
  // Stands in for the game's bindings: the predicate decides which names are known, and the list
  // passed beside it supplies the wording of the message.
  auto known = [](std::string_view n) { return n == "Jump" || n == "Fly"; };
  try {
    r.CheckButtons(known, "Jump, Fly");
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "run.json: event 1: unknown button \"Jmup\" (the buttons are Jump, Fly)");
  }
  auto good =
      bayside::Replay::Parse(engine::Json::parse(R"({"events":[{"frame":0,"button":"Fly","down":true}]})"), "r");
  EXPECT_NO_THROW(good.CheckButtons(known, ""));
}

// The same check through the whole program, against its real bindings. The expected text breaks
// off after "Jump, " so that further buttons can be added without changing the test.
TEST(Bayside, ReplayButtonsAreCheckedAgainstTheBindings) {
  const fs::path bad = Temp("button-replay.json");
  std::ofstream(bad) << R"({ "events": [ { "frame": 0, "button": "Jmup", "down": true } ] })";
  const RunResult r = RunBaysideOutput("--headless --scene Sandbox --frames 1 --replay " + bad.string());
  fs::remove(bad);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("event 0: unknown button \"Jmup\" (the buttons are Jump, "), std::string::npos) << r.output;
}

struct OptionsCase {
  const char* name;
  std::vector<const char*> args;
  const char* error;  // empty: accepted
};

class CommandLine : public ::testing::TestWithParam<OptionsCase> {};

// Builds an argument list like the one main receives, with the program name first. The vector has
// no null at its end, so the count passed with it is what marks where the arguments stop.
TEST_P(CommandLine, NumbersOutOfRangeAreRefusedNotWrapped) {
  const auto& c = GetParam();
  std::vector<char*> argv{const_cast<char*>("bayside")};
  for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
  if (!*c.error) {
    EXPECT_NO_THROW(bayside::ParseOptions(static_cast<int>(argv.size()), argv.data()));
    return;
  }
  try {
    bayside::ParseOptions(static_cast<int>(argv.size()), argv.data());
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

// The limits are tried from both sides: 2147483647 frames is accepted and 2147483648 is refused.
// 4294967296 would wrap to 0, itself a valid count, and so must be refused before narrowing. The
// seed 18446744073709551616 is one more than an unsigned 64-bit number can hold. "+5" is refused
// although the usual C conversions would read it as 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(OptionsCase{"MostFrames", {"--frames", "2147483647"}, ""},
                      OptionsCase{"NoFrames", {"--frames", "0"}, ""},
                      OptionsCase{"FramesBeyondTheCounter",
                                  {"--frames", "2147483648"},
                                  "--frames needs a whole number from 0 to 2147483647, not \"2147483648\""},
                      OptionsCase{"FramesThatWrapToZero", {"--frames", "4294967296"}, "--frames needs a whole number"},
                      OptionsCase{"FramesBeyondAnyNumber", {"--frames", "99999999999999999999999"}, "--frames needs"},
                      OptionsCase{"NegativeFrames", {"--frames", "-1"}, "--frames needs"},
                      OptionsCase{"SignedFrames", {"--frames", "+5"}, "--frames needs"},
                      OptionsCase{"SeedBeyondAnyNumber", {"--seed", "18446744073709551616"}, "--seed needs"},
                      OptionsCase{"FramesWithoutValue", {"--frames"}, "--frames needs a value"},
                      OptionsCase{"AdsThatFail", {"--ads", "fail"}, ""},
                      OptionsCase{"AdsOfNoKnownEnd", {"--ads", "skip"}, "--ads needs pay, fail or close, not \"skip\""},
                      OptionsCase{"AdsWithoutValue", {"--ads"}, "--ads needs a value"}),
    [](const auto& info) { return info.param.name; });

// Frames 5, 1, 5 come out as B, A, C. Keeping file order within a frame matters for input: a press
// and a release in the same frame would otherwise be able to change places.
TEST(Replay, EventsAreOrderedByFrame) {
  auto r = bayside::Replay::Parse(engine::Json::parse(R"({"events":[{"frame":5,"key":"A","down":true},
      {"frame":1,"key":"B","down":true},{"frame":5,"key":"C","down":false}]})"),
                                  "r.json");
  ASSERT_EQ(r.events().size(), 3u);
  EXPECT_EQ(r.events()[0].name, "B");
  EXPECT_EQ(r.events()[1].name, "A");  // same frame: file order
  EXPECT_EQ(r.events()[2].name, "C");
}

}  // namespace

namespace {

// The screenshot runner passes a saved game and a replay on to the game: the
// store is made where it was pointed, and a replay the game refuses fails the run.
TEST(ScreenshotRunner, PassesThePreferencesStoreAndTheReplayOn) {
  // The capture needs a virtual display, so the test is skipped, not failed, on a machine without
  // xvfb-run.
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path prefs = Temp("shot-prefs.db"), replay = Temp("shot-replay.json");
  // Removed first, so that finding the file afterwards shows that this run created it.
  fs::remove(prefs);
  std::ofstream(replay) << R"({ "events": [ { "frame": 0, "key": "W", "down": true } ] })";
  EXPECT_TRUE(testing_support::CaptureGame("RenderTest", 3, {prefs.string(), replay.string()}));
  EXPECT_TRUE(fs::exists(prefs));
  fs::remove(prefs);
  fs::remove(replay);
}

}  // namespace
