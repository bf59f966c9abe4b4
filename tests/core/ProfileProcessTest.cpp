// What one run of the game stores, another run reads: each case writes in one
// process and reads in a second one (profile_helper), which never wrote the
// types it reads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "engine/prefs/Prefs.h"

#ifdef BAYSIDE_PROFILE_HELPER

namespace {
namespace fs = std::filesystem;

const std::string kStringIntMap =
    "System.Collections.Generic.Dictionary`2[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089],[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// A running helper: its pid, the read end of its stdout and the write end of its stdin.
struct Child {
  pid_t pid = -1;
  int out = -1;
  int in = -1;
};

Child Spawn(const std::vector<std::string>& args) {
  int outFds[2], inFds[2];
  if (::pipe(outFds) != 0) return {};
  if (::pipe(inFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outFds[1], STDOUT_FILENO);
    ::dup2(inFds[0], STDIN_FILENO);
    for (int fd : {outFds[0], outFds[1], inFds[0], inFds[1]}) ::close(fd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(BAYSIDE_PROFILE_HELPER));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(BAYSIDE_PROFILE_HELPER, argv.data());
    ::_exit(127);
  }
  ::close(outFds[1]);
  ::close(inFds[0]);
  return {pid, outFds[0], inFds[1]};
}

std::string ReadLine(int fd) {
  std::string line;
  for (char c; ::read(fd, &c, 1) == 1 && c != '\n';) line += c;
  return line;
}

class ProfileProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bayside-profile-proc-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    db_ = (dir_ / "prefs.db").string();
  }
  void TearDown() override {
    engine::Prefs::Close();
    fs::remove_all(dir_);
  }

  // Runs the helper to its end; its output without the last line break.
  std::string Helper(std::vector<std::string> args) {
    engine::Prefs::Close();  // the helper finds only what was saved
    args.insert(args.begin(), db_);
    Child c = Spawn(args);
    EXPECT_GT(c.pid, 0);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(c.out, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(c.out);
    ::close(c.in);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the helper failed: " << out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::string Read(const std::string& kind, const std::string& key) { return Helper({"read", kind, key}); }

  // The texts as the store file holds them.
  std::string Stored(const std::string& key) {
    engine::Prefs::Close();
    engine::prefs::Store s(db_);
    return s.GetString(key, "<missing>");
  }
  void Open() { engine::Prefs::Open(db_); }

  fs::path dir_;
  std::string db_;
};

struct ReadCase {
  const char* kind;
  const char* key;
  const char* expected;
};

TEST_F(ProfileProcesses, TheGamesOwnTypesWrittenByOneProcessReadInAnother) {
  ASSERT_EQ(Helper({"write-types"}), "");
  EXPECT_EQ(Stored("v1_3_Faction"), R"({"$content":"Gang","$type":"Faction"})");
  EXPECT_EQ(Stored("v1_3_WeaponType"), R"({"$content":"pistol","$type":"ChannelTool+WeaponType"})");
  // Keys that read like the serializer's tags keep the wrapped form.
  EXPECT_EQ(Stored("v1_3_Tags"),
            R"({"$content":{"$content":4,"$id":1,"$ref":2,"$type":3,"a":5},"$type":")" + kStringIntMap + "\"}");
  const std::string data = Stored("v1_3_Data");

  // Untyped first, in a process that has asked for nothing: the declarations alone name the types.
  for (const ReadCase& c :
       {ReadCase{"object", "Faction", R"(Faction "Gang")"},
        ReadCase{"object", "Weapon", R"(WeaponNameList "SuperKick")"},
        ReadCase{"object", "Info", R"(PlayerInfoType "Gems")"}, ReadCase{"object", "Channel", R"(ChannelType "NoAd")"},
        ReadCase{"gamedata", "Data", "120 Spider 0.25 1"}, ReadCase{"faction", "Faction", "Gang"},
        ReadCase{"weapon", "Weapon", "SuperKick"}, ReadCase{"playerinfo", "Info", "Gems"},
        ReadCase{"channel", "Channel", "NoAd"}, ReadCase{"weapontype", "WeaponType", "pistol"},
        ReadCase{"map", "Tags", "$content=4;$id=1;$ref=2;$type=3;a=5;"}})
    EXPECT_EQ(Read(c.kind, c.key), c.expected) << c.kind << " " << c.key;
  EXPECT_TRUE(Read("object", "Data").rfind("GameData {\"coin\":120,", 0) == 0) << Read("object", "Data");
  // Reading changed nothing.
  EXPECT_EQ(Stored("v1_3_Data"), data);
  EXPECT_EQ(Stored("v1_3_Faction"), R"({"$content":"Gang","$type":"Faction"})");
}

TEST_F(ProfileProcesses, TheFormsStoresHoldTodayStillRead) {
  Open();
  // A text-keyed map wrapped like any other value, as stores written so far hold it.
  AppPreferences::SetString("v1_3_OldMap", R"({"$content":{"a":1,"b":2},"$type":")" + kStringIntMap + "\"}");
  AppPreferences::SetString("v1_3_NewMap", R"({"a":1,"b":2,"$type":")" + kStringIntMap + "\"}");
  // Another writer numbers every record.
  AppPreferences::SetString("v1_3_Data", R"({"$id":"1","coin":7,"heroEquiped":"Bat","$type":"GameData"})");
  // An enum stored before it was declared: its number, and no type name.
  AppPreferences::SetString("v1_3_Faction", R"({"$content":"3","$type":""})");
  AppPreferences::SetString("v1_3_Untagged", R"("Police")");
  AppPreferences::Save();
  for (const ReadCase& c : {ReadCase{"map", "OldMap", "a=1;b=2;"}, ReadCase{"map", "NewMap", "a=1;b=2;"},
                            ReadCase{"gamedata", "Data", "7 Bat 0 0"}, ReadCase{"faction", "Faction", "Gang"},
                            ReadCase{"faction", "Untagged", "Police"}})
    EXPECT_EQ(Read(c.kind, c.key), c.expected) << c.kind << " " << c.key;

  // And what this build writes for a map is the plain object form.
  Open();
  BaseProfile::StoreValue(std::map<std::string, int>{{"a", 1}, {"b", 2}}, "Written");
  EXPECT_EQ(Stored("v1_3_Written"), R"({"a":1,"b":2,"$type":")" + kStringIntMap + "\"}");
}

TEST_F(ProfileProcesses, ArrayElementsThatCannotBeReadKeepTheirPlace) {
  Open();
  BaseProfile::StoreArray(std::vector<int>{5, 6, 7, 8}, "Keys");
  BaseProfile::StoreArray(std::vector<int>{50, 60, 70, 80}, "Values");
  BaseProfile::StoreArray(std::vector<std::string>{"a", "b", "c"}, "Names");
  BaseProfile::ClearValue("Values1");
  AppPreferences::SetString("v1_3_Values2", "{\"$content\":");
  AppPreferences::SetString("v1_3_Names0", R"({"$content":"x","$type":"No.Such.Type"})");
  AppPreferences::Save();
  EXPECT_EQ(Read("ints", "Keys"), "[5,6,7,8]");
  EXPECT_EQ(Read("ints", "Values"), "[50,0,0,80]");
  EXPECT_EQ(Read("strings", "Names"), "[,b,c]");
  // Nothing was rewritten by the reads.
  EXPECT_EQ(Stored("v1_3_Values2"), "{\"$content\":");
}

TEST_F(ProfileProcesses, AnArrayLengthBeyondAnySaneSizeIsRefusedAsUnreadable) {
  Open();
  BaseProfile::StoreValue(2000000000, "HugeLength");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Read("ints", "Huge"), "null");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(Stored("v1_3_HugeLength"), R"({"$content":0,"$type":"System.Int32"})");
  // The refused text is kept, as every unreadable value is.
  EXPECT_EQ(Stored("v1_3_HugeLength_unreadable"), R"({"$content":2000000000,"$type":"System.Int32"})");

  Open();
  BaseProfile::StoreValue(2000000000, "HugeLength");
  BaseProfile::ClearArray("Huge");
  BaseProfile::StoreLastElementOfArray(9, "Huge");
  EXPECT_EQ(BaseProfile::ResolveArray<int>("Huge"), std::vector<int>{9});
  BaseProfile::StoreValue(BaseProfile::MaxArrayLength + 1, "OverLength");
  EXPECT_FALSE(BaseProfile::ResolveArray<int>("Over").has_value());
}

// The shop saves its owned items while it is killed at random moments; each time
// another process finds the items of one whole save, with nothing bought earlier lost.
TEST_F(ProfileProcesses, AShopKilledMidSaveLosesNothing) {
  constexpr int kKills = 300;
  constexpr int kFirstId = 1000000;  // as the helper counts
  std::mt19937 random(20261227);
  int lastBought = 0;
  engine::Prefs::Close();
  Child server = Spawn({db_, "shop-server"});
  ASSERT_GT(server.pid, 0);
  for (int round = 0; round < kKills; ++round) {
    engine::Prefs::Close();
    ASSERT_EQ(::write(server.in, "\n", 1), 1);
    const std::string pidText = ReadLine(server.out);
    ASSERT_FALSE(pidText.empty()) << "round " << round << ": the writer did not start";
    const pid_t writer = std::stoi(pidText);
    // A save takes some ten milliseconds: the kill lands anywhere in the first few of them.
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 25000)(random));
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    ASSERT_EQ(ReadLine(server.out), "killed") << "round " << round << ": the writer stopped by itself";

    Open();
    const auto keys = BaseProfile::ResolveArray<int>("BoughtItemsKeys");
    const auto counts = BaseProfile::ResolveArray<int>("BoughtItemsValues");
    const auto gemKeys = BaseProfile::ResolveArray<int>("GemsBoughtItemsKeys");
    const auto gemCounts = BaseProfile::ResolveArray<int>("GemsBoughtItemsValues");
    if (!keys) {
      ASSERT_EQ(lastBought, 0) << "round " << round << ": every owned item is gone";
      continue;
    }
    ASSERT_TRUE(counts && gemKeys && gemCounts) << "round " << round;
    const int bought = kFirstId - keys->front();
    ASSERT_GE(bought, lastBought) << "round " << round << ": items bought earlier are gone";
    const size_t expectedSize = std::min<size_t>(static_cast<size_t>(bought), 40);
    ASSERT_EQ(keys->size(), expectedSize) << "round " << round;
    ASSERT_EQ(*gemKeys, *keys) << "round " << round << ": the two tables are of different saves";
    ASSERT_EQ(counts->size(), keys->size()) << "round " << round;
    ASSERT_EQ(gemCounts->size(), keys->size()) << "round " << round;
    for (size_t i = 0; i < keys->size(); ++i) {
      const int item = kFirstId - (*keys)[i];
      ASSERT_EQ(item, bought - static_cast<int>(i)) << "round " << round << ", slot " << i;
      ASSERT_EQ((*counts)[i], item) << "round " << round << ", slot " << i << ": a count of another item";
      ASSERT_EQ((*gemCounts)[i], 2 * item) << "round " << round << ", slot " << i;
    }
    lastBought = bought;
  }
  ::close(server.in);
  ::close(server.out);
  int status = 0;
  ::waitpid(server.pid, &status, 0);
  // Each writer saves once before it can be killed, so the kills came during saves.
  EXPECT_GE(lastBought, kKills);
}

// A new game killed at random moments: every time, the store holds either the
// whole old game or the whole new one, never a profile in between.
TEST_F(ProfileProcesses, ANewGameKilledOnTheWayLeavesTheOldGameOrTheNewOne) {
  constexpr int kKills = 300;
  std::mt19937 random(20261228);
  engine::Prefs::Close();
  Child server = Spawn({db_, "newgame-server"});
  ASSERT_GT(server.pid, 0);
  int oldGames = 0, newGames = 0;
  for (int round = 0; round < kKills; ++round) {
    ASSERT_EQ(::write(server.in, "\n", 1), 1);
    const std::string pidText = ReadLine(server.out);
    ASSERT_FALSE(pidText.empty()) << "round " << round << ": the writer did not start";
    const pid_t writer = std::stoi(pidText);
    // A round of the writer (the old game saved, then the new one) takes a few milliseconds.
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    const std::string found = ReadLine(server.out);
    ASSERT_EQ(found.rfind("killed ", 0), 0u) << "round " << round << ": " << found;
    const std::string state = found.substr(7);
    ASSERT_TRUE(state == "old" || state == "new") << "round " << round << ": " << state;
    (state == "old" ? oldGames : newGames)++;
  }
  ::close(server.in);
  ::close(server.out);
  int status = 0;
  ::waitpid(server.pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The kills came at both ends of the writer's round.
  EXPECT_GT(oldGames, 0);
  EXPECT_GT(newGames, 0);
}

}  // namespace

#endif
