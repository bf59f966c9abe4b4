// The controller reader names every key it does not know, and the shipped
// animation data uses none.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/anim/Assets.h"
#include "engine/app/Application.h"
#include "engine/reflect/Codec.h"

namespace {

// The spliced text supplies the members of the top-level object without its braces, and says is
// the part of the message that names the wrong key.
struct BadController {
  const char* name;
  const char* layerOrParameters;  // spliced into a controller
  const char* says;
};

// Has to stay in the same namespace as BadController, where gtest looks it up by argument type.
void PrintTo(const BadController& c, std::ostream* os) { *os << c.name; }

class BadControllers : public ::testing::TestWithParam<BadController> {};

// Both the file name passed to FromJson and the wrong key must appear in the message. FAIL returns
// from the test if nothing was thrown.
TEST_P(BadControllers, NameTheFileAndTheUnknownKey) {
  const BadController& c = GetParam();
  const std::string json = std::string("{") + c.layerOrParameters + "}";
  try {
    engine::AnimatorController::FromJson(engine::Json::parse(json), "anim/test/bad_controller.json");
    FAIL() << "read without an error";
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("anim/test/bad_controller.json"), std::string::npos) << what;
    EXPECT_NE(what.find(c.says), std::string::npos) << what;
  }
}

// Wraps state text in a single layer by joining adjacent string literals, so the argument has to
// be a literal and not a variable. Text placed in front of it must end with its own comma, as the
// "parameters" pieces below do.
#define LAYER(states) R"("layers": [ { "name": "Base", "states": [ )" states R"( ] } ])"
// The misspelled keys are deliberate and must stay as they are. "loop" and "speed" are spelled
// correctly but are refused in the places where they stand here.
INSTANTIATE_TEST_SUITE_P(
    Controller, BadControllers,
    ::testing::Values(
        BadController{
            "ParameterKey",
            R"("parameters": [ { "name": "F", "type": "Float", "defualt": 1 } ], )" LAYER(R"({ "name": "A" })"),
            "unknown parameter key \"defualt\""},
        BadController{
            "ConditionKey",
            R"("parameters": [ { "name": "F", "type": "Float" } ], )" LAYER(
                R"({ "name": "A", "transitions": [ { "to": "B", "conditions": [ { "parameter": "F", "mode": "Greater", "treshold": 1 } ] } ] }, { "name": "B" })"),
            "unknown condition key \"treshold\""},
        BadController{
            "BlendTreeKey",
            R"("parameters": [ { "name": "F", "type": "Float" } ], )" LAYER(
                R"({ "name": "A", "blendTree": { "type": "1D", "parameter": "F", "paramter": "F", "children": [ { "clip": "anim/test/walk.json" } ] } })"),
            "unknown blend tree key \"paramter\""},
        BadController{
            "BlendChildKey",
            R"("parameters": [ { "name": "F", "type": "Float" } ], )" LAYER(
                R"({ "name": "A", "blendTree": { "type": "1D", "parameter": "F", "children": [ { "clip": "anim/test/walk.json", "speed": 2 } ] } })"),
            "unknown blend tree child key \"speed\""},
        BadController{"StateKey", LAYER(R"({ "name": "A", "loop": true })"), "unknown state key \"loop\""},
        BadController{"TopLevelKey", R"("params": [], )" LAYER(R"({ "name": "A" })"),
                      "unknown controller key \"params\""}),
    [](const auto& i) { return std::string(i.param.name); });
#undef LAYER

// Every controller and clip the game ships reads without an error.
TEST(ShippedAnimationData, ReadsWithoutUnknownKeys) {
  // Paths are taken relative to the data root because the loaders expect names such as
  // "anim/greybox.json".
  const std::filesystem::path root = engine::app::Application::DataPath();
  int controllers = 0, clips = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "anim")) {
    if (entry.path().extension() != ".json") continue;
    const std::string rel = std::filesystem::relative(entry.path(), root).generic_string();
    const engine::Json j = engine::anim::Assets::ReadJson(rel);
    // Adds the file's path to any failure reported in this pass of the loop.
    SCOPED_TRACE(rel);
    // The kind of file is told from its keys: "layers" or "controller" makes it a controller,
    // "children" a skeleton, which is neither read nor counted here, and the rest are clips.
    if (j.contains("layers") || j.contains("controller")) {
      try {
        engine::RuntimeAnimatorController::Load(rel);
      } catch (const engine::reflect::DataError& e) {
        // The game registers its own state behaviours; the game's tests read those controllers whole.
        if (std::string(e.what()).find("no registered type") == std::string::npos) ADD_FAILURE() << e.what();
      }
      // Counted even when the load stopped at an unregistered behaviour type, since that error is
      // accepted above.
      ++controllers;
    } else if (!j.contains("children")) {  // skeletons are read by the avatar
      EXPECT_NO_THROW(engine::AnimationClip::FromJson(j, rel));
      ++clips;
    }
  }
  // The lower bounds keep a scan that found hardly any files from passing.
  EXPECT_GT(controllers, 1);
  EXPECT_GT(clips, 5);
}

}  // namespace
