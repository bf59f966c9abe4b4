// The menu flow on the real scenes: the first run through the benchmark, and
// scripted runs of the game from "Menu" into "Game".
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "core/SoundManager.h"
#include "core/front/PerformanceDetecting.h"
#include "economy/GameItem.h"
#include "economy/PlayerStoreProfile.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/object/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/PanelAnimator.h"
#include "player/PlayerInfoManager.h"
#include "player/StatsList.h"
#include "tests/player/TempPrefs.h"
#include "ui/PerformanceDetectingManager.h"

namespace {

using engine::SceneManager;

// The real Menu scene as the game starts it.
class MenuRun : public ::testing::Test {
 protected:
  void TearDown() override { engine::Time::SetTimeScale(1); }
  static engine::ui::PanelAnimator* MainPanel() {
    engine::SceneObject* o = engine::World::Get().Find("MainMenu");
    if (!o) return nullptr;
    engine::Transform* t = o->transform()->Find("Main");
    return t ? t->gameObject()->GetComponent<engine::ui::PanelAnimator>() : nullptr;
  }
  testing_support::TempPrefs prefs;
};

TEST_F(MenuRun, FirstRunGoesThroughTheBenchmarkBeforeTheMenuShows) {
  {
    engine::Runtime rt;
    SceneManager::LoadNow("Menu");
    bool mainShown = false, benchmarkSeen = false, playedAnyway = false;
    for (int i = 0; i < 900; ++i) {
      rt.Step();
      benchmarkSeen |= SceneManager::IsLoaded("PerformanceDetecting");
      if (benchmarkSeen && SceneManager::IsLoaded("Menu")) break;
      if (auto* p = MainPanel()) mainShown |= p->gameObject()->activeInHierarchy();
      // The score depends on the machine: a weak result shows the panel, and
      // the player plays anyway.
      if (engine::SceneObject* panel = engine::World::Get().FindAny("PerformanceDetecting/BenchmarkCanvas/ResultPanel");
          panel && panel->activeInHierarchy() && !playedAnyway) {
        EXPECT_FALSE(BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false));
        engine::World::Get()
            .Find("PerformanceDetecting")
            ->GetComponent<Game::GlobalComponent::PerformanceDetecting>()
            ->PlayAnyway();
        playedAnyway = true;
      }
    }
    EXPECT_FALSE(mainShown) << "the first page never shows before the benchmark";
    EXPECT_TRUE(benchmarkSeen);
    ASSERT_TRUE(SceneManager::IsLoaded("Menu")) << "the benchmark goes back to the menu";
    EXPECT_TRUE(BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false));
    const int level = BaseProfile::ResolveValue<int>("QualityLevel", 0);
    EXPECT_GE(level, 6) << "a preset is stored either way";
    EXPECT_LE(level, 9);
    if (playedAnyway) {
      EXPECT_EQ(level, 6);
    }
    rt.Step();
    ASSERT_TRUE(MainPanel());
    EXPECT_TRUE(MainPanel()->gameObject()->activeInHierarchy()) << "back from the benchmark the menu shows";
    EXPECT_EQ(AppPreferences::GetInt("appLaunchCount"), 2) << "the menu started twice";
    rt.Quit();
  }
  prefs.Reopen();
  engine::Runtime rt;
  SceneManager::LoadNow("Menu");
  rt.Step();
  ASSERT_TRUE(MainPanel());
  EXPECT_TRUE(MainPanel()->gameObject()->activeInHierarchy()) << "a second run shows the menu at once";
  rt.StepFrames(5);
  EXPECT_TRUE(SceneManager::IsLoaded("Menu"));
  EXPECT_FALSE(SceneManager::IsLoaded("PerformanceDetecting"));
}

// The settings screen sends the stored volumes when it first opens: whatever
// changed a listener's volume meanwhile (the car radio borrows the music source),
// every listener of the scene is back on the settings, a muted channel on 0.
TEST_F(MenuRun, TheSettingsScreenSendsTheStoredVolumesToEveryListenerWhenItOpens) {
  using Game::Managers::SoundManager;
  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  BaseProfile::SetSoundVolume(0.25f);
  BaseProfile::SetMusicVolume(0.75f);
  SoundManager::Reset();
  engine::Runtime rt;
  SceneManager::LoadNow("Menu");
  rt.StepFrames(2);
  engine::SceneObject* musicObject = engine::World::Get().Find("BackgroundMusic");
  ASSERT_TRUE(musicObject);
  auto* music = musicObject->GetComponent<engine::AudioSource>();
  ASSERT_TRUE(music);
  music->volume = 1;
  std::vector<float> sounds, gameSounds;
  SoundManager& manager = SoundManager::instance();
  struct Listener {
    std::vector<float>* heard;
    void Hear(float v) { heard->push_back(v); }
  } sound{&sounds}, gameSound{&gameSounds};
  manager.SoundChanged.Add({&sound, &Listener::Hear});
  manager.GameSoundChanged.Add({&gameSound, &Listener::Hear});
  manager.SetGameSoundMuted(true);
  sounds.clear();
  gameSounds.clear();

  engine::SceneObject* settings = engine::World::Get().FindAny("MainMenu/Main/Settings");
  ASSERT_TRUE(settings);
  settings->GetComponent<engine::ui::Button>()->Press();
  rt.StepFrames(2);
  EXPECT_FLOAT_EQ(music->volume, 0.5f * 0.75f) << "the music source is on the stored music volume again";
  EXPECT_EQ(sounds, std::vector<float>{0.25f});
  EXPECT_EQ(gameSounds, std::vector<float>{0.f}) << "a muted channel hears 0";
  manager.SoundChanged.Remove({&sound, &Listener::Hear});
  manager.GameSoundChanged.Remove({&gameSound, &Listener::Hear});
  manager.SetGameSoundMuted(false);
  rt.Quit();
}

// The game itself from "Menu", as a player would go: a store where the
// benchmark has run (its own run is the test below), New game, Yes, and
// "Game" loads behind the loading screen; the next start continues on the same store.
class MenuScript : public ::testing::Test {
 protected:
  struct Result {
    int rc = -1;
    engine::Json dump;
  };
  // Plays the game headless for some frames with clicks at (x, y) from the
  // bottom-left, each pressed on its frame and released on the next.
  struct KeyPress {
    int frame;
    const char* key;
  };
  Result Play(int frames, const std::vector<std::array<int, 3>>& clicks, const std::vector<KeyPress>& keys = {}) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(runs_++);
    const auto replay = dir / ("bayside-menu-replay-" + tag + ".json");
    const auto dump = dir / ("bayside-menu-dump-" + tag + ".json");
    engine::Json events = engine::Json::array();
    for (const auto& [frame, x, y] : clicks) {
      events.push_back({{"frame", frame}, {"mouse", 0}, {"down", true}, {"x", x}, {"y", y}});
      events.push_back({{"frame", frame + 1}, {"mouse", 0}, {"down", false}, {"x", x}, {"y", y}});
    }
    for (const KeyPress& k : keys) {
      events.push_back({{"frame", k.frame}, {"key", k.key}, {"down", true}});
      events.push_back({{"frame", k.frame + 1}, {"key", k.key}, {"down", false}});
    }
    std::ofstream(replay) << engine::Json{{"events", events}}.dump();
    const std::string game = std::string(BAYSIDE_BINARY_DIR) + "/app/bayside";
    const std::string cmd = "\"" + game + "\" --headless --frames " + std::to_string(frames) + " --replay \"" +
                            replay.string() + "\" --dump \"" + dump.string() + "\" --prefs \"" + prefs.path() +
                            "\" > /dev/null 2>&1";
    engine::Prefs::Close();  // the game's own run has the store to itself
    Result r;
    r.rc = std::system(cmd.c_str());
    engine::Prefs::Open(prefs.path());
    std::ifstream in(dump);
    if (in) r.dump = engine::Json::parse(in, nullptr, false);
    std::filesystem::remove(replay);
    std::filesystem::remove(dump);
    return r;
  }
  static bool HasScene(const engine::Json& dump, const char* scene) {
    if (!dump.contains("scenes")) return false;
    for (const auto& s : dump["scenes"])
      if (s == scene) return true;
    return false;
  }
  static const engine::Json* Object(const engine::Json& dump, const std::string& path) {
    if (!dump.contains("objects")) return nullptr;
    for (const auto& o : dump["objects"])
      if (o.value("path", "") == path) return &o;
    return nullptr;
  }
  static const engine::Json* Fields(const engine::Json& dump, const std::string& path, const char* type) {
    if (!dump.contains("objects")) return nullptr;
    for (const auto& o : dump["objects"])
      if (o.value("path", "") == path)
        for (const auto& c : o["components"])
          if (c.value("type", "") == type) return &c["fields"];
    return nullptr;
  }

  // Where the buttons are on a 1280 x 720 screen.
  static constexpr int ContinueX = 640, ContinueY = 450, NewGameX = 640, NewGameY = 320, YesX = 460, YesY = 220;
  // The HUD's: the +500 offer under the money, the pause panel's exit button.
  static constexpr int OfferX = 1106, OfferY = 633, ExitX = 640, ExitY = 293;
  testing_support::TempPrefs prefs;
  int runs_ = 0;
};

TEST_F(MenuScript, AFirstStartRunsTheBenchmarkAndTheMenuThenPlaysItsMusic) {
  if (!std::filesystem::exists(std::string(BAYSIDE_BINARY_DIR) + "/app/bayside"))
    GTEST_SKIP() << "bayside is not built";
  Result first = Play(420, {});
  ASSERT_EQ(first.rc, 0);
  const int level = BaseProfile::ResolveValue<int>("QualityLevel", 0);
  // The score depends on the machine and its build: either outcome is the game's.
  if (HasScene(first.dump, "Menu")) {
    EXPECT_TRUE(BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false));
    EXPECT_GE(level, 6);
    EXPECT_LE(level, 9);
    const engine::Json* music = Fields(first.dump, "BackgroundMusic", "AudioSource");
    ASSERT_TRUE(music) << "the music source outlives the benchmark's scene";
    const engine::Json* playlist = Fields(first.dump, "BackgroundMusic", "BackgroundMusic");
    ASSERT_TRUE(playlist);
    bool fromPlaylist = false;
    for (const auto& clip : (*playlist)["Clips"]) fromPlaylist |= clip == (*music)["clip"];
    EXPECT_TRUE(fromPlaylist) << (*music)["clip"].dump();
  } else {
    ASSERT_TRUE(HasScene(first.dump, "PerformanceDetecting")) << first.dump["scenes"].dump();
    const engine::Json* panel = Object(first.dump, "PerformanceDetecting/BenchmarkCanvas/ResultPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ((*panel)["active"], true) << "a weak score waits on the result panel";
    EXPECT_EQ(level, 6);
    EXPECT_FALSE(BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false));
  }
}

TEST_F(MenuScript, NewGameLoadsTheGameBehindTheLoadingScreenAndTheNextStartContinues) {
  if (!std::filesystem::exists(std::string(BAYSIDE_BINARY_DIR) + "/app/bayside"))
    GTEST_SKIP() << "bayside is not built";
  BaseProfile::StoreValue(true, "SkipTraining");  // progress of an earlier game: the new game clears it
  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  const std::vector<std::array<int, 3>> newGame = {{20, NewGameX, NewGameY}, {30, YesX, YesY}};

  // Halfway: the menu is still there, its loading screen drawing the load's progress.
  Result mid = Play(75, newGame);
  ASSERT_EQ(mid.rc, 0);
  ASSERT_TRUE(HasScene(mid.dump, "Menu")) << mid.dump.dump();
  const engine::Json* loader = Fields(mid.dump, "MainMenu/SceneFlow", "AsyncSceneLoader");
  ASSERT_TRUE(loader);
  EXPECT_EQ((*loader)["loading"], true);
  EXPECT_GT((*loader)["progress"].get<float>(), 0.f);
  EXPECT_LT((*loader)["progress"].get<float>(), 1.f);
  EXPECT_LT((*loader)["angle"].get<float>(), 0.f) << "the spinner turns";
  EXPECT_EQ(AppPreferences::GetInt("appLaunchCount"), 1) << "the menu, once";
  EXPECT_TRUE(BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false));
  EXPECT_FALSE(BaseProfile::HasKey("SkipTraining")) << "Yes reset the game's progress";

  // The same store, a new game once more, to the end of the load.
  BaseProfile::StoreValue(true, "SkipTraining");
  Result done = Play(200, newGame);
  ASSERT_EQ(done.rc, 0);
  EXPECT_TRUE(HasScene(done.dump, "Game")) << done.dump["scenes"].dump();
  EXPECT_FALSE(HasScene(done.dump, "Menu"));
  EXPECT_TRUE(Fields(done.dump, "PlayerInfoManager", "PlayerInfoManager")) << "the player values outlive the menu";
  EXPECT_TRUE(Fields(done.dump, "LevelManager", "LevelManager"));
  EXPECT_FALSE(BaseProfile::HasKey("SkipTraining"));
  EXPECT_EQ(AppPreferences::GetInt("appLaunchCount"), 2) << "one menu start a run";

  // Continue: straight into "Game", the stored progress kept.
  BaseProfile::StoreValue(true, "SkipTraining");
  Result cont = Play(300, {{10, ContinueX, ContinueY}});
  ASSERT_EQ(cont.rc, 0);
  EXPECT_TRUE(HasScene(cont.dump, "Game")) << cont.dump["scenes"].dump();
  EXPECT_TRUE(BaseProfile::HasKey("SkipTraining")) << "continuing keeps the progress";
}

// Every value of the old game that a new game clears, stored before 新游戏 and
// looked at right after Yes, before the city writes its own.
TEST_F(MenuScript, NewGameClearsEveryValueOfTheOldGameAndKeepsTheSettings) {
  if (!std::filesystem::exists(std::string(BAYSIDE_BINARY_DIR) + "/app/bayside"))
    GTEST_SKIP() << "bayside is not built";
  std::vector<std::string> cleared;
  auto value = [&](auto v, const std::string& name) {
    BaseProfile::StoreValue(v, name);
    cleared.push_back(BaseProfile::Key(name));
  };
  auto array = [&](std::vector<int> v, const std::string& name) {
    BaseProfile::StoreArray(v, name);
    for (size_t i = 0; i < v.size(); ++i) cleared.push_back(BaseProfile::Key(name + std::to_string(i)));
    cleared.push_back(BaseProfile::Key(name + "Length"));
  };
  for (const auto& [name, stat] : engine::reflect::EnumNames<StatsList>::names) value(3, name);
  for (const auto& [name, weapon] : engine::reflect::EnumNames<WeaponNameList>::names) value(true, name);
  value(std::map<std::string, bool>{{"Start", true}}, "QwestStatus");
  value(true, "QwestArrow");
  value(true, "SkipTraining");
  BaseProfile::StoreArray(std::vector<std::string>{"Jump", "Fly"}, "CompletedTrainingsArray");
  for (const char* k : {"CompletedTrainingsArray0", "CompletedTrainingsArray1", "CompletedTrainingsArrayLength"})
    cleared.push_back(BaseProfile::Key(k));
  array({1001, 1002}, "BoughtItemsKeys");
  array({2001}, "GemsBoughtItemsKeys");
  Loadout loadout;
  loadout.Weapons[Loadout::KeyFromWeaponSlot(2)] = 1002;
  value(loadout, "Loadout");
  array({3, 4}, "PlayerRelationsFactions");
  array({10, -5}, "PlayerRelationsValues");
  // The player values: the running totals stay, the others start again (the
  // menu's player values store writes their first values back at once).
  std::vector<std::pair<std::string, std::string>> kept;
  std::vector<PlayerInfoType> restarted;
  for (const auto& [name, type] : engine::reflect::EnumNames<PlayerInfoType>::names) {
    const std::string key = PlayerInfoManager::SavedName(type);
    BaseProfile::StoreValue(500 + static_cast<int>(type), key);
    if (PlayerInfoManager::IsNotCleared(type))
      kept.emplace_back(BaseProfile::Key(key), AppPreferences::GetString(BaseProfile::Key(key)));
    else if (type != PlayerInfoType::Gems)  // handed back as all gems ever received
      restarted.push_back(type);
  }
  for (const char* plain : {"ChipsSurvival", "ChipsCheetSurvival", "ChipsWave", "ChipsCheetWave", "ArenaTutorial"}) {
    AppPreferences::SetInt(plain, 2);
    cleared.push_back(plain);
  }
  BaseProfile::StoreValue(7, "QualityLevel");
  BaseProfile::SetSoundVolume(0.5f);
  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  BaseProfile::StoreValue(true, "PPConfirmed");
  AppPreferences::SetString("VersionKey", "1.3");  // a save of this version: no migration on the way
  for (const char* k : {"QualityLevel", "SoundVolume", "PerformanceDetected", "PPConfirmed"})
    kept.emplace_back(BaseProfile::Key(k), AppPreferences::GetString(BaseProfile::Key(k)));
  AppPreferences::Save();

  Result r = Play(34, {{20, NewGameX, NewGameY}, {30, YesX, YesY}});
  ASSERT_EQ(r.rc, 0);
  ASSERT_TRUE(HasScene(r.dump, "Menu"));
  for (const std::string& key : cleared) {
    const bool gone = !AppPreferences::HasKey(key);
    // An emptied array keeps its length, 0.
    const bool empty = key.size() > 6 && key.compare(key.size() - 6, 6, "Length") == 0 &&
                       AppPreferences::GetString(key) == R"({"$content":0,"$type":"System.Int32"})";
    EXPECT_TRUE(gone || empty) << key << " still holds " << AppPreferences::GetString(key, "a plain number");
  }
  for (PlayerInfoType type : restarted)
    EXPECT_EQ(BaseProfile::ResolveValue<int>(PlayerInfoManager::SavedName(type), -1),
              PlayerInfoManager::DefaultItem(type).currentValue)
        << PlayerInfoManager::SavedName(type);
  EXPECT_EQ(BaseProfile::ResolveValue<int>(PlayerInfoManager::SavedName(PlayerInfoType::Gems), -1),
            500 + static_cast<int>(PlayerInfoType::AllReceivedGems))
      << "the gems are all those ever received";
  for (const auto& [key, text] : kept) EXPECT_EQ(AppPreferences::GetString(key), text) << key;
}

// A store of the older format: the first start converts its money (and 3000
// for each weapon it owned) and experience into a fresh profile, shows the
// report, and never again; the city then shows the converted money.
TEST_F(MenuScript, AStoreOfTheOlderFormatIsConvertedOnceAtTheFirstStart) {
  if (!std::filesystem::exists(std::string(BAYSIDE_BINARY_DIR) + "/app/bayside"))
    GTEST_SKIP() << "bayside is not built";
  BaseProfile::StoreValue(1000, PlayerInfoManager::SavedName(PlayerInfoType::Money));
  BaseProfile::StoreValue(40, PlayerInfoManager::SavedName(PlayerInfoType::Experience));
  BaseProfile::StoreValue(4, PlayerInfoManager::SavedName(PlayerInfoType::UpgradePoints));
  BaseProfile::StoreValue(true, "Pistol");
  BaseProfile::StoreValue(true, "Rifle");
  BaseProfile::StoreValue(false, "Bat");
  BaseProfile::StoreValue(std::map<std::string, bool>{{"Start", true}}, "QwestStatus");
  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  BaseProfile::StoreValue(7, "QualityLevel");

  Result first = Play(4, {});
  ASSERT_EQ(first.rc, 0);
  const engine::Json* panel = Object(first.dump, "StoredDataMigration/Panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ((*panel)["active"], true);
  const engine::Json* report = Fields(first.dump, "StoredDataMigration/Panel/Report", "Text");
  ASSERT_TRUE(report);
  // (1000 + 2 x 3000) x 0.5 and 40 x 1.
  EXPECT_EQ((*report)["text"], "old money 7000, new money 3500 \n old exp 40, new exp 40");
  EXPECT_EQ(BaseProfile::ResolveValue<int>(PlayerInfoManager::SavedName(PlayerInfoType::Money), -1), 3500);
  EXPECT_EQ(BaseProfile::ResolveValue<int>(PlayerInfoManager::SavedName(PlayerInfoType::Experience), -1), 40);
  EXPECT_EQ(BaseProfile::ResolveValue<int>(PlayerInfoManager::SavedName(PlayerInfoType::UpgradePoints), -1), 4);
  EXPECT_EQ(AppPreferences::GetString("VersionKey"), "1.3");
  for (const char* gone : {"Pistol", "Rifle", "QwestStatus"}) EXPECT_FALSE(BaseProfile::HasKey(gone)) << gone;
  EXPECT_EQ(BaseProfile::ResolveValue<int>("QualityLevel", -1), 7) << "the settings stay";

  // The next start is of the current format: Continue, and the city shows the converted money.
  Result next = Play(300, {{10, ContinueX, ContinueY}});
  ASSERT_EQ(next.rc, 0);
  ASSERT_TRUE(HasScene(next.dump, "Game")) << next.dump["scenes"].dump();
  const engine::Json* money = Fields(next.dump, "UI/Canvas/Game/GamePanel/Money", "Text");
  ASSERT_TRUE(money);
  EXPECT_EQ((*money)["text"], "$ 3500");
}

TEST_F(MenuScript, ANewGameEarnsAnOfferPausesLeavesForTheMenuAndTheNextStartContinuesWithIt) {
  if (!std::filesystem::exists(std::string(BAYSIDE_BINARY_DIR) + "/app/bayside"))
    GTEST_SKIP() << "bayside is not built";
  const int startMoney = PlayerInfoManager::DefaultItem(PlayerInfoType::Money).currentValue;
  BaseProfile::StoreValue(startMoney + 7777, PlayerInfoManager::SavedName(PlayerInfoType::Money));  // an old game's
  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  // The whole evening from a measured device: New game, Yes, the city loads; Escape pauses and resumes; the offer pays;
  // Escape again, the pause panel's exit, Yes: back in the menu.
  // In play the cursor starts locked (the mouse turns the camera): Escape frees
  // it and pauses, the next Escape resumes with the cursor free for the HUD.
  const std::vector<std::array<int, 3>> clicks = {
      {20, NewGameX, NewGameY}, {30, YesX, YesY}, {270, OfferX, OfferY}, {350, ExitX, ExitY}, {380, YesX, YesY}};
  const std::vector<KeyPress> keys = {{220, "Escape"}, {245, "Escape"}, {300, "Escape"}};

  // Cut short while paused: the pause panel over the HUD, time stopped, the offer paid.
  Result paused = Play(325, clicks, keys);
  ASSERT_EQ(paused.rc, 0);
  ASSERT_TRUE(HasScene(paused.dump, "Game")) << paused.dump["scenes"].dump();
  EXPECT_EQ(paused.dump["timeScale"], 0.0);
  const engine::Json* panel = Object(paused.dump, "UI/Canvas/Game/PausePanel");
  ASSERT_TRUE(panel);
  EXPECT_EQ((*panel)["active"], true);
  const engine::Json* pauseButton = Object(paused.dump, "UI/Canvas/Game/GamePanel/PauseButton");
  ASSERT_TRUE(pauseButton);
  EXPECT_EQ((*pauseButton)["active"], false) << "one press never pauses and resumes at once";
  const engine::Json* money = Fields(paused.dump, "UI/Canvas/Game/GamePanel/Money", "Text");
  ASSERT_TRUE(money);
  EXPECT_EQ((*money)["text"], "$ " + std::to_string(startMoney + 500)) << "the new game's money and the offer";

  // The whole script: resumed, left for the menu, the money kept.
  Result full = Play(560, clicks, keys);
  ASSERT_EQ(full.rc, 0);
  EXPECT_TRUE(HasScene(full.dump, "Menu")) << full.dump["scenes"].dump();
  EXPECT_FALSE(HasScene(full.dump, "Game"));
  EXPECT_EQ(full.dump["timeScale"], 1.0) << "leaving from the pause panel runs the menu at full speed";
  EXPECT_EQ(BaseProfile::ResolveValue<int>(PlayerInfoManager::SavedName(PlayerInfoType::Money), -1), startMoney + 500);

  // The next start continues with it.
  Result cont = Play(200, {{10, ContinueX, ContinueY}});
  ASSERT_EQ(cont.rc, 0);
  ASSERT_TRUE(HasScene(cont.dump, "Game")) << cont.dump["scenes"].dump();
  money = Fields(cont.dump, "UI/Canvas/Game/GamePanel/Money", "Text");
  ASSERT_TRUE(money);
  EXPECT_EQ((*money)["text"], "$ " + std::to_string(startMoney + 500));
}

}  // namespace
