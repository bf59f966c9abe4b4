/*
 * Runs the credits roll frame by frame and checks when lines appear, how they rise and fade, and
 * what closing and reopening the panel does. It also checks where the music lines come from: live
 * components read by type and field name through the registry, and a scene file read from the data
 * folder. The panel takes its settings when it is activated, so the tests build it inactive, fill
 * in the fields and then switch it on. The expected numbers assume frames of 1/60 s.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/CreditsManager.h"
#include "ui/MusicClipNames.h"

// A music source as the credits meet it: a registered type with a playlist
// field, its clip on the audio source beside it.
class CreditedPlaylist : public engine::Behaviour {
 public:
  // Reached by its registered name "Clips" rather than through this type, so the name here and in
  // the registration must agree with the one the test passes.
  std::vector<engine::AudioClipRef> Clips;
};
ENGINE_REFLECT(CreditedPlaylist, engine::Behaviour) { t.Field("Clips", &CreditedPlaylist::Clips); }

namespace {

namespace fs = std::filesystem;
using Game::GlobalComponent::CreditsManager;

// The credits panel: lines 600 apart from start to end at 10 a frame, so a
// line lives one second; a line's sample is 50 high.
class CreditsRoll : public ::testing::Test {
 protected:
  // Builds the panel inactive and activates it last, because activation computes the life time and
  // creates the first line from the fields set here. The caller therefore gets a roll that already
  // shows its first line.
  CreditsManager* MakePanel(std::vector<std::string> lines) {
    engine::SceneObject* panel = rt.world().CreateObject("Credits");
    panel->SetActive(false);
    auto rect = [&](const char* name, float y) {
      auto* r = rt.world().CreateObject(name, panel->transform())->AddComponent<engine::ui::RectTransform>();
      r->anchoredPosition = {0, y};
      return r;
    };
    engine::ui::RectTransform* sample = rect("Sample", 0);
    sample->sizeDelta = {800, 50};
    sample->gameObject()->AddComponent<engine::ui::Text>();
    // The sample only serves as the pattern for lines, so it stays hidden itself.
    sample->gameObject()->SetActive(false);
    credits = panel->AddComponent<CreditsManager>();
    credits->CreditsLines = std::move(lines);
    // 10 a frame at 60 frames is 600 a second, and the way from -300 to 300 is 600, which gives
    // the life time of 1 second.
    credits->ScrollSpeed = 10;
    credits->TextSample.Reset(sample);
    credits->StartTextPosition.Reset(rect("Start", -300));
    credits->EndTextPosition.Reset(rect("End", 300));
    // The made lines get a parent of their own, so counting its children does not include the
    // sample or the two position markers.
    lines_ = rt.world().CreateObject("Lines", panel->transform());
    credits->CreditsPanel.Reset(lines_);
    panel->SetActive(true);
    return credits;
  }
  // Gives an empty string when there is no newest line, as happens once it has faded away during
  // the pause.
  std::string Newest() const {
    engine::ui::RectTransform* r = credits->lastInitedText();
    return r ? r->gameObject()->GetComponent<engine::ui::Text>()->text : std::string();
  }
  int ChildLines() const { return lines_->transform()->childCount(); }

  engine::Runtime rt;
  CreditsManager* credits = nullptr;
  engine::SceneObject* lines_ = nullptr;
};

TEST_F(CreditsRoll, AfterTheLastLineThreeSecondsPassBeforeTheFirstLineComesAgain) {
  MakePanel({"A", "B", "C"});
  EXPECT_FLOAT_EQ(credits->textLifeTime, 1);
  struct Made {
    std::string text;
    double at;
  };
  // The first entry is taken before any Step, since the line "A" already exists when MakePanel
  // returns.
  std::vector<Made> made{{Newest(), engine::Time::time()}};
  const engine::ui::RectTransform* last = credits->lastInitedText();
  // Five seconds are enough for three lines, made within about a quarter of a second, and the
  // three-second pause before the fourth.
  for (int frame = 0; frame < 60 * 5; ++frame) {
    rt.Step();
    // New lines are told by their object, not their text, because "A" is expected twice. A null
    // means the last line is gone and is not a new one.
    if (credits->lastInitedText() && credits->lastInitedText() != last) {
      last = credits->lastInitedText();
      made.push_back({Newest(), engine::Time::time()});
    }
  }
  // Asserted, not merely expected, since the checks below index up to made[3].
  ASSERT_GE(made.size(), 4u);
  EXPECT_EQ(made[0].text, "A");
  EXPECT_EQ(made[1].text, "B");
  EXPECT_EQ(made[2].text, "C");
  EXPECT_EQ(made[3].text, "A") << "the roll starts again from the first line";
  // A line is made once the newest has risen more than the sample's height:
  // 60 after six frames, seen at the start of the seventh.
  EXPECT_NEAR(made[1].at - made[0].at, 7.0f / 60, 1e-3f);
  // The upper limit allows three frames, 0.05 s, for the pause to be noticed and the line to be
  // made.
  const float pause = made[3].at - made[2].at;
  EXPECT_GE(pause, 3.0f);
  EXPECT_LT(pause, 3.0f + 3.0f / 60);
}

TEST_F(CreditsRoll, LinesRiseAndFadeWithAgeAndGoBelowATenth) {
  MakePanel({"Only"});
  engine::ui::Text* line = lines_->transform()->GetChild(0)->gameObject()->GetComponent<engine::ui::Text>();
  auto* rect = line->gameObject()->GetComponent<engine::ui::RectTransform>();
  EXPECT_EQ(rect->anchoredPosition.y, -300) << "made at the start place";
  // Half a life: 30 frames of 10 lift the line from -300 to 0, and its alpha has fallen to about
  // 0.5.
  rt.StepFrames(30);
  EXPECT_NEAR(rect->anchoredPosition.y, 0, 1e-3f);
  EXPECT_NEAR(line->color.a, 0.5f, 0.02f);
  // 54 frames in all is 0.9 s, where alpha is about a tenth and the line still counts as shown.
  rt.StepFrames(24);
  EXPECT_EQ(credits->shownLines(), 1u);
  rt.StepFrames(3);  // 0.95 s: faded below a tenth
  EXPECT_EQ(credits->shownLines(), 0u);
}

TEST_F(CreditsRoll, ClosingThePanelRemovesEveryLineAndOpeningStartsOver) {
  MakePanel({"A", "B", "C", "D"});
  // Lines come seven frames apart, so after 15 frames A, B and C exist (frames 0, 7 and 14) and D
  // is not due until frame 21.
  rt.StepFrames(15);
  EXPECT_EQ(credits->shownLines(), 3u);
  credits->gameObject()->SetActive(false);
  // The frame in between lets the removal of the line objects finish before the children are
  // counted.
  rt.Step();
  EXPECT_EQ(credits->shownLines(), 0u);
  EXPECT_EQ(ChildLines(), 0);
  credits->gameObject()->SetActive(true);
  EXPECT_EQ(Newest(), "A");
  // The index names the line to come next, so it is already 1 while "A" is the newest.
  EXPECT_EQ(credits->currentLineIndex, 1);
}

// One input set for the merged music list; lines holds the expected result in order.
struct MusicCase {
  const char* name;
  std::string current;
  std::vector<std::string> playlist, radio, lines;
};

class MusicLines : public ::testing::TestWithParam<MusicCase> {};

// The playing clip leads, then the playlist and the radio follow in their own order with that clip
// left out. In CurrentInBoth "night" is dropped from both lists, leaving harbour, skyline and rock
// behind it.
TEST_P(MusicLines, CurrentClipComesFirstAndIsNeverRepeated) {
  const MusicCase& c = GetParam();
  EXPECT_EQ(MusicClipNames::CreditLines(c.current, c.playlist, c.radio), c.lines);
}

// OtherRepeatsStay fixes the limit of that rule: "harbour" is in both lists and is credited twice,
// because only the playing clip is filtered.
INSTANTIATE_TEST_SUITE_P(
    Lists, MusicLines,
    ::testing::Values(MusicCase{"CurrentInBoth",
                                "night",
                                {"harbour", "night", "skyline"},
                                {"rock", "night"},
                                {"night", "harbour", "skyline", "rock"}},
                      MusicCase{"OtherRepeatsStay", "night", {"harbour"}, {"harbour"}, {"night", "harbour", "harbour"}},
                      MusicCase{"NothingPlaying", "", {"harbour", "skyline"}, {}, {"harbour", "skyline"}},
                      MusicCase{"NoMusic", "", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreditsRoll, PlaylistIsReadThroughTheRegistryWithThePlayingClipFirst) {
  engine::SceneObject* music = rt.world().CreateObject("Music");
  auto* playlist = music->AddComponent<CreditedPlaylist>();
  for (const char* clip : {"sounds/footstep.wav", "sounds/shot_pistol.wav", "sounds/shot_rifle.wav"})
    playlist->Clips.push_back(engine::AudioClip::Load(clip));
  // The second clip is the playing one, so moving it to the front visibly changes the order from
  // 0, 1, 2 to 1, 0, 2.
  music->AddComponent<engine::AudioSource>()->clip = playlist->Clips[1];

  engine::Component* found = MusicClipNames::FindLive("CreditedPlaylist");
  // The test stops here if the lookup fails, because the next line dereferences the result.
  ASSERT_EQ(found, playlist);
  EXPECT_EQ(MusicClipNames::CurrentClip(*found), playlist->Clips[1]->name);
  const std::vector<std::string> names = MusicClipNames::ClipList(*found, "Clips");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], playlist->Clips[0]->name);
  EXPECT_EQ(MusicClipNames::CreditLines(MusicClipNames::CurrentClip(*found), names, {}),
            (std::vector<std::string>{playlist->Clips[1]->name, playlist->Clips[0]->name, playlist->Clips[2]->name}));
  EXPECT_EQ(MusicClipNames::FindLive("NoSuchType"), nullptr);
}

// The car radio is part of the city's data; the menu's credits read its songs there.
class RadioSceneData : public CreditsRoll {
 protected:
  // Points the application at a temporary data folder with one small scene. The process id in its
  // name keeps test processes running side by side apart, and the radio sits on a child object so
  // that the search has to go below the top level.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bayside-credits-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    saved = engine::app::Application::DataPath();
    engine::app::Application::SetDataPath(dir.string());
    std::ofstream(dir / "scenes" / "City.json") << R"({ "name": "City", "objects": [
      { "name": "Props" },
      { "name": "Radio", "children": [ { "name": "Box", "components": [ { "type": "RadioManager", "Stations": [
        { "Name": "Rock", "AudioClips": [ { "$asset": "sounds/radio_rock_1.wav" }, { "$asset": "sounds/radio_rock_2.wav" } ] },
        { "Name": "Jazz", "AudioClips": [ { "$asset": "sounds/radio_jazz_1.wav" } ] } ] } ] } ] } ] })";
  }
  // The old data path is restored so that later tests in this process do not look in the deleted
  // folder.
  void TearDown() override {
    engine::app::Application::SetDataPath(saved);
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string saved;
};

TEST_F(RadioSceneData, StationSongsOfTheNamedSceneAreCreditedUnderTheLinesOfTheData) {
  // Clips are credited by file name without folder or extension, station after station:
  // "sounds/radio_rock_1.wav" becomes "radio_rock_1".
  EXPECT_EQ(MusicClipNames::SceneClipList("City", "RadioManager", "Stations", "AudioClips"),
            (std::vector<std::string>{"radio_rock_1", "radio_rock_2", "radio_jazz_1"}));
  // A scene that has no file yields an empty list, not a failure.
  EXPECT_TRUE(MusicClipNames::SceneClipList("Nowhere", "RadioManager", "Stations", "AudioClips").empty());

  engine::SceneObject* o = rt.world().CreateObject("Credits");
  o->SetActive(false);
  auto* c = o->AddComponent<CreditsManager>();
  c->CreditsLines = {"Bayside"};
  c->RadioScene = "City";
  o->SetActive(true);
  // Activation extends CreditsLines itself: the given lines stay first, then a blank line, the
  // heading, the songs and a closing blank line. This happens even though no sample or positions
  // are linked here.
  EXPECT_EQ(c->CreditsLines, (std::vector<std::string>{"Bayside", " ", "Used music:", "radio_rock_1", "radio_rock_2",
                                                       "radio_jazz_1", " "}));
}

}  // namespace
