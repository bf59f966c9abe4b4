#include "app/Options.h"
#include "app/Replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

int RunBayside(const std::string& args) {
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + BAYSIDE_EXE + " " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path Temp(const char* name) { return fs::temp_directory_path() / (std::string("bayside-test-") + name); }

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

TEST(Bayside, BadScenesAndOptionsExitWithTwo) {
  EXPECT_EQ(RunBayside("--headless --scene NoSuchScene --frames 1"), 2);
  EXPECT_EQ(RunBayside("--headless --scene ../data/scenes/Sandbox --frames 1"), 2);
  EXPECT_EQ(RunBayside("--frames lots"), 2);
  EXPECT_EQ(RunBayside("--no-such-option"), 2);
  const fs::path bad = Temp("bad-replay.json");
  std::ofstream(bad) << R"({ "events": [ { "frame": -1, "key": "W", "down": true } ] })";
  EXPECT_EQ(RunBayside("--headless --scene Sandbox --frames 1 --replay " + bad.string()), 2);
  fs::remove(bad);
}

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
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayParse,
    ::testing::Values(
        ReplayCase{"AllKinds", R"({"events":[{"frame":0,"key":"W","down":true},{"frame":10,"axis":"Horizontal","value":0.5},
          {"frame":20,"button":"Jump","down":true},{"frame":30,"touch":0,"phase":"began","x":100,"y":200},
          {"frame":31,"mouse":0,"x":5,"y":6},{"frame":32,"mouse":1,"down":false}]})", ""},
        ReplayCase{"NoEvents", R"({"frames":[]})", "a list \"events\""},
        ReplayCase{"NoFrame", R"({"events":[{"key":"W","down":true}]})", "event 0: needs a \"frame\""},
        ReplayCase{"KeyWithoutDown", R"({"events":[{"frame":1,"key":"W"}]})", "event 0: needs \"down\""},
        ReplayCase{"BadPhase", R"({"events":[{"frame":1,"key":"W","down":true},{"frame":2,"touch":1,"phase":"tap"}]})",
                   "event 1: unknown touch phase \"tap\""},
        ReplayCase{"NoKind", R"({"events":[{"frame":1}]})", "needs one of"}),
    [](const auto& info) { return info.param.name; });

TEST(Replay, EventsAreOrderedByFrame) {
  auto r = bayside::Replay::Parse(engine::Json::parse(R"({"events":[{"frame":5,"key":"A","down":true},
      {"frame":1,"key":"B","down":true},{"frame":5,"key":"C","down":false}]})"), "r.json");
  ASSERT_EQ(r.events().size(), 3u);
  EXPECT_EQ(r.events()[0].name, "B");
  EXPECT_EQ(r.events()[1].name, "A");  // same frame: file order
  EXPECT_EQ(r.events()[2].name, "C");
}

}  // namespace
