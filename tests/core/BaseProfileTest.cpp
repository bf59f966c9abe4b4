/*
 * Checks how profile values are written to the preferences file as typed JSON texts, and how they
 * are read back, converted or replaced by a default. The fixture opens a fresh file for each test,
 * and Stored reads it through a second store, so those assertions see what was flushed and not
 * what is merely in memory. The later tests build on this for arrays, batches and the clearing of
 * a profile for a new game. New-game steps are static, so a test that sets one has to unset it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "core/ChannelTool.h"
#include "engine/json/Serializer.h"
#include "engine/prefs/Prefs.h"
#include "tests/testing/Testing.h"

namespace profile_test {
// Used only as an element of Loadout. Its stored text is just {"Id":4}, as the type name is
// written for the outermost value alone.
struct Slot {
  int Id = 0;
  static void Describe(engine::json::Record<Slot>& r) { r.Name("Game.Shop.Loadout+Slot").Member("Id", &Slot::Id); }
};
// The members appear in the text in the order Describe lists them, followed by the type name, so
// reordering them changes the text expected below.
struct Loadout {
  std::vector<Slot> Weapons;
  std::map<std::string, bool> Flags;
  static void Describe(engine::json::Record<Loadout>& r) {
    r.Name("Game.Shop.Loadout").Member("Weapons", &Loadout::Weapons).Member("Flags", &Loadout::Flags);
  }
};
// A described type unrelated to Loadout, for reads that ask for the wrong type.
struct Other {
  int X = 0;
  static void Describe(engine::json::Record<Other>& r) { r.Name("Game.Other").Member("X", &Other::X); }
};
}  // namespace profile_test
// Only the two types that are stored on their own are registered here; Slot is reached through
// Loadout.
ENGINE_JSON_TYPE(profile_test::Loadout);
ENGINE_JSON_TYPE(profile_test::Other);

namespace {
namespace fs = std::filesystem;
using engine::log::Level;
using testing_support::LogCapture;

// A profile over a fresh preferences file.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, which is why SetUp removes the files before opening.
    path_ = (fs::temp_directory_path() / ("bayside-profile-" + std::to_string(::getpid()) + ".db")).string();
    Remove();
    engine::Prefs::Open(path_);
  }
  void TearDown() override {
    // The store is closed first, so its files are no longer in use when they are removed.
    engine::Prefs::Close();
    Remove();
  }
  void Remove() {
    // The database's side files must go too, or a log left by an earlier run could sit next to a
    // new file. Removing a file that does not exist is no error.
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(path_ + ext);
  }
  // What a later run of the game would find.
  static std::string Stored(const std::string& key) {
    // A separate store sees only what has reached the file, so a value that was set but not
    // flushed reads as missing.
    engine::prefs::Store fresh(engine::Prefs::Get().path());
    return fresh.GetString(key, "<missing>");
  }
  std::string path_;
};

TEST_F(Profile, StoredTextsAreFlushedUnderThePrefixedKey) {
  BaseProfile::StoreValue(3, "Int");
  BaseProfile::StoreValue(0.7f, "Float");
  // A whole float keeps its ".0" in the text.
  BaseProfile::StoreValue(2.0f, "Whole");
  BaseProfile::StoreValue(std::string("完成"), "Text");
  // The two volumes take the same float but are stored under different types, Double for sound and
  // Single for music.
  BaseProfile::SetSoundVolume(0.5f);
  BaseProfile::SetMusicVolume(0.5f);
  EXPECT_EQ(Stored("v1_3_Int"), R"({"$content":3,"$type":"System.Int32"})");
  EXPECT_EQ(Stored("v1_3_Float"), R"({"$content":0.7,"$type":"System.Single"})");
  EXPECT_EQ(Stored("v1_3_Whole"), R"({"$content":2.0,"$type":"System.Single"})");
  EXPECT_EQ(Stored("v1_3_Text"), R"({"$content":"\u5b8c\u6210","$type":"System.String"})");
  EXPECT_EQ(Stored("v1_3_SoundVolume"), R"({"$content":0.5,"$type":"System.Double"})");
  EXPECT_EQ(Stored("v1_3_MusicVolume"), R"({"$content":0.5,"$type":"System.Single"})");
  // The double path widens the float without rounding it to 7 digits.
  BaseProfile::SetSoundVolume(0.7f);
  // 0.7f is really 0.699999988..., and the widened value shows it. Narrowing it on the way back
  // gives exactly 0.7f again, so the comparison below needs no tolerance.
  EXPECT_EQ(Stored("v1_3_SoundVolume"), R"({"$content":0.699999988079071,"$type":"System.Double"})");
  EXPECT_EQ(BaseProfile::SoundVolume(), 0.7f);

  profile_test::Loadout l;
  l.Weapons = {{4}, {9}};
  l.Flags = {{"Auto", true}};
  BaseProfile::StoreValue(l, "Loadout");
  EXPECT_EQ(Stored("v1_3_Loadout"),
            R"({"Weapons":[{"Id":4},{"Id":9}],"Flags":{"Auto":true},"$type":"Game.Shop.Loadout"})");
  // The default is an empty Loadout, so the weapons found below can only come from the store.
  const auto back = BaseProfile::ResolveValue("Loadout", profile_test::Loadout{});
  ASSERT_EQ(back.Weapons.size(), 2u);
  EXPECT_EQ(back.Weapons[1].Id, 9);
  EXPECT_TRUE(back.Flags.at("Auto"));
}

TEST_F(Profile, AFirstReadStoresTheDefault) {
  EXPECT_EQ(BaseProfile::ResolveValue("QualityLevel", 6), 6);
  EXPECT_EQ(Stored("v1_3_QualityLevel"), R"({"$content":6,"$type":"System.Int32"})");
  EXPECT_EQ(BaseProfile::MusicVolume(), 1.0f);
  EXPECT_FALSE(BaseProfile::SkipTraining());
  // Reading through an accessor stores its default as well, so the key exists although nobody set
  // it.
  EXPECT_TRUE(BaseProfile::HasKey("SkipTraining"));
}

TEST_F(Profile, TextsAsTheGameWritesThemReadBack) {
  AppPreferences::SetString("v1_3_D", R"({"$content":0.699999988079071,"$type":"System.Double"})");
  AppPreferences::SetString("v1_3_F", R"({"$content":1.0,"$type":"System.Single"})");
  AppPreferences::SetString("v1_3_L", R"({"$content":637000000000000000,"$type":"System.Int64"})");
  // The text holds escapes that standard JSON lacks, \a and \0, a raw control character, and a
  // surrogate pair for one character.
  AppPreferences::SetString("v1_3_S", "{\"$content\":\"a\\a\\0\x01\\ud83d\\ude00\",\"$type\":\"System.String\"}");
  EXPECT_EQ(BaseProfile::ResolveValue("D", 0.0), static_cast<double>(0.7f));
  EXPECT_EQ(BaseProfile::ResolveValue("F", 0.0f), 1.0f);
  EXPECT_EQ(BaseProfile::ResolveValue<std::int64_t>("L", 0), 637000000000000000);
  // The length is given because the text contains a zero byte, which would otherwise end it after
  // two characters. The surrogate pair becomes four UTF-8 bytes, which makes 1 + 1 + 1 + 1 + 4 =
  // 8.
  EXPECT_EQ(BaseProfile::ResolveValue<std::string>("S", ""), std::string("a\a\0\x01\xF0\x9F\x98\x80", 8));
}

// A text placed in the store as it stands, and the int that reading it must give.
struct ConversionCase {
  const char* name;
  const char* stored;
  int expected;
};
class ProfileConversion : public Profile, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ProfileConversion, StoredPrimitivesConvertToTheTypeAsked) {
  AppPreferences::SetString("v1_3_N", GetParam().stored);
  // No row expects -1, so falling back to the default cannot pass for a conversion.
  EXPECT_EQ(BaseProfile::ResolveValue("N", -1), GetParam().expected);
}

// The two halves belong together: 2.5 to 2 and 3.5 to 4 fits rounding to even, while rounding up
// would give 3 and 4, and cutting off 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileConversion,
    ::testing::Values(ConversionCase{"FloatRoundsHalfToEvenDown", R"({"$content":2.5,"$type":"System.Single"})", 2},
                      ConversionCase{"DoubleRoundsHalfToEvenUp", R"({"$content":3.5,"$type":"System.Double"})", 4},
                      ConversionCase{"TextIsParsed", R"({"$content":" 12","$type":"System.String"})", 12},
                      ConversionCase{"TruthIsOne", R"({"$content":true,"$type":"System.Boolean"})", 1},
                      ConversionCase{"LongNarrows", R"({"$content":9,"$type":"System.Int64"})", 9},
                      ConversionCase{"UntaggedNumber", R"(7)", 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Profile, AnUnreadableTextIsKeptAsideBeforeTheDefaultReplacesIt) {
  // Four ways to fail: no JSON at all, an unknown type name, a text that is not a number, and a
  // number above the int limit of 2147483647.
  for (const char* bad :
       {"not json", R"({"$content":1,"$type":"No.Such.Type"})", R"({"$content":"twelve","$type":"System.String"})",
        R"({"$content":5000000000,"$type":"System.Int64"})"}) {
    // A new capture for each text, so the single warning is counted per text.
    LogCapture log;
    AppPreferences::SetString("v1_3_Count", bad);
    EXPECT_EQ(BaseProfile::ResolveValue("Count", 4), 4) << bad;
    EXPECT_EQ(Stored("v1_3_Count"), R"({"$content":4,"$type":"System.Int32"})") << bad;
    // The backup key is the full key plus a suffix. Each round replaces the backup of the round
    // before.
    EXPECT_EQ(AppPreferences::GetString("v1_3_Count_unreadable"), bad);
    EXPECT_EQ(log.Count(Level::Warning), 1) << bad;
  }
  // An empty text is no loss: the default is written without a backup or a warning.
  LogCapture log;
  AppPreferences::SetString("v1_3_Empty", "");
  EXPECT_EQ(BaseProfile::ResolveValue("Empty", 2), 2);
  EXPECT_FALSE(AppPreferences::HasKey("v1_3_Empty_unreadable"));
  EXPECT_EQ(log.Count(Level::Warning), 0);
}

TEST_F(Profile, AValueOfAnotherTypeIsLeftInPlaceWithAWarning) {
  profile_test::Loadout l;
  l.Weapons = {{1}};
  BaseProfile::StoreValue(l, "Loadout");
  // Here the text is readable and merely of another type. The reads below must return their
  // defaults without writing them, or the loadout would be lost to its proper reader.
  const std::string before = AppPreferences::GetString("v1_3_Loadout");
  {
    LogCapture log;
    profile_test::Other def;
    def.X = 5;
    EXPECT_EQ(BaseProfile::ResolveValue("Loadout", def).X, 5);
    EXPECT_EQ(BaseProfile::ResolveValue("Loadout", 3), 3);
    // One warning for each of the two mismatched reads, the object and the int.
    EXPECT_EQ(log.Count(Level::Warning), 2);
    EXPECT_TRUE(log.Contains(Level::Warning, "Game.Shop.Loadout"));
  }
  BaseProfile::StoreValue(8, "Number");
  // The same rule the other way round: a number asked for as an object gives the default, and the
  // number is still there for the int read at the end.
  EXPECT_EQ(BaseProfile::ResolveValue("Number", profile_test::Other{}).X, 0);
  EXPECT_EQ(AppPreferences::GetString("v1_3_Loadout"), before);
  EXPECT_EQ(BaseProfile::ResolveValue("Number", 0), 8);
}

TEST_F(Profile, ReadsWithoutDefaultWriteNothing) {
  LogCapture log;
  // This read reports a missing key as an empty optional and logs it as information, whereas
  // GetValue throws.
  EXPECT_FALSE(BaseProfile::ResolveValueWitoutDefault<int>("Missing").has_value());
  EXPECT_TRUE(log.Contains(Level::Info, "BaseProfile: Error loading value with key = v1_3_Missing"));
  EXPECT_FALSE(BaseProfile::HasKey("Missing"));
  EXPECT_THROW(BaseProfile::GetValue<std::int64_t>("Missing"), BaseProfile::NullValueStoredExeption);
  AppPreferences::SetString("v1_3_Broken", "{");
  // A text that is present but cannot be parsed throws the same exception as a missing key.
  EXPECT_THROW(BaseProfile::GetValue<int>("Broken"), BaseProfile::NullValueStoredExeption);
  BaseProfile::StoreValue<std::int64_t>(5, "Stamp");
  EXPECT_EQ(BaseProfile::GetValue<std::int64_t>("Stamp"), 5);
}

TEST_F(Profile, ArraysAreALengthAndOneValuePerElement) {
  // A missing array gives no value, yet asking for it stores a length of 0.
  EXPECT_FALSE(BaseProfile::ResolveArray<int>("Never").has_value());
  EXPECT_EQ(Stored("v1_3_NeverLength"), R"({"$content":0,"$type":"System.Int32"})");

  BaseProfile::StoreArray(std::vector<int>{2, 3}, "A");
  EXPECT_EQ(Stored("v1_3_ALength"), R"({"$content":2,"$type":"System.Int32"})");
  EXPECT_EQ(Stored("v1_3_A0"), R"({"$content":2,"$type":"System.Int32"})");
  EXPECT_EQ(Stored("v1_3_A1"), R"({"$content":3,"$type":"System.Int32"})");
  BaseProfile::StoreArray(std::vector<int>{7}, "A");
  EXPECT_TRUE(BaseProfile::HasKey("A1"));  // beyond the length: left, and ignored
  EXPECT_EQ(BaseProfile::ResolveArray<int>("A"), std::vector<int>{7});

  // Appending to an array that was never stored creates it, with length 1 and the element at index
  // 0.
  BaseProfile::StoreLastElementOfArray(std::string("x"), "S");
  EXPECT_EQ(BaseProfile::ResolveValue("SLength", -1), 1);
  EXPECT_EQ(BaseProfile::ResolveArray<std::string>("S"), std::vector<std::string>{"x"});

  BaseProfile::StoreArray(std::vector<int>{1, 2, 3}, "C");
  // Clearing removes the elements but keeps the length key, now 0.
  BaseProfile::ClearArray("C");
  for (const char* k : {"C0", "C1", "C2"}) EXPECT_FALSE(BaseProfile::HasKey(k)) << k;
  EXPECT_EQ(Stored("v1_3_CLength"), R"({"$content":0,"$type":"System.Int32"})");

  // A negative length counts as a stored, empty array, unlike the missing one above.
  BaseProfile::StoreValue(-2, "NegLength");
  EXPECT_EQ(BaseProfile::ResolveArray<int>("Neg"), std::vector<int>{});
}

TEST_F(Profile, ABatchReachesTheStoreWholeAtItsCommit) {
  BaseProfile::StoreArray(std::vector<int>{1, 2, 3}, "Old");
  // The batch only collects values; the calls can be chained because each returns something to
  // continue on.
  BaseProfile::Batch batch;
  batch.Array(std::vector<int>{9}, "Old")
      .Value(std::string("x"), "Name")
      .Array(std::vector<bool>{true, false}, "Flags");
  // Nothing is set before the commit, so a failure on the way leaves the old values whole.
  EXPECT_EQ(BaseProfile::ResolveArray<int>("Old"), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(BaseProfile::HasKey("Name"));
  batch.Commit();
  // Commit flushes as well as sets, so no separate save is needed.
  EXPECT_FALSE(engine::Prefs::Get().HasUnsavedChanges());
  EXPECT_EQ(Stored("v1_3_OldLength"), R"({"$content":1,"$type":"System.Int32"})");
  EXPECT_EQ(Stored("v1_3_Name"), R"({"$content":"x","$type":"System.String"})");
  EXPECT_EQ(BaseProfile::ResolveArray<bool>("Flags"), (std::vector<bool>{true, false}));
  // The old array had three elements; the new length of 1 limits the read to the replacement.
  EXPECT_EQ(BaseProfile::ResolveArray<int>("Old"), std::vector<int>{9});
}

TEST_F(Profile, ANewGameKeepsTheSystemSettingsAndRunsTheClearStepsInOrder) {
  std::vector<std::string> order;
  BaseProfile::AddNewGameNames("test weapons", {"Pistol", "SuperKick", "Ability", "Any", "None"});
  BaseProfile::AddNewGameNames("test quests", {"QwestStatus", "QwestArrow"});
  // The steps are set in the reverse of the order expected below, which shows that the order of
  // running does not depend on the order of setting.
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::ArenaTutorial, [&] { order.push_back("arena"); });
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::Loadout, [&] { order.push_back("loadout"); });
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::CompletedTrainings, [&] { order.push_back("trainings"); });
  // The first five names are system settings and must survive. The rest must go, whether they are
  // built in, like SkipTraining, or were added by the two name lists above.
  for (const char* k : {"QualityLevel", "SoundVolume", "PerformanceDetected", "MaxCountVehicles", "PPConfirmed",
                        "QwestStatus", "SkipTraining", "Pistol", "SuperKick", "None"})
    BaseProfile::StoreValue(1, k);
  ChannelTool::SetFirstGame();

  BaseProfile::ClearBaseProfileWithoutSystemSettings();

  for (const char* kept : {"QualityLevel", "SoundVolume", "PerformanceDetected", "MaxCountVehicles", "PPConfirmed"})
    EXPECT_NE(Stored(std::string("v1_3_") + kept), "<missing>") << kept;
  for (const char* gone : {"QwestStatus", "SkipTraining", "Pistol", "SuperKick", "None"})
    EXPECT_EQ(Stored(std::string("v1_3_") + gone), "<missing>") << gone;
  EXPECT_EQ(order, (std::vector<std::string>{"trainings", "loadout", "arena"}));
  EXPECT_FALSE(ChannelTool::IsFirstGame());
  // The steps outlive the test, and their lambdas hold a reference to the local order list. Left
  // in place, they would write to a dead object at the next new game.
  for (auto step : {BaseProfile::NewGameStep::ArenaTutorial, BaseProfile::NewGameStep::Loadout,
                    BaseProfile::NewGameStep::CompletedTrainings})
    BaseProfile::SetNewGameStep(step, nullptr);
}

// The steps of a new game reach the file together; one that fails on the way
// leaves the old game whole, in memory as on the file.
TEST_F(Profile, ANewGameIsOneSaveAndOneThatFailsOnTheWayLeavesTheOldGame) {
  BaseProfile::StoreValue(true, "SkipTraining");
  BaseProfile::StoreArray(std::vector<std::string>{"Jump"}, "CompletedTrainingsArray");
  BaseProfile::StoreValue(5, "Loadout");
  // This key is written directly and so carries no v1_3_ prefix.
  AppPreferences::SetInt("ArenaTutorial", 1);
  // The old game has to be on the file before the failing attempt, because the checks compare
  // against the file.
  AppPreferences::Save();
  bool fileUntouched = false;
  // This step looks at the file while the clearing is under way, then fails, so it tests both the
  // delayed save and the return to the old values.
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::PlayerInfo, [&] {
    // The earlier steps' saves have waited.
    fileUntouched = Stored("v1_3_Loadout") != "<missing>";
    throw std::runtime_error("the player values cannot be cleared");
  });
  {
    LogCapture log;
    EXPECT_THROW(BaseProfile::ClearBaseProfileWithoutSystemSettings(), std::runtime_error);
    EXPECT_EQ(log.Count(Level::Warning), 1);
  }
  EXPECT_TRUE(fileUntouched);
  // Saving now would write out any deletion still pending in memory. That the old keys are found
  // afterwards shows that memory was restored too.
  AppPreferences::Save();
  for (const char* kept : {"SkipTraining", "CompletedTrainingsArray0", "CompletedTrainingsArrayLength", "Loadout"})
    EXPECT_NE(Stored(std::string("v1_3_") + kept), "<missing>") << kept;
  EXPECT_EQ(engine::prefs::Store(path_).GetInt("ArenaTutorial"), 1);

  // Without the fault the whole new game is written, by the trainings', loadout's
  // and arena tutorial's steps that no subsystem set here.
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::PlayerInfo, nullptr);
  {
    LogCapture log;
    BaseProfile::ClearBaseProfileWithoutSystemSettings();
  }
  EXPECT_FALSE(engine::Prefs::Get().HasUnsavedChanges());
  // The array's length key is not in this list; ClearArray, for one, keeps that key and sets it to
  // 0.
  for (const char* gone : {"SkipTraining", "CompletedTrainingsArray0", "Loadout"})
    EXPECT_EQ(Stored(std::string("v1_3_") + gone), "<missing>") << gone;
  EXPECT_FALSE(engine::prefs::Store(path_).HasKey("ArenaTutorial"));
}

}  // namespace
