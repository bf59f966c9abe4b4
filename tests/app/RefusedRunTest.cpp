// A run that is refused writes nothing: every option, the scene and the whole
// replay are checked before the store opens, and a scene that fails to load
// leaves the store as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/Options.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;

namespace {

fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / ("bayside-refused-" + std::to_string(::getpid()) + "-" + name);
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? Slurp(e.path()) : "(folder)";
  return files;
}

struct RunResult {
  int code = -1;
  std::string output;
};

// The game started in `dir`, with its data home there too, so that a store it
// makes by default is seen.
RunResult RunIn(const fs::path& dir, const std::string& args) {
  const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" +
                          (dir / "home").string() + "' " + BAYSIDE_EXE + " --headless --frames 1 " + args + " 2>&1";
  RunResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

class RefusedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = Temp(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home");
    // One of our stores as a killed game leaves it: its latest saves still in its -wal file.
    if (const pid_t child = ::fork(); child == 0) {
      engine::prefs::Store s((dir_ / "crashed.db").string());
      s.SetInt("v1_3_MoneyPlayerInfo", 4242);
      s.Save();
      ::_exit(0);  // no close: the -wal and -shm files stay
    } else {
      int status = 0;
      ::waitpid(child, &status, 0);
    }
    {
      engine::prefs::Store s((dir_ / "closed.db").string());
      s.SetInt("appLaunchCount", 3);
      s.Save();
    }
    // Another program's databases in WAL mode, one closed, one held open with its commits in its log.
    sqlite3* db = nullptr;
    sqlite3_open((dir_ / "other-wal.db").c_str(), &db);
    Exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('ada')");
    sqlite3_close(db);
    sqlite3_open((dir_ / "other-live.db").c_str(), &live_);
    Exec(live_, "PRAGMA journal_mode=WAL; CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('ada')");

    std::ofstream(dir_ / "button.json") << R"({ "events": [ { "frame": 0, "button": "Jmup", "down": true } ] })";
    std::ofstream(dir_ / "frame.json") << R"({ "events": [ { "frame": -1, "key": "W", "down": true } ] })";
    // Game data whose one scene names a template that is not there: refused while loading.
    fs::create_directories(dir_ / "broken" / "scenes");
    std::ofstream(dir_ / "broken" / "scenes" / "Broken.json") << R"({ "objects": [ { "template": "NoSuchThing" } ] })";
  }
  void TearDown() override {
    sqlite3_close(live_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  sqlite3* live_ = nullptr;
};

TEST_F(RefusedRun, LeavesNoNewOrChangedFile) {
  ASSERT_TRUE(fs::exists(dir_ / "crashed.db-wal") && fs::file_size(dir_ / "crashed.db-wal") > 0);
  ASSERT_TRUE(fs::exists(dir_ / "other-live.db-wal") && fs::file_size(dir_ / "other-live.db-wal") > 0);
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"--scene NoSuchScene --prefs new.db", "no scene named \"NoSuchScene\""},
      {"--scene NoSuchScene --prefs crashed.db", "no scene named \"NoSuchScene\""},
      {"--scene Game --replay button.json --prefs crashed.db", "unknown button \"Jmup\""},
      {"--scene Sandbox --replay frame.json --prefs new.db", "frame.json: event 0"},
      {"--scene Sandbox --replay missing.json --prefs new.db", "missing.json"},
      // Empty is not "not given": --prefs "" would have played on the user's own store.
      {"--scene Sandbox --prefs ''", "--prefs needs a file name, not an empty text"},
      {"--scene Sandbox --dump '' --prefs crashed.db", "--dump needs a file name, not an empty text"},
      {"--scene Sandbox --replay '' --prefs crashed.db", "--replay needs a file name, not an empty text"},
      {"--scene Sandbox --data '' --prefs crashed.db", "--data needs a folder, not an empty text"},
      {"--scene '' --prefs crashed.db", "--scene needs a scene name, not an empty text"},
      {"--scene Sandbox --screenshot '' --prefs crashed.db", "--screenshot needs a file name, not an empty text"},
      {"--scene Sandbox --prefs crashed.db --prefs new.db", "--prefs is given twice"},
      {"--scene Sandbox --prefs --dump", "--prefs needs a file name, not the option --dump"},
      {"--scene Sandbox --seed 1x --prefs new.db", "--seed needs a whole number"},
      {"--scene Sandbox --dump nowhere/d.json --prefs new.db", "the folder nowhere does not exist"},
      {"--scene Sandbox --data nowhere --prefs new.db", "there is no folder nowhere"},
      {"--scene Sandbox --prefs home", "is a folder"},
      {"--scene Sandbox --prefs other-wal.db", "belongs to another program (it holds the table \"users\")"},
      {"--scene Sandbox --prefs other-live.db", "belongs to another program (it holds the table \"users\")"},
      {"--data broken --scene Broken --prefs new.db", "missing template \"NoSuchThing\""},
      {"--data broken --scene Broken --prefs closed.db", "missing template \"NoSuchThing\""},
  };
  for (const Case& c : cases) {
    const auto before = Snapshot(dir_);
    const RunResult r = RunIn(dir_, c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    const auto after = Snapshot(dir_);
    for (const auto& [file, bytes] : after) {
      const auto was = before.find(file);
      if (was == before.end())
        ADD_FAILURE() << c.args << ": made " << file;
      else if (was->second != bytes)
        ADD_FAILURE() << c.args << ": changed " << file;
    }
    for (const auto& [file, bytes] : before)
      if (!after.count(file)) ADD_FAILURE() << c.args << ": removed " << file;
  }
  // The live database's own connection still reads it whole.
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(live_, "SELECT count(*) FROM users", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
}

// The crashed store is ours all the same, and plays: its last save is there.
TEST_F(RefusedRun, AStoreWithCommitsInItsLogIsTaken) {
  const RunResult r = RunIn(dir_, "--scene Sandbox --prefs crashed.db");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(engine::prefs::Store((dir_ / "crashed.db").string()).GetInt("v1_3_MoneyPlayerInfo"), 4242);
}

}  // namespace
