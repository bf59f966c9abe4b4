#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// A developer panel: one button at a fixed place and a window with a toggle.
class Panel : public Behaviour {
 public:
  int guiCalls = 0, clicks = 0;
  bool flag = false, flagChanged = false;
  void OnGUI() override {
    ++guiCalls;
    if (gui::Button({100, 100, 120, 40}, "Spawn")) ++clicks;
    gui::Label({0, 0, 200, 20}, "城市 city");
    gui::DrawTextureRotated({10, 10, 32, 32}, nullptr, 45, {26, 26});
  }
};

class Gui : public ::testing::Test {
 protected:
  Runtime rt;
  // Pointer positions in GUI terms (from the top-left) go to the engine's
  // bottom-left mouse.
  void MouseAt(float x, float yFromTop) {
    Input::InjectMouseMove({x, static_cast<float>(app::Application::ScreenHeight()) - yFromTop});
  }
};

TEST_F(Gui, OnGuiRunsEveryFrameAndAButtonClicksOnReleaseOverIt) {
  ASSERT_NE(gui::GuiService::Instance(), nullptr);
  auto* panel = rt.world().CreateObject("Panel")->AddComponent<Panel>();
  rt.Step();
  EXPECT_EQ(panel->guiCalls, 1);
  MouseAt(150, 120);
  rt.Step();
  Input::InjectMouseButton(0, true);
  rt.Step();
  EXPECT_EQ(panel->clicks, 0);  // pressed, not yet released
  EXPECT_FALSE(gui::frameTimeShown()) << "the developer's overlay is off until asked for";
  Input::InjectMouseButton(0, false);
  rt.Step();
  EXPECT_EQ(panel->clicks, 1);
  // Pressed inside, released outside: no click.
  Input::InjectMouseButton(0, true);
  rt.Step();
  MouseAt(600, 500);
  rt.Step();
  Input::InjectMouseButton(0, false);
  rt.Step();
  EXPECT_EQ(panel->clicks, 1);
  // A disabled behaviour gets no GUI hook.
  panel->SetEnabled(false);
  const int calls = panel->guiCalls;
  rt.StepFrames(2);
  EXPECT_EQ(panel->guiCalls, calls);
}

TEST_F(Gui, CallbacksRunInTheFrameAndWidgetsOutsideAFrameDoNothing) {
  float value = 0.5f;
  bool on = false;
  std::string text = "abc";
  EXPECT_FALSE(gui::Slider("v", value, 0, 1));
  EXPECT_FALSE(gui::Toggle("t", on));
  EXPECT_FALSE(gui::TextField("x", text));
  EXPECT_FALSE(gui::Button({0, 0, 10, 10}, "b"));
  int frames = 0;
  bool windowOpen = true;
  const int id = gui::AddCallback([&] {
    ++frames;
    if (gui::BeginWindow("Tools", {300, 300, 200, 150}, &windowOpen)) {
      gui::Text("quality");
      gui::Slider("far clip", value, 100, 650);
      gui::Toggle("fog", on);
    }
    gui::EndWindow();
  });
  rt.StepFrames(3);
  EXPECT_EQ(frames, 3);
  gui::RemoveCallback(id);
  rt.Step();
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(value, 0.5f);  // untouched without input
}

}  // namespace
