// Damaged data for every reader beside the scene and template one (whose table
// is in tests/engine/scene/DamagedDataTest.cpp): values nested far too deep in
// each kind of file, fonts that are empty or cut short, numbers that fit no
// field, a clip of next to no length and a key given twice. Each is a clear error
// or a logged fallback naming the file, never a crash, a hang or a sanitizer
// report (these run under ASan and UBSan).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "camera/Config/ConfigReader.h"
#include "engine/anim/Clip.h"
#include "engine/anim/Controller.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/gui/Gui.h"
#include "engine/input/DesktopBindings.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/reflect/Codec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Font.h"
#include "engine/ui/Panels.h"
#include "tests/testing/DataFolder.h"
#include "tests/testing/Testing.h"
#include "ui/MusicClipNames.h"

namespace {

using testing_support::DataFolder;

// Far deeper than any reader allows: a value that would overflow the stack of
// anything recursive over it.
std::string Deep() { return std::string(30000, '[') + std::string(30000, ']'); }

// What a reader made of its damaged file: the error it threw, else what it logged.
std::string Outcome(const std::function<void()>& read) {
  // The capture is set up before the read and lives until the function returns, so whatever the
  // reader logs while it works on the damaged file is there to collect afterwards.
  testing_support::LogCapture log;
  try {
    read();
  } catch (const std::exception& e) {
    // A thrown error wins: its text alone is the outcome, and lines logged before the throw are
    // dropped. Only types derived from std::exception are turned into an outcome here.
    return e.what();
  }
  // Reached only if nothing was thrown. Lines below Warning are left out, so ordinary progress
  // messages cannot pass for a report; a reader that takes the damage silently gives an empty
  // string, which the test refuses.
  std::string logged;
  for (const auto& [level, line] : log.lines())
    if (level >= engine::log::Level::Warning) logged += line + "\n";
  return logged;
}

// The full path of a file in the case's folder, for readers that are handed a path instead of a
// name within the data. The expected texts still match, since "input/bindings.json: " is found at
// the tail of the longer path.
std::string Path(DataFolder& d, const std::string& file) { return (d.root() / file).string(); }

// A font named "Broken" in fonts.json whose file holds these bytes.
std::string BrokenFont(DataFolder& d, const std::string& bytes) {
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before the settings point at it. Binary mode keeps the bytes exactly as given, and an empty
  // string still creates a file, of no length.
  std::ofstream(d.root() / "Broken.ttf", std::ios::binary) << bytes;
  d.Write("fonts/fonts.json", R"({ "fonts": { "Broken": { "paths": [")" + Path(d, "Broken.ttf") + R"("] } } })");
  // The reload has to follow the write, or the name "Broken" would be looked up in the earlier
  // settings. It runs outside the capture, so the expected messages have to come from the Named
  // call below.
  engine::ui::Font::ReloadSettings();
  return Outcome([] {
    engine::ui::Font& f = engine::ui::Font::Named("Broken");
    // The addresses are compared, not the contents: a broken font must give back the very object
    // Default() returns, not a second font that looks like it.
    EXPECT_EQ(&f, &engine::ui::Font::Default()) << "the default font stands in";
  });
}

// The first bytes of a real font file.
std::string FontHead(size_t bytes) {
  // An output argument that ResolvePath requires; only the returned path matters here, since the
  // bytes are taken from the start of the file whichever face is meant.
  int face = 0;
  const std::string path = engine::ui::Font::ResolvePath("Latin", face);
  std::ifstream in(path, std::ios::binary);
  std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file must be strictly longer than the piece asked for, or the result would be a whole font
  // and not a cut one. A path that cannot be opened reads as an empty string and fails here too,
  // with the path in the message.
  EXPECT_GT(all.size(), bytes) << path;
  // The length decides which damage results. In a plain TrueType file a 12-byte header is followed
  // by 16-byte table records, so 40 bytes hold the header, one record (up to byte 28) and part of
  // a second: the directory itself is cut. With 64 * 1024 bytes the directory survives and the
  // tables it points to run past the end.
  return all.substr(0, bytes);
}

// The counterpart of Outcome for the camera reader, which reports through a callback: each message
// is gathered as a line, and an empty result again means that nothing was said. An exception is
// not caught here, so it would fail the test.
std::string CameraConfig(const std::string& text) {
  Game::Character::Config::ModeTable params;
  Game::Character::Config::TransitionTable transitions;
  std::string said;
  // The text goes in directly and no file is written; the name is there for the messages, where
  // the case looks for it. The filled tables are thrown away, as only the report is checked.
  Game::Character::Config::ReadConfigText(text, "Config/Bad.json", params, transitions,
                                          [&](const std::string& m) { said += m + "\n"; });
  return said;
}

// The tail of a controller file, from the comma after the "parameters" value to the brace that
// closes the whole object. It is well formed, so the parameters put in front of it are the only
// damage.
const char* kLayers = R"(, "layers": [ { "name": "Base", "states": [ { "name": "Idle" } ] } ] })";

// One row of the table below. The row does its own writing and reading, because the readers differ
// in what they take: a name in the data folder, a full path, or the text itself.
struct DamagedCase {
  const char* name;
  std::function<std::string(DataFolder&)> run;  // writes the damaged file, reads it, gives the outcome
  std::vector<const char*> expected;            // parts of the outcome
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages;
// without it a struct like this is shown as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a data folder of its own, so a file damaged by one is not there for the next.
class DamagedReaderData : public ::testing::TestWithParam<DamagedCase> {
 protected:
  void SetUp() override {
    engine::ui::Font::Default();  // from the shipped settings, before any damaged one
    FontHead(16);                 // and the real font's file, found the same way
    // The folder is held in an optional so that it can be made here, after the two font calls. As
    // a plain member it would be constructed before SetUp runs, and the shipped fonts would be
    // looked up with the folder already in place.
    data.emplace("bayside-damaged-readers");
  }
  void TearDown() override {
    // The folder goes first and the font settings are reloaded after it. The other way round, the
    // reload would run with the case's own fonts.json still in place, and later tests could
    // inherit it.
    data.reset();
    engine::ui::Font::ReloadSettings();
  }
  std::optional<DataFolder> data;
};

TEST_P(DamagedReaderData, IsAClearErrorOrALoggedFallback) {
  const std::string outcome = GetParam().run(*data);
  // This stops the test before the parts are searched, so a silent reader gives one plain message
  // and not a failure for each part.
  ASSERT_FALSE(outcome.empty()) << "read without a word";
  // Each part is searched for on its own, anywhere in the outcome; their order and the text
  // between them are not checked. A miss prints the whole outcome.
  for (const char* part : GetParam().expected) EXPECT_NE(outcome.find(part), std::string::npos) << outcome;
}

// Shared by the Deep cases, so a reader with a limit or wording of its own fails its row. Deep()
// opens 30000 brackets, far past the 256 named here.
const char* kTooDeep = "nested more than 256 levels deep";

// The last argument names each test after its row, so a row's name must be unique and made of
// letters, digits or underscores only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedReaderData,
    ::testing::Values(
        // Deep values, one in each kind of file read without the scene reader.
        DamagedCase{"DeepAnimatorController",
                    [](DataFolder& d) {
                      // The brackets balance and the tail completes the object, so the text is
                      // valid JSON and depth is the only thing left to complain about.
                      d.Write("anim/deep.json", R"({ "parameters": )" + Deep() + kLayers);
                      return Outcome([] { engine::RuntimeAnimatorController::Load("anim/deep.json"); });
                    },
                    {"anim/deep.json: ", kTooDeep}},
        DamagedCase{"DeepClip",
                    [](DataFolder& d) {
                      d.Write("anim/deep_clip.json", R"({ "name": "Deep", "tracks": )" + Deep() + "}");
                      return Outcome([] { engine::AnimationClip::Load("anim/deep_clip.json"); });
                    },
                    {"anim/deep_clip.json: ", kTooDeep}},
        DamagedCase{"DeepDesktopBindings",
                    [](DataFolder& d) {
                      d.Write("input/bindings.json", R"({ "axes": )" + Deep() + "}");
                      return Outcome([&] { engine::DesktopBindings::Load(Path(d, "input/bindings.json")); });
                    },
                    {"input/bindings.json: ", kTooDeep}},
        DamagedCase{"DeepCameraConfiguration",
                    [](DataFolder&) { return CameraConfig(R"({ "Default": { "FOV": )" + Deep() + "} }"); },
                    {"Config/Bad.json: ", kTooDeep, "the built-in values stand"}},
        DamagedCase{"DeepSynthesizedSound",
                    [](DataFolder& d) {
                      // No load call is needed: asking for a recipe by name is what makes the
                      // synth read its file, so the lookup is the step under capture.
                      d.Write("sounds/synth.json", R"({ "beep": { "wave": "sine", "layers": )" + Deep() + "} }");
                      return Outcome([] { engine::audio::Synth::FindRecipe("beep"); });
                    },
                    {"sounds/synth.json: ", kTooDeep}},
        DamagedCase{"DeepMixer",
                    [](DataFolder& d) {
                      d.Write("sounds/mixer.json", R"({ "groups": )" + Deep() + "}");
                      return Outcome([] { engine::audio::MixerSettings::Load(); });
                    },
                    {"sounds/mixer.json: ", kTooDeep}},
        DamagedCase{"DeepQualityLevels",
                    [](DataFolder&) {
                      return Outcome([] {
                        // This reader gets the text and a label for its messages, so nothing is
                        // written to the folder. It must both return false and log that the
                        // built-in levels are used; the return value alone would leave the outcome
                        // empty.
                        EXPECT_FALSE(engine::QualitySettings::Load(R"({ "levels": )" + Deep() + "}",
                                                                   "render/Quality.json"));
                      });
                    },
                    {"render/Quality.json: ", kTooDeep, "the built-in quality levels are used"}},
        DamagedCase{"DeepMaterial",
                    [](DataFolder&) {
                      return Outcome([] {
                        engine::render::Material::FromJson(R"({ "colors": )" + Deep() + "}",
                                                           "render/materials/Deep.json");
                      });
                    },
                    {"render/materials/Deep.json: ", kTooDeep}},
        DamagedCase{"DeepMesh",
                    [](DataFolder&) {
                      return Outcome([] {
                        engine::render::Mesh::FromJson(R"({ "vertices": )" + Deep() + "}", "render/meshes/Deep.json");
                      });
                    },
                    {"render/meshes/Deep.json: ", kTooDeep}},
        DamagedCase{"DeepLayerMatrix",
                    [](DataFolder&) {
                      return Outcome([] {
                        engine::physics::detail::LoadLayerSettings(R"({ "ignoreCollisions": )" + Deep() + "}",
                                                                   "physics/layers.json");
                      });
                    },
                    {"physics/layers.json: ", kTooDeep}},
        DamagedCase{"DeepNavigationSettings",
                    [](DataFolder& d) {
                      d.Write("physics/navigation.json", R"({ "areas": )" + Deep() + "}");
                      // Constructing the runtime is what reads the navigation settings, so an
                      // otherwise unused object is enough to bring out the warning.
                      return Outcome([] { engine::Runtime rt; });
                    },
                    {"physics/navigation.json: ", kTooDeep, "the built-in navigation areas stay"}},
        DamagedCase{"DeepFontSettings",
                    [](DataFolder& d) {
                      d.Write("fonts/fonts.json", R"({ "fonts": )" + Deep() + "}");
                      engine::ui::Font::ReloadSettings();
                      // The reload above is outside the capture, so this passes only if the
                      // complaint is logged when the GUI font is asked for.
                      return Outcome([] { engine::ui::Font::Gui(); });
                    },
                    {"fonts/fonts.json: ", kTooDeep, "font settings not read"}},
        DamagedCase{"DeepGuiSkin",
                    [](DataFolder& d) {
                      d.Write("ui/skins/Deep.json", R"({ "labels": )" + Deep() + "}");
                      return Outcome([] { engine::gui::Skin::Load("Deep"); });
                    },
                    {"ui/skins/Deep.json: ", kTooDeep}},
        DamagedCase{"DeepSceneForTheCredits",
                    [](DataFolder& d) {
                      d.Write("scenes/Deep.json", R"({ "objects": )" + Deep() + "}");
                      return Outcome([] {
                        // The credits must do without the damaged scene: the clip list comes back
                        // empty and the reason is logged, with no exception passed on to the
                        // caller.
                        EXPECT_TRUE(MusicClipNames::SceneClipList("Deep", "MusicPlayer", "clips", "").empty());
                      });
                    },
                    {"scenes/Deep.json: ", kTooDeep, "not credited"}},
        DamagedCase{"DeepReplay",
                    [](DataFolder& d) {
                      d.Write("run.json", R"({ "events": )" + Deep() + "}");
                      return Outcome([&] { bayside::Replay::Load(Path(d, "run.json")); });
                    },
                    {"run.json: ", kTooDeep}},
        DamagedCase{"DeepUiPanel",
                    [](DataFolder& d) {
                      d.Write("ui/DeepPanel.json", R"({ "name": "DeepPanel", "children": )" + Deep() + "}");
                      return Outcome([] {
                        engine::Runtime rt;
                        engine::ui::Panels::Load("DeepPanel");
                      });
                    },
                    {"ui/DeepPanel.json: ", kTooDeep}},

        // Fonts stb_truetype would read past the end of.
        DamagedCase{"EmptyFont", [](DataFolder& d) { return BrokenFont(d, ""); },
                    {"Broken.ttf: not a usable font: the file is empty", "the default font stands in"}},
        DamagedCase{"FontCutShortInItsTables", [](DataFolder& d) { return BrokenFont(d, FontHead(64 * 1024)); },
                    {"Broken.ttf: not a usable font: the file is cut short", "the default font stands in"}},
        DamagedCase{"FontCutShortInItsTableDirectory", [](DataFolder& d) { return BrokenFont(d, FontHead(40)); },
                    {"Broken.ttf: not a usable font: the file is cut short in the face's table directory"}},

        // Numbers that fit no field, or that the engine cannot use.
        DamagedCase{"ShadowResolutionBeyondAnInt",
                    [](DataFolder&) {
                      return Outcome([] {
                        // 1e39 is beyond even a float, whose largest value is about 3.4e38, so the
                        // same number serves the float cases below. Here the field holds a whole
                        // number, and the message has to say so.
                        EXPECT_FALSE(engine::QualitySettings::Load(
                            R"({ "levels": [ { "name": "Low", "shadowResolution": 1e39 } ] })", "render/Quality.json"));
                      });
                    },
                    {"render/Quality.json: level \"Low\": field \"shadowResolution\"",
                     "1e+39 does not fit a whole-number field"}},
        DamagedCase{"AnimatorParameterDefaultBeyondAnInt",
                    [](DataFolder& d) {
                      // 1e10 is above 2147483647, the largest 32-bit int, though a float could
                      // hold it. Written with an exponent it is read as a floating-point number,
                      // which is why the expected text ends in ".0".
                      d.Write("anim/big.json",
                              R"({ "parameters": [ { "name": "Weapon", "type": "Int", "default": 1e10 } ])" +
                                  std::string(kLayers));
                      return Outcome([] { engine::RuntimeAnimatorController::Load("anim/big.json"); });
                    },
                    {"anim/big.json: field \"parameters\"", "10000000000.0 does not fit a whole-number field"}},
        DamagedCase{"GuiFontSizeBeyondAFloat",
                    [](DataFolder& d) {
                      d.Write("fonts/fonts.json", R"({ "gui": { "font": "default", "size": 1e39 } })");
                      engine::ui::Font::ReloadSettings();
                      // The refused size must leave 18 in place, so this row checks the fallback
                      // value as well as the message.
                      return Outcome([] { EXPECT_EQ(engine::ui::Font::Gui().size, 18); });
                    },
                    {"fonts/fonts.json", "field \"size\"", "1e+39 does not fit a float field"}},
        DamagedCase{"GuiFontSizeOfZero",
                    [](DataFolder& d) {
                      // Zero fits a float, so this row reaches the range rule and not the overflow
                      // check of the row above.
                      d.Write("fonts/fonts.json", R"({ "gui": { "font": "default", "size": 0 } })");
                      engine::ui::Font::ReloadSettings();
                      return Outcome([] { engine::ui::Font::Gui(); });
                    },
                    {"field \"size\"", "expected a number above 0, not 0"}},
        DamagedCase{"MouseSensitivityBeyondAFloat",
                    [](DataFolder& d) {
                      d.Write("input/bindings.json",
                              R"({ "axes": [ { "name": "Mouse X", "mouse": "x", "sensitivity": 1e39 } ] })");
                      return Outcome([&] { engine::DesktopBindings::Load(Path(d, "input/bindings.json")); });
                    },
                    {"input/bindings.json: axes[0]: field \"sensitivity\"", "1e+39 does not fit a float field"}},
        DamagedCase{"NegativeMass",
                    [](DataFolder& d) {
                      // The template gives its object no name, yet the expected message says
                      // "Heavy": the name it was asked for by stands in.
                      d.Write("templates/Heavy.json", R"({ "components": [ { "type": "Rigidbody", "mass": -5 } ] })");
                      return Outcome([] {
                        engine::Runtime rt;
                        engine::Templates::Get("Heavy");
                      });
                    },
                    {"templates/Heavy.json: object \"Heavy\": field \"Rigidbody.mass\"",
                     "expected a number above 0, not -5"}},
        DamagedCase{"SoundVolumeBeyondAFloat",
                    [](DataFolder& d) {
                      d.Write("sounds/synth.json", R"({ "beep": { "wave": "sine", "volume": 1e39 } })");
                      return Outcome([] { engine::audio::Synth::FindRecipe("beep"); });
                    },
                    {"sounds/synth.json: object \"beep\"", "1e+39 does not fit a float field"}},
        DamagedCase{"AreaCostBeyondAFloat",
                    [](DataFolder& d) {
                      d.Write("physics/navigation.json", R"({ "areas": [ { "name": "Walkable", "cost": 1e39 } ] })");
                      return Outcome([] { engine::Runtime rt; });
                    },
                    {"physics/navigation.json", "field \"cost\"", "1e+39 does not fit a float field"}},
        DamagedCase{"MeshVertexBeyondAFloat",
                    [](DataFolder&) {
                      return Outcome([] {
                        engine::render::Mesh::FromJson(R"({ "vertices": [ [0, 1e39, 0] ], "triangles": [] })",
                                                       "render/meshes/Far.json");
                      });
                    },
                    {"render/meshes/Far.json: field \"vertices\"", "1e+39 does not fit a float field"}},

        // A looping clip of next to no length would hang the animator.
        DamagedCase{"ClipOfNextToNoLength",
                    [](DataFolder& d) {
                      // The length is a thousandth of the 0.001 second limit. A single frame of
                      // 1/60 second would run through such a loop over 16,000 times.
                      d.Write("anim/blink.json", R"({ "name": "Blink", "length": 1e-6, "loop": true,
                                                     "rootMotion": { "position": [[0, 0, 0, 0], [1e-6, 0, 0, 1]] } })");
                      return Outcome([] { engine::AnimationClip::Load("anim/blink.json"); });
                    },
                    {"anim/blink.json: field \"length\"", "a clip lasts more than 0.001 seconds, not 1e-06"}},

        // A key given twice: the second no longer replaces the first unseen.
        DamagedCase{"MassGivenTwice",
                    [](DataFolder& d) {
                      // 70 is a valid mass and -5 is not, yet the expected error is about the
                      // repeated key: the duplicate has to be caught before the value is checked.
                      // The place is given as a path into the file, here the first component.
                      d.Write("templates/Twice.json",
                              R"({ "components": [ { "type": "Rigidbody", "mass": 70, "mass": -5 } ] })");
                      return Outcome([] {
                        engine::Runtime rt;
                        engine::Templates::Get("Twice");
                      });
                    },
                    {"templates/Twice.json: the key \"mass\" appears twice in the object at /components/0"}},
        DamagedCase{"SensitivityGivenTwiceInTheBindings",
                    [](DataFolder& d) {
                      // Both 1 and 9 are usable sensitivities, so nothing but the repetition can
                      // cause the error.
                      d.Write("input/bindings.json",
                              R"({ "axes": [ { "name": "Mouse X", "mouse": "x", "sensitivity": 1, "sensitivity": 9 } ] })");
                      return Outcome([&] { engine::DesktopBindings::Load(Path(d, "input/bindings.json")); });
                    },
                    {"input/bindings.json: the key \"sensitivity\" appears twice in the object at /axes/0"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
