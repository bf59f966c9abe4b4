// The game on a disk that fills up while it plays: the game plays on, the dump
// is written, and the money earned meanwhile reaches the store once there is
// room again; a store that is still unsaved at the end has its own exit code.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/prefs/Prefs.h"
#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"
#include "tests/testing/SmallDisk.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / ("bayside-disk-" + std::to_string(::getpid()) + "-" + name);
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The game in the background, its stdout and stderr read as they come.
class RunningGame {
 public:
  explicit RunningGame(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(out[1], STDERR_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      std::vector<char*> argv{const_cast<char*>(BAYSIDE_EXE)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(BAYSIDE_EXE, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    fd_ = out[0];
  }
  ~RunningGame() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // Reads until the output holds `text` (true) or `seconds` pass.
  bool WaitFor(const std::string& text, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() >= end || !ReadSome(100)) return output_.find(text) != std::string::npos;
    }
    return true;
  }
  // Waits for a condition on the disk while draining the output.
  template <class F> bool WaitUntil(F&& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() >= end) return false;
      ReadSome(20);
    }
    return true;
  }
  // Stops the game as Ctrl-C would and returns its exit code (-1 for a signal or a hang).
  int Stop() {
    ::kill(pid_, SIGTERM);
    return Wait();
  }
  // The exit code of a game that ends by itself.
  int Wait() {
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (ReadSome(100) || Clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        while (ReadSome(0)) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }
  const std::string& output() const { return output_; }

 private:
  // False once the game closed its output.
  bool ReadSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

// In "Game": Escape pauses and Escape resumes, which frees the cursor for the
// HUD; then the money offer (+500 each, paid at once on the desktop) is clicked
// every ten frames for as long as the run lasts.
void WriteEarningReplay(const fs::path& file) {
  constexpr int OfferX = 1106, OfferY = 633;
  engine::Json events = engine::Json::array();
  for (const int frame : {20, 45}) {
    events.push_back({{"frame", frame}, {"key", "Escape"}, {"down", true}});
    events.push_back({{"frame", frame + 1}, {"key", "Escape"}, {"down", false}});
  }
  for (int frame = 70; frame < 60000; frame += 10) {
    events.push_back({{"frame", frame}, {"mouse", 0}, {"down", true}, {"x", OfferX}, {"y", OfferY}});
    events.push_back({{"frame", frame + 1}, {"mouse", 0}, {"down", false}, {"x", OfferX}, {"y", OfferY}});
  }
  std::ofstream(file) << engine::Json{{"events", events}}.dump();
}

int DumpedMoney(const engine::Json& dump) {
  const engine::Json* o = testing_support::FindObject(dump, "UI/Canvas/Game/GamePanel/Money");
  const engine::Json* text = o ? testing_support::FindComponent(*o, "Text") : nullptr;
  if (!text) return -1;
  const std::string t = (*text)["fields"]["text"].get<std::string>();
  return t.rfind("$ ", 0) == 0 ? std::stoi(t.substr(2)) : -1;
}

int StoredMoney(const std::string& store) {
  const std::string text = engine::prefs::Store(store).GetString("v1_3_MoneyPlayerInfo");
  std::smatch m;
  return std::regex_search(text, m, std::regex("\"\\$content\":(-?[0-9]+)")) ? std::stoi(m[1]) : -1;
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = disk_.Mount(); !why.empty()) GTEST_SKIP() << why;
    WriteEarningReplay(replay_);
  }
  void TearDown() override {
    fs::remove(replay_);
    fs::remove(dump_);
  }
  std::vector<std::string> Args() const {
    return {"--headless", "--scene", "Game", "--replay", replay_.string(), "--dump", dump_.string(), "--prefs", store_};
  }
  // Fills the disk as soon as the game has opened its store.
  ::testing::AssertionResult FillOnceOpen(RunningGame& game) {
    if (!game.WaitUntil([&] { return fs::exists(store_ + "-shm"); }, 120))
      return ::testing::AssertionFailure() << "the store never opened:\n" << game.output();
    disk_.Fill();
    return ::testing::AssertionSuccess();
  }

  testing_support::SmallDisk disk_{Temp("mount")};
  const std::string store_ = (disk_.dir() / "prefs.db").string();
  const fs::path replay_ = Temp("earn.json"), dump_ = Temp("dump.json");
};

TEST_F(FullDisk, TheGamePlaysOnAndTheNextGoodSaveHoldsTheMoney) {
  RunningGame game(Args());
  ASSERT_TRUE(FillOnceOpen(game));
  ASSERT_TRUE(game.WaitFor("database or disk is full; the values are kept", 180)) << game.output();
  // The offer goes on paying while nothing can be saved (every second click tries).
  std::this_thread::sleep_for(std::chrono::seconds(3));
  disk_.Free();
  ASSERT_TRUE(game.WaitFor("is saved again", 120)) << game.output();
  // A loaded machine may still be loading the scene when the disk fills: the run
  // ends once a click's money has reached the store, not after a fixed time.
  ASSERT_TRUE(game.WaitUntil([&] { return StoredMoney(store_) > 0; }, 180)) << game.output();
  EXPECT_EQ(game.Stop(), 0) << game.output();

  std::smatch failed;
  const std::string out = game.output();
  ASSERT_TRUE(std::regex_search(out, failed, std::regex("saved again, after ([0-9]+) failed save")));
  EXPECT_GE(std::stoi(failed[1]), 2) << "no click's save failed:\n" << out;
  const engine::Json dump = engine::Json::parse(Slurp(dump_));
  EXPECT_EQ(dump["endedBy"], "SIGTERM");
  const int money = DumpedMoney(dump);
  EXPECT_GT(money, 0);
  EXPECT_EQ(StoredMoney(store_), money);
}

TEST_F(FullDisk, AStoreStillUnsavedAtTheEndIsTheExitCode) {
  RunningGame game(Args());
  // The disk fills once the first offer's money is stored, so the money the run
  // ends with is more than nothing however slowly a loaded machine runs it.
  ASSERT_TRUE(game.WaitUntil([&] { return fs::exists(store_ + "-shm") && StoredMoney(store_) > 0; }, 180))
      << game.output();
  disk_.Fill();
  ASSERT_TRUE(game.WaitFor("database or disk is full; the values are kept", 180)) << game.output();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(game.Stop(), 3) << game.output();
  EXPECT_NE(game.output().find("the progress since the last good save is lost: the preferences store " + store_),
            std::string::npos)
      << game.output();
  const engine::Json dump = engine::Json::parse(Slurp(dump_));
  EXPECT_EQ(dump["endedBy"], "SIGTERM");
  EXPECT_GT(DumpedMoney(dump), 0);
  // The store is whole (it holds its last good save, if any came before the disk
  // filled) and takes the next one.
  disk_.Free();
  engine::prefs::Store s(store_);
  s.SetInt("after", 1);
  EXPECT_NO_THROW(s.Save());
}

// A store cannot open on a full disk (its -shm file alone takes 32 KiB): the
// refusal names the disk and leaves the store as it was.
TEST_F(FullDisk, AStoreOnAFullDiskIsRefusedNamingTheDisk) {
  {
    engine::prefs::Store s(store_);
    s.SetInt("appLaunchCount", 2);
    s.Save();
  }
  disk_.Fill(20 * 1024);
  const std::string before = Slurp(store_);
  RunningGame game({"--headless", "--scene", "Sandbox", "--frames", "1", "--prefs", store_});
  EXPECT_EQ(game.Wait(), 2) << game.output();
  EXPECT_NE(game.output().find(store_ + " is on a full disk: "), std::string::npos) << game.output();
  EXPECT_NE(game.output().find(" KiB free on " + disk_.dir().string() + " (tmpfs)"), std::string::npos)
      << game.output();
  EXPECT_EQ(Slurp(store_), before);
  EXPECT_FALSE(fs::exists(store_ + "-shm"));
}

}  // namespace
