/*
 * Exercises panels built from JSON under the data path, from loading to a working click.
 * Panels::Instantiate puts a copy of a named panel under a parent, and the copy is then driven
 * like any other UI: step frames, inject input, read the components. Other tests feed it missing
 * or mistyped files and check that the DataError names the culprit. The last one loads a whole
 * scene with its own canvas.
 */
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/app/Application.h"
#include "engine/reflect/Codec.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/Panels.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"

namespace uitest {
namespace {

TEST_F(UiFixture, PanelFromDataOpensAndItsBoundButtonClosesThisCopy) {
  // Two copies of the same panel exist, and the second is the one under test. A button binding
  // that led to the wrong copy would leave this animator's "Open" set.
  SceneObject* first = Panels::Instantiate("MessageBox", canvasObject->transform());
  SceneObject* box = Panels::Instantiate("MessageBox", canvasObject->transform());
  first->SetActive(false);
  auto* anim = box->GetComponent<PanelAnimator>();
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(box->transform()->Find("Title")->gameObject()->GetComponent<Text>(), nullptr);
  rt.Step();
  anim->SetBool("Open", true);
  // The panel opens over several frames, and 20 are enough for openness to reach exactly 1.
  rt.StepFrames(20);
  EXPECT_FLOAT_EQ(anim->openness(), 1);
  EXPECT_FLOAT_EQ(box->GetComponent<CanvasGroup>()->alpha, 1);

  // The Ok button sits at the bottom of the 800 x 400 box, in the middle.
  const Vector2 ok = Centre() + Vector2(0, -200 + 28 + 40);
  TouchBegin(ok);
  TouchEnd(ok);
  EXPECT_FALSE(anim->GetBool("Open")) << "the click reached the copy's own animator";
  rt.StepFrames(20);
  EXPECT_FLOAT_EQ(anim->openness(), 0);
  EXPECT_FALSE(box->GetComponent<CanvasGroup>()->blocksRaycasts) << "a closed panel lets taps through";
}

TEST_F(UiFixture, AnimatorOfAnInactivePanelTakesNoParameters) {
  SceneObject* box = Panels::Instantiate("MessageBox", canvasObject->transform());
  box->SetActive(false);
  auto* anim = box->GetComponent<PanelAnimator>();
  testing_support::LogCapture log;
  EXPECT_FALSE(anim->isInitialized());
  // The value is dropped with a warning, not stored for later: after activation "Open" still reads
  // false.
  anim->SetBool("Open", true);
  box->SetActive(true);
  EXPECT_FALSE(anim->GetBool("Open"));
  // Exactly one warning also shows that reading a parameter adds none.
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
}

TEST_F(UiFixture, MissingPanelIsADataErrorNamingIt) {
  try {
    Panels::Instantiate("NoSuchPanel", canvasObject->transform());
    // Reached only if nothing was thrown. An exception of another type is not caught below and
    // fails the test as well.
    FAIL();
  } catch (const engine::reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("ui/NoSuchPanel.json"), std::string::npos) << e.what();
  }
}

// A mistyped key in a panel is named with its file, object and key, wherever it is.
TEST_F(UiFixture, UnknownKeysInAPanelAreDataErrorsNamingFileAndKey) {
  struct Case {
    const char* panel;
    const char* key;
  };
  // The wrong key sits at three depths: on the panel's root object, in a component of a child, and
  // inside an event call, where the key for a fixed argument is "arg".
  const Case cases[] = {
      {R"({ "components": [ { "type": "RectTransform" } ], "childs": [] })", "childs"},
      {R"({ "components": [ { "type": "RectTransform" } ],
           "children": [ { "name": "Label", "components": [ { "type": "Text", "colour": [1, 0, 0] } ] } ] })",
       "colour"},
      {R"({ "components": [ { "type": "Button", "onClick": [ { "target": { "$object": "BadPanel" }, "type": "Image",
                                                               "method": "SetFillAmount", "argument": 1 } ] } ] })",
       "argument"},
  };
  // The data path is shared by the whole process, so it is kept here and put back at the end for
  // the tests that follow.
  const std::string data = engine::app::Application::DataPath();
  // The process id keeps test processes that run side by side out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("bayside-panels-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "ui");
  engine::app::Application::SetDataPath(dir.string());
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own panel name, so none can be served by something loaded for an earlier
    // one.
    const std::string name = "BadPanel" + std::to_string(n++);
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before Load reads it.
    std::ofstream(dir / "ui" / (name + ".json")) << c.panel;
    try {
      Panels::Load(name);
      // Unlike FAIL, this does not return from the test, so the remaining cases run and the data
      // path is still restored.
      ADD_FAILURE() << "read " << c.panel;
    } catch (const engine::reflect::DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("ui/" + name + ".json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.key), std::string::npos) << what;
    }
  }
  engine::app::Application::SetDataPath(data);
  std::filesystem::remove_all(dir);
}

TEST(RenderTestScene, ItsCanvasDrawsAndItsButtonAnswersTheMouse) {
  // Uses a plain runtime instead of UiFixture because the scene brings its own canvas.
  Runtime rt;
  SceneManager::LoadNow("RenderTest");
  rt.Step();
  auto* fill = rt.world().Find("Canvas/Panel/HealthBar/Fill")->GetComponent<Image>();
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.6f);
  auto* button = rt.world().Find("Canvas/HealButton")->GetComponent<Button>();
  const Vector2 at = button->GetComponent<RectTransform>()->screenRect().center();
  EXPECT_GT(at.x, 1000);
  EXPECT_LT(at.y, 120);
  // Hover, press and release each get a frame of their own, so the button goes through its states
  // as it would under a real mouse. The click then fills the bar from 0.6 to 1.
  Input::InjectMouseMove(at);
  rt.Step();
  EXPECT_EQ(button->currentState(), SelectionState::Highlighted);
  Input::InjectMouseButton(0, true);
  rt.Step();
  Input::InjectMouseButton(0, false);
  rt.Step();
  EXPECT_FLOAT_EQ(fill->fillAmount, 1);
  auto* canvas = rt.world().Find("Canvas")->GetComponent<Canvas>();
  // Read together with the next check: many quads must end up in few draw calls, so elements have
  // to share batches.
  EXPECT_GT(canvas->batch().quadCount(), 20) << "panel, bar, button and both languages' glyphs";
  EXPECT_LE(canvas->batch().drawCallCount(), 10);
}

}  // namespace
}  // namespace uitest
