/*
 * Exercises the preferences store on real files: what survives a reopen, what a failed or
 * interrupted save leaves behind, and which errors are thrown. Store is used directly for one file
 * at a time, while engine::Prefs is a facade over one store for the whole process. Tests often
 * read the file through a second Store to tell what is on disk from what the facade holds in
 * memory. Values reach the file on Save, or when the facade closes, unless saves are held.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/testing/SmallDisk.h"
#include "tests/testing/Testing.h"

namespace fs = std::filesystem;
using engine::prefs::Kind;
using engine::prefs::PrefsError;
using engine::prefs::Store;

namespace {

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test runs side by side out of each other's folders;
    // remove_all clears what an earlier run with the same name may have left.
    dir_ = fs::temp_directory_path() /
           ("bayside-prefs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "prefs.db").string();
  }
  void TearDown() override {
    // The facade outlives a single test, so it is closed here for the next one. This comes before
    // the folder is removed because closing still writes pending values.
    engine::Prefs::Close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(PrefsFile, SavedValuesReadBackAfterReopening) {
  {
    Store s(path_);
    s.SetString("name", "完成 \"quoted\"");
    s.SetInt("count", -7);
    s.SetFloat("volume", 0.7f);
    s.SetInt("gone", 1);
    s.Save();
    // The key is already in the file at this point, so the second save has to remove it there and
    // not just leave it out.
    s.DeleteKey("gone");
    s.Save();
  }
  Store s(path_);
  EXPECT_EQ(s.GetString("name"), "完成 \"quoted\"");
  EXPECT_EQ(s.GetInt("count"), -7);
  // Compared exactly: the float must come back with the same value, without rounding on its way
  // through the file.
  EXPECT_EQ(s.GetFloat("volume"), 0.7f);
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_EQ(s.GetInt("gone", 42), 42);
  EXPECT_EQ(s.KindOf("volume"), Kind::Float);
}

TEST_F(PrefsFile, AKeyOfAnotherKindReadsAsTheDefault) {
  Store s(path_);
  s.SetString("text", "12");
  s.SetInt("number", 3);
  // Kinds are not converted: the text "12" does not read as 12, nor the integer 3 as 3.0. The
  // caller's default comes back instead.
  EXPECT_EQ(s.GetInt("text", -1), -1);
  EXPECT_EQ(s.GetFloat("number", 2.5f), 2.5f);
  EXPECT_EQ(s.GetString("number", "none"), "none");
  // A set replaces the kind as well as the value.
  s.SetFloat("number", 1.5f);
  EXPECT_EQ(s.GetInt("number", -1), -1);
  EXPECT_EQ(s.GetFloat("number"), 1.5f);
}

TEST_F(PrefsFile, ChangesWithoutSaveAreNotWritten) {
  {
    Store s(path_);
    s.SetInt("a", 1);
    s.Save();
    // These two changes are dropped when the store goes out of scope. Destroying a Store does not
    // save, whereas closing the facade does.
    s.SetInt("a", 2);
    s.SetInt("b", 3);
    EXPECT_TRUE(s.HasUnsavedChanges());
  }
  Store s(path_);
  EXPECT_EQ(s.GetInt("a"), 1);
  EXPECT_FALSE(s.HasKey("b"));
}

TEST_F(PrefsFile, DeleteAllThenSetKeepsOnlyTheNewKeys) {
  {
    Store s(path_);
    s.SetInt("old1", 1);
    s.SetString("old2", "x");
    s.Save();
    // Clearing and setting go out in the same save, so the new key must survive the clearing while
    // both old ones vanish from the file.
    s.DeleteAll();
    s.SetInt("new", 5);
    s.Save();
  }
  Store s(path_);
  EXPECT_EQ(s.Keys(), std::vector<std::string>{"new"});
}

TEST_F(PrefsFile, AFileThatIsNoDatabaseIsAnErrorAndIsLeftAlone) {
  const std::string garbage(4096, 'x');
  std::ofstream(path_, std::ios::binary) << garbage;
  try {
    Store s(path_);
    FAIL() << "opened a file that is not a database";
  } catch (const PrefsError& e) {
    // The message must name the file, so that whoever reads it knows which one to look at.
    EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("not a preferences database"), std::string::npos) << e.what();
  }
  std::ifstream in(path_, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), garbage);
}

TEST_F(PrefsFile, APathThatCannotBeOpenedIsAnError) {
  // A folder stands in for a path that exists but cannot be opened as a file.
  EXPECT_THROW(Store s(dir_.string()), PrefsError);
  EXPECT_THROW(engine::Prefs::Open(dir_.string()), PrefsError);
  // The facade keeps to the file it was asked for instead of falling back to another.
  EXPECT_THROW(engine::Prefs::GetInt("x"), PrefsError);
}

TEST_F(PrefsFile, FacadeOpensTheNamedFile) {
  engine::Prefs::Open(path_);
  engine::Prefs::SetInt("appLaunchCount", 4);
  engine::Prefs::Close();  // saves what is pending
  engine::Prefs::Open(path_);
  EXPECT_EQ(engine::Prefs::GetInt("appLaunchCount"), 4);
  EXPECT_EQ(engine::Prefs::Get().path(), path_);
}

// A writer killed at any moment leaves a readable store holding one whole save.
TEST_F(PrefsFile, KillingAProcessMidSaveLeavesOneWholeSave) {
  // Each save gives all 200 keys and the generation the same number, so a save that was only half
  // written would show as a mixture of two numbers.
  constexpr int kKeys = 200;
  {
    Store s(path_);
    for (int k = 0; k < kKeys; ++k) s.SetInt("k" + std::to_string(k), 0);
    s.SetString("generation", "0");
    s.Save();
  }
  int lastGen = 0;
  for (int round = 0; round < 4; ++round) {
    // No Store is open in the parent when it forks, so the child does not inherit an open one and
    // opens its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Nothing may escape from the child into the test framework. An exception ends in _exit(3),
      // which the parent then reports as a writer that stopped by itself.
      try {
        Store s(path_);
        for (int gen = 1;; ++gen) {
          for (int k = 0; k < kKeys; ++k) s.SetInt("k" + std::to_string(k), gen);
          s.SetString("generation", std::to_string(gen));
          s.Save();
        }
      } catch (...) {
      }
      ::_exit(3);
    }
    // Let the child get well into its save loop, a different stretch each round.
    ::usleep(static_cast<useconds_t>(40000 + round * 17000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waits until the child is really gone before the file is opened again, and checks that the
    // kill ended it and not an error.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);

    Store s(path_);
    // A missing generation reads as -1 and fails the next check, so a store that came back empty
    // does not pass.
    const int gen = std::stoi(s.GetString("generation", "-1"));
    ASSERT_GE(gen, 0);
    // The child counts from 1 again in each round, so the highest generation over all rounds is
    // kept; above 0 it shows that at least one killed writer had saved.
    lastGen = std::max(lastGen, gen);
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(s.GetInt("k" + std::to_string(k), -1), gen) << "key " << k;
    // The store still takes saves.
    s.SetString("generation", std::to_string(gen));
    s.Save();
  }
  EXPECT_GT(lastGen, 0) << "the writer was killed before it ever saved";
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A full disk fails the game's saves: none of them throws, the first is logged,
// and the values wait in memory for the next save that succeeds.
TEST(PrefsOnAFullDisk, AFailedSaveKeepsItsValuesForTheNextGoodOne) {
  testing_support::SmallDisk disk(fs::temp_directory_path() / ("bayside-prefs-disk-" + std::to_string(::getpid())));
  // Mount gives an empty string on success and otherwise the reason, in which case the test is
  // skipped rather than failed.
  if (const std::string why = disk.Mount(); !why.empty()) GTEST_SKIP() << why;
  const std::string path = (disk.dir() / "prefs.db").string();
  engine::Prefs::Open(path);
  // This save goes through before the disk is filled and is the state the file must still show
  // after the failures.
  engine::Prefs::SetInt("money", 100);
  engine::Prefs::Save();
  disk.Fill();

  testing_support::LogCapture log;
  // Values big enough that no page of the store has room for them.
  for (int i = 1; i <= 3; ++i) {
    engine::Prefs::SetInt("money", 100 + i);
    engine::Prefs::SetString("note" + std::to_string(i), std::string(6000, 'x'));
    EXPECT_NO_THROW(engine::Prefs::Save());
  }
  EXPECT_EQ(log.Count(engine::log::Level::Error), 1) << "one failure in a row is one log line";
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "kept and written at the next save that succeeds"));
  EXPECT_NE(engine::Prefs::SaveFailure().find(path), std::string::npos) << engine::Prefs::SaveFailure();
  EXPECT_EQ(engine::Prefs::GetInt("money"), 103) << "the values stay in memory";
  // A separate Store reads the file itself: it has 100 while the facade already answers 103.
  EXPECT_EQ(Store(path).GetInt("money"), 100) << "the file keeps its last good save";

  disk.Free();
  // Nothing is set again before this save, so it must write the values of all three failed saves
  // by itself. note2, from the middle one, is checked below.
  engine::Prefs::Save();
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "saved again, after 3 failed saves"));
  EXPECT_EQ(engine::Prefs::SaveFailure(), "");
  engine::Prefs::Close();
  Store s(path);
  EXPECT_EQ(s.GetInt("money"), 103);
  EXPECT_EQ(s.GetString("note2").size(), 6000u);
}

// Held saves and an abandoned store: what a refused start may have opened.
TEST_F(PrefsFile, AnAbandonedStoreLeavesTheDiskAsItWas) {
  {
    Store s(path_);
    s.SetInt("kept", 1);
    s.Save();
  }
  const std::string before = Bytes(path_);
  engine::Prefs::Open(path_);
  // From here Save leaves the file as it is, and Abandon then drops the held value, where Close
  // would have written it.
  engine::Prefs::HoldSaves();
  engine::Prefs::SetInt("kept", 2);
  engine::Prefs::Save();
  engine::Prefs::Abandon();
  EXPECT_EQ(Bytes(path_), before);
  // Comparing the main file alone would not reveal a side file left next to it.
  EXPECT_FALSE(fs::exists(path_ + "-wal"));
  EXPECT_EQ(Store(path_).GetInt("kept"), 1);

  // A store the open made goes with the folders made for it; folders that were there stay.
  const fs::path made = dir_ / "new" / "deeper" / "prefs.db";
  engine::Prefs::Open(made.string());
  engine::Prefs::HoldSaves();
  engine::Prefs::SetInt("x", 1);
  engine::Prefs::Save();
  // Opening creates the missing folders and the file at once, even with saves held, so there is
  // something for Abandon to take back.
  EXPECT_TRUE(fs::exists(made));
  engine::Prefs::Abandon();
  EXPECT_FALSE(fs::exists(dir_ / "new"));
  EXPECT_TRUE(fs::exists(dir_));

  // Released, the held values go out.
  engine::Prefs::Open(path_);
  engine::Prefs::HoldSaves();
  engine::Prefs::SetInt("kept", 3);
  engine::Prefs::Save();
  EXPECT_EQ(Store(path_).GetInt("kept"), 1);
  // Releasing writes the held value without another call to Save: the file goes from 1 to 3.
  engine::Prefs::ReleaseSaves();
  EXPECT_EQ(Store(path_).GetInt("kept"), 3);
}

}  // namespace
