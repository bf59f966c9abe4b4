/*
 * Tests what the game keeps between runs: typed JSON text, assets stored under a key, the one-time
 * conversion of old progress, and file helpers. Every test gets its own temporary folder with a
 * fresh preferences database inside it. The migration tests supply their progress through
 * accessors set on SyncStoredData, build the component and then step the runtime to let it work.
 */
#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "core/DorvoSerializier.h"
#include "core/FileUtils.h"
#include "core/PersistentDataAsset.h"
#include "core/SyncStoredData.h"

#include "engine/prefs/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace stored_test {
struct PackData : PersistentData<PackData> {
  int shown = 2;
  std::string last = "none";
  // The stored text lists the members in the order given here, and the tests compare that text
  // literally.
  static void Describe(engine::json::Record<PackData>& r) {
    r.Name("PackData").Member("shown", &PackData::shown).Member("last", &PackData::last);
  }
};
}  // namespace stored_test

namespace {
namespace fs = std::filesystem;
using testing_support::LogCapture;

class StoredData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; remove_all clears what
    // an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("bayside-stored-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::Prefs::Open((dir_ / "prefs.db").string());
  }
  void TearDown() override {
    // The sources hold lambdas that point into the migration fixture, so they are dropped before
    // it is destroyed. The database is closed before its folder is deleted.
    SyncStoredData::SetSources({});
    engine::Prefs::Close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(StoredData, TheFrontWrapsPlainValuesAndRejectsEmptyText) {
  const std::string text = DorvoSerializier::JSONSerialize(5);
  EXPECT_EQ(text, R"({"$content":5,"$type":"System.Int32"})");
  const engine::json::Boxed back = DorvoSerializier::JSONDeserialize(text);
  EXPECT_EQ(back.type, "System.Int32");
  EXPECT_EQ(back.content.asInteger(), 5);
  // Written as try and catch because the message is checked as well as the type.
  try {
    DorvoSerializier::JSONDeserialize("");
    FAIL() << "an empty text was read";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No input");
  }
  EXPECT_THROW(DorvoSerializier::JSONDeserialize<int>("{"), std::runtime_error);
  LogCapture log;
  // Text that cannot be parsed throws, but readable text of the wrong type gives the default
  // value, 0 for int, and one warning.
  EXPECT_EQ(DorvoSerializier::JSONDeserialize<int>(R"({"$content":"x","$type":"System.String"})"), 0);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
}

TEST_F(StoredData, APersistedAssetKeepsItsFirstValuesForReset) {
  stored_test::PackData a;
  a.namePre = "KnifePack";
  a.init();
  EXPECT_EQ(AppPreferences::GetString("KnifePack"), R"({"shown":2,"last":"none"})");
  // The first init writes the starting values twice, under the key and under the key with "_old".
  // Save changes the first copy, so Reset can still return to the 2 and "none" of the start.
  EXPECT_EQ(AppPreferences::GetString("KnifePack_old"), R"({"shown":2,"last":"none"})");
  a.shown = 7;
  a.last = "完成";
  a.Save();

  stored_test::PackData later;  // a new start: the stored text wins over the editor values
  later.namePre = "KnifePack";
  later.init();
  EXPECT_EQ(later.shown, 7);
  EXPECT_EQ(later.last, "完成");
  later.Reset();
  EXPECT_EQ(later.shown, 2);
  EXPECT_EQ(later.last, "none");
}

TEST_F(StoredData, AnAssetWithNothingReadableOverwritesNothing) {
  stored_test::PackData a;
  a.namePre = "Missing";
  a.shown = 9;
  // There is neither a stored text nor an "_old" copy under this name, so both calls must leave
  // the 9 alone.
  a.Load();
  a.Reset();
  EXPECT_EQ(a.shown, 9);
  AppPreferences::SetString("Broken", R"({"shown":"text","last":"x"})");
  a.namePre = "Broken";
  LogCapture log;
  a.Load();
  EXPECT_EQ(a.shown, 9);
  // A record with one bad member is refused as a whole: last keeps "none" although the stored "x"
  // would have been readable.
  EXPECT_EQ(a.last, "none");
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
}

// A small scene with the migration component, its panel and its report text.
class Migration : public StoredData {
 protected:
  // The fields are filled in after AddComponent has returned, so they only take effect because the
  // work waits for the first step. Tests call Sources before that step too, since the migration
  // reads the progress through it.
  SyncStoredData* Build(bool work = true) {
    panel = rt.world().CreateObject("Panel");
    text = panel->AddComponent<engine::ui::Text>();
    auto* s = rt.world().CreateObject("Sync")->AddComponent<SyncStoredData>();
    s->work = work;
    s->VersionKey = "2.0";
    s->MoneyExchangeRate = 0.5f;
    s->ExpExchangeRate = 2;
    s->Panel = panel;
    s->debug = text;
    return s;
  }
  void Sources(std::vector<std::string> owned) {
    SyncStoredData::Sources src;
    src.getMoney = [this] { return money; };
    src.getExperience = [this] { return exp; };
    src.getUpgradePoints = [this] { return sp; };
    src.setMoney = [this](int v) { money = v; };
    src.setExperience = [this](int v) { exp = v; };
    src.setUpgradePoints = [this](int v) { sp = v; };
    src.weaponNames = {"Pistol", "M4A1", "Bazooka"};
    // owned is captured by copy because the parameter is gone by the time the migration asks; the
    // other lambdas use the fixture's fields, so tests can read the results there.
    src.ownsOldWeapon = [owned](const std::string& n) { return std::find(owned.begin(), owned.end(), n) != owned.end(); };
    SyncStoredData::SetSources(src);
  }
  engine::Runtime rt;
  engine::SceneObject* panel = nullptr;
  engine::ui::Text* text = nullptr;
  int money = 0, exp = 0, sp = 0;
};

TEST_F(Migration, OldProgressIsConvertedIntoAFreshProfile) {
  money = 1000;
  exp = 30;
  sp = 4;
  Sources({"Pistol", "Bazooka"});
  BaseProfile::StoreValue(1, "QwestStatus");
  BaseProfile::AddNewGameNames("migration test", {"QwestStatus"});
  Build();
  rt.Step();
  // The report below gives the old money as 7000, which is 6000 more than the 1000 held, with two
  // of the old weapons owned. At the rate of 0.5 that makes 3500. Experience is doubled from 30 to
  // 60, and upgrade points have no rate and stay at 4.
  EXPECT_EQ(money, 3500);
  EXPECT_EQ(exp, 60);
  EXPECT_EQ(sp, 4);
  EXPECT_FALSE(BaseProfile::HasKey("QwestStatus"));
  EXPECT_EQ(AppPreferences::GetString("VersionKey"), "2.0");
  EXPECT_EQ(text->text, "old money 7000, new money 3500 \n old exp 30, new exp 60");
  EXPECT_TRUE(panel->activeSelf());
  // The panel opens with the report and must be closed again after 5.1 seconds.
  rt.StepSeconds(5.1f);
  EXPECT_FALSE(panel->activeSelf());
  // The names were set through a static call, so the list is emptied to keep it out of later
  // tests.
  BaseProfile::AddNewGameNames("migration test", {});
}

TEST_F(Migration, ACurrentVersionKeyChangesNothing) {
  money = 1000;
  Sources({});
  // The same value that Build gives to VersionKey, so the profile counts as already converted and
  // only the message is shown.
  AppPreferences::SetString("VersionKey", "2.0");
  Build();
  rt.Step();
  EXPECT_EQ(money, 1000);
  EXPECT_EQ(text->text, "User already have version actual key");
}

// A fresh install must be marked current at once, or its first real progress
// would later be taken for old data and wiped.
TEST_F(Migration, AFreshInstallGetsTheVersionKeyAtOnce) {
  Sources({});
  Build();
  rt.Step();
  EXPECT_EQ(AppPreferences::GetString("VersionKey"), "2.0");
  money = 500;  // progress made in the current format
  Build();
  rt.Step();
  // A conversion at the rate of 0.5 would have left 250.
  EXPECT_EQ(money, 500);
}

// A save made by an earlier build of this game has progress and no version key, but
// none of the older weapon records: it is kept as it is and marked current.
TEST_F(Migration, ASaveWithoutTheOlderWeaponRecordsKeepsItsProgress) {
  money = 1200;
  exp = 40;
  sp = 2;
  Sources({});
  BaseProfile::StoreValue(1, "QwestStatus");
  Build();
  rt.Step();
  // The rates would have turned these into 600 and 80, so unchanged numbers show that no
  // conversion ran.
  EXPECT_EQ(money, 1200);
  EXPECT_EQ(exp, 40);
  EXPECT_EQ(sp, 2);
  EXPECT_TRUE(BaseProfile::HasKey("QwestStatus"));
  EXPECT_EQ(AppPreferences::GetString("VersionKey"), "2.0");
}

TEST_F(Migration, SwitchedOffItDoesNothing) {
  money = 1000;
  Sources({});
  Build(false);
  rt.Step();
  EXPECT_EQ(money, 1000);
  // The profile is not marked either, so a later run with the switch on still finds it
  // unconverted.
  EXPECT_FALSE(AppPreferences::HasKey("VersionKey"));
}

TEST_F(StoredData, FileUtilsEncodingIsPlainBase64) {
  EXPECT_EQ(FileUtils::EnryptString("hello"), "aGVsbG8=");
  EXPECT_EQ(FileUtils::EnryptString(""), "");
  // Lengths of one, two and three bytes cover two, one and no padding characters.
  for (const char* s : {"a", "ab", "abc", "{\"coins\":12}"}) EXPECT_EQ(FileUtils::DecryptString(FileUtils::EnryptString(s)), s);
  // The character takes three bytes in UTF-8, and the result is the same as for three question
  // marks, so such text cannot be decoded back.
  EXPECT_EQ(FileUtils::EnryptString("完"), FileUtils::EnryptString("???"));
  // In order: a length that is not a multiple of four, too much padding, padding before the end,
  // and characters outside the alphabet.
  for (const char* bad : {"abc", "a===", "ab=c", "****"}) EXPECT_THROW(FileUtils::DecryptString(bad), std::invalid_argument) << bad;
}

TEST_F(StoredData, FileUtilsCopiesFoldersAndAppendsLines) {
  const fs::path src = dir_ / "src";
  fs::create_directories(src / "sub");
  FileUtils::WriteFileText((src / "a.txt").string(), "A");
  FileUtils::WriteFileTextAppend((src / "sub" / "log.txt").string(), "one");
  FileUtils::WriteFileTextAppend((src / "sub" / "log.txt").string(), "two");
  FileUtils::CopyFolder(src.string(), (dir_ / "dst").string());
  // Each append ends its line with a newline, and CopyFolder takes subfolders along.
  EXPECT_EQ(FileUtils::ReadFileText((dir_ / "dst" / "sub" / "log.txt").string()), "one\ntwo\n");
  // Given a folder, CopyFile copies the files directly in it and leaves out subfolders.
  FileUtils::CopyFile(src.string(), (dir_ / "flat").string());
  EXPECT_TRUE(FileUtils::IsExist((dir_ / "flat" / "a.txt").string()));
  EXPECT_FALSE(FileUtils::IsExist((dir_ / "flat" / "sub").string()));
  EXPECT_TRUE(FileUtils::DeleteFiles((dir_ / "flat" / "a.txt").string()));
  // Deleting a file that is already gone reports false and does not throw, unlike reading one.
  EXPECT_FALSE(FileUtils::DeleteFiles((dir_ / "flat" / "a.txt").string()));
  EXPECT_THROW(FileUtils::ReadFileText((dir_ / "none").string()), std::runtime_error);

  auto stream = FileUtils::BytesToStream(FileUtils::StringToBytes("xyz"));
  char c;
  // Moves the read position forward, so the next check shows that StreamToBytes returns all three
  // bytes and not just the rest.
  stream->get(c);
  EXPECT_EQ(FileUtils::BytesToString(FileUtils::StreamToBytes(*stream)), "xyz");
  EXPECT_EQ(stream->get(), 'x');  // rewound
}

}  // namespace
