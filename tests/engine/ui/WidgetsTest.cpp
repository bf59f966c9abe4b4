/*
 * Drives buttons, toggles, sliders, scroll views and image fades through code calls and injected
 * input, and checks both their state and the events they send. Most tests build a widget with Box,
 * so that an image catches the pointer, step one frame, and then touch it. Events reach either
 * lambdas that record what they got or, when bound in data, the Receiver's methods. Touch
 * positions are offsets from Centre(), where most of the widgets sit.
 */
#include "UiTestSupport.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/testing/Testing.h"

namespace uitest {
namespace {

// A scene component that data-bound events call by name.
struct Receiver : Behaviour {
  // Holds the calls in the order they arrive, each with its argument, so one comparison checks
  // target, order and values.
  std::vector<std::string> calls;
  void Pause() { calls.push_back("Pause"); }
  void Give(int n) { calls.push_back("Give " + std::to_string(n)); }
  void Volume(float v) { calls.push_back("Volume " + std::to_string(static_cast<int>(v * 100))); }
};
// Data can only name methods that are registered here, and the string is the name it uses.
ENGINE_REFLECT(Receiver, Behaviour) {
  t.Method("Pause", &Receiver::Pause);
  t.Method("Give", &Receiver::Give);
  t.Method("Volume", &Receiver::Volume);
}

TEST_F(UiFixture, ButtonListenersComeAndGoAndInteractableGatesEveryClick) {
  auto* b = Box("Play", nullptr, {0, 0}, {100, 50})->gameObject()->AddComponent<Button>();
  int first = 0, second = 0;
  // The returned id is the handle for removing this listener alone. The second one stays to show
  // that the click still goes out.
  const int id = b->onClick.AddListener([&] { ++first; });
  b->onClick.AddListener([&] { ++second; });
  rt.Step();
  TouchBegin(Centre());
  TouchEnd(Centre());
  EXPECT_EQ(first, 1);
  b->onClick.RemoveListener(id);
  // Clicks from code, without the pointer. The second counter reaches 2 from the tap and this
  // call, while the first stays at 1.
  b->Press();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  b->interactable = false;
  b->Press();
  TouchBegin(Centre());
  TouchEnd(Centre());
  EXPECT_EQ(second, 2) << "neither code nor taps click a button that is not interactable";
}

TEST_F(UiFixture, ButtonShowsItsStateByTintAndSpriteSwap) {
  auto* b = Box("Play", nullptr, {0, 0}, {100, 50})->gameObject()->AddComponent<Button>();
  auto* image = b->GetComponent<Image>();
  rt.Step();
  Input::InjectMouseMove(Centre());
  rt.Step();
  EXPECT_EQ(b->currentState(), SelectionState::Highlighted);
  EXPECT_EQ(image->tint(), b->colors.highlightedColor);
  // The button is held down until the release further below, so the change to sprite swapping
  // happens while the state is Pressed.
  Input::InjectMouseButton(0, true);
  rt.Step();
  EXPECT_EQ(image->tint(), b->colors.pressedColor);

  b->transition = Transition::SpriteSwap;
  b->spriteState.pressedSprite = Sprites::Find("Knob");
  image->sprite = Sprites::Find("UISprite");
  // The value does not change, but the call applies the current state again under the new
  // transition, so the pressed sprite appears without waiting for input.
  b->SetInteractable(true);
  EXPECT_EQ(image->sprite->name, "Knob");
  Input::InjectMouseButton(0, false);
  // Releasing and leaving in the same frame takes the button out of both the pressed and the
  // highlighted state.
  Input::InjectMouseMove({10, 10});
  rt.Step();
  EXPECT_EQ(image->sprite->name, "UISprite") << "the normal sprite comes back";
}

TEST_F(UiFixture, DataBoundEventsCallSceneMethodsByName) {
  auto* receiver = rt.world().CreateObject("HUD")->AddComponent<Receiver>();
  auto* button = Box("Pause", nullptr, {0, 0}, {100, 50})->gameObject()->AddComponent<Button>();
  engine::reflect::ReadContext ctx;
  ctx.file = "test panel";
  // Both calls find their object by name. The first also names the component type, and the second
  // does without it. "arg" is the fixed value handed to the method.
  engine::reflect::Registry::ReadFields(button, engine::Json::parse(R"({ "onClick": [
      { "target": { "$object": "HUD" }, "type": "Receiver", "method": "Pause" },
      { "target": { "$object": "HUD" }, "method": "Give", "arg": 3 } ] })"),
                                        ctx);
  auto* slider = Box("Volume", nullptr, {300, 0}, {200, 20})->gameObject()->AddComponent<Slider>();
  // "dynamic" passes on the event's own value instead of a fixed one, so setting 0.25 arrives as
  // "Volume 25".
  engine::reflect::Registry::ReadFields(slider, engine::Json::parse(R"({ "onValueChanged": [
      { "target": { "$object": "HUD" }, "method": "Volume", "dynamic": true } ] })"),
                                        ctx);
  button->Press();
  slider->SetValue(0.25f);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Pause", "Give 3", "Volume 25"}));

  testing_support::LogCapture log;
  // An unknown method still reads without an exception and shows up as a logged error when the
  // event fires. An unknown type or a mistyped key, as below, already throws while reading.
  engine::reflect::Registry::ReadFields(button, engine::Json::parse(R"({ "onClick": [
      { "target": { "$object": "HUD" }, "method": "NoSuchMethod" } ] })"),
                                        ctx);
  button->Press();
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "NoSuchMethod")) << "a wrong binding is reported, not silent";

  EXPECT_THROW(engine::reflect::Registry::ReadFields(button, engine::Json::parse(R"({ "onClick": [
      { "target": { "$object": "HUD" }, "type": "NoSuchType", "method": "Pause" } ] })"),
                                                     ctx),
               engine::reflect::DataError);
  EXPECT_THROW(engine::reflect::Registry::ReadFields(button, engine::Json::parse(R"({ "onClick": [
      { "target": { "$object": "HUD" }, "metod": "Pause" } ] })"),
                                                     ctx),
               engine::reflect::DataError);
}

TEST_F(UiFixture, ToggleGroupKeepsOneOnUnlessSwitchingOffIsAllowed) {
  auto* groupObject = Make("Tabs", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* group = groupObject->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    auto* t = Box("Tab" + std::to_string(i), groupObject->transform(), {-200.f + i * 200, 0}, {100, 50})
                  ->gameObject()
                  ->AddComponent<Toggle>();
    // Set directly and before the listener is added, so the starting state leaves no entry in
    // changes.
    t->isOn_ = i == 0;
    t->SetGroup(group);
    // The index is captured by value because the loop variable is gone by the time the listener
    // runs.
    t->onValueChanged.AddListener([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(t);
  }
  rt.Step();
  // The tabs sit at -200, 0 and 200 from the centre, so this taps the third one.
  TouchBegin(Centre() + Vector2(200, 0));
  TouchEnd(Centre() + Vector2(200, 0));
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  // The order matters: the tab that was on reports going off before the new one reports going on.
  EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
  toggles[2]->SetIsOn(false);
  EXPECT_TRUE(toggles[2]->isOn()) << "the last one on stays on";
  group->allowSwitchOff = true;
  toggles[2]->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiFixture, SliderClampsAndFollowsThePointer) {
  RectTransform* track = Box("Track", nullptr, {0, 0}, {200, 20});
  auto* slider = track->gameObject()->AddComponent<Slider>();
  RectTransform* fill = Make("Fill", track->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // The fill covers the track, so its image is kept from catching the pointer and touches land on
  // the slider's own image.
  fill->gameObject()->AddComponent<Image>()->raycastTarget = false;
  slider->fillRect = fill;
  slider->minValue = 0;
  slider->maxValue = 10;
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // Beyond the maximum of 10, so the listener must see the clamped value and not 25.
  slider->SetValue(25);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  slider->SetValue(10);  // unchanged: no event
  EXPECT_EQ(seen, std::vector<float>{10});
  slider->wholeNumbers = true;
  // Moves the value back to 0 without an event, which gives the touch below a known start.
  slider->SetValueWithoutNotify(0);
  rt.Step();
  // The track runs from x = 540 to 740, and 690 is 150 of its 200 along, which is 7.5 on the range
  // of 0 to 10.
  TouchBegin(Centre() + Vector2(50, 0));  // three quarters along the track
  EXPECT_FLOAT_EQ(slider->value(), 8) << "7.5 rounds to a whole number";
  // The fill follows the rounded value, 8 of 10, and not the pointer at 0.75.
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.8f);
  TouchMove(Centre() + Vector2(-100, 0));
  EXPECT_FLOAT_EQ(slider->value(), 0);
  slider->SetFillColor(Color::Red());
  EXPECT_EQ(slider->fillColor(), Color::Red());
}

TEST_F(UiFixture, ScrollViewReportsAndSetsItsNormalizedPositionAndStaysClampedWhenDragged) {
  RectTransform* view = Box("View", nullptr, {0, 0}, {200, 100});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  // Hangs from the view's top left. At 500 high in a view of 100 it can scroll by 400: the
  // normalized position 1 is y = 0, and 0 is y = 400.
  RectTransform* content = Make("Content", view->transform(), {0, 1}, {0, 1}, {0, 0}, {200, 500}, {0, 1});
  content->gameObject()->AddComponent<Image>();
  scroll->content = content;
  scroll->horizontal = false;
  scroll->movementType = MovementType::Clamped;
  // With inertia off, the content does not glide on after the finger lifts, so the last check sees
  // a settled position.
  scroll->inertia = false;
  rt.Step();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "at the top";
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 400);
  scroll->SetNormalizedPosition({0, 0.5f});
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
  rt.Step();
  TouchBegin(Centre());
  // Dragging up by 100 moves the content from 200 to 300. The 30 sideways must be ignored.
  TouchMove(Centre() + Vector2(30, 100));
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 300);
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0) << "not scrolling sideways";
  // The drag would take the content to 200 + 900 = 1100, far past the limit of 400.
  TouchMove(Centre() + Vector2(0, 900));
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 400) << "clamped at the bottom";
  TouchEnd(Centre() + Vector2(0, 900));
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(UiFixture, CrossFadeRunsOverItsDurationOnTopOfTheColour) {
  auto* image = Box("Flash", nullptr, {0, 0}, {10, 10})->GetComponent<Image>();
  rt.Step();
  image->CrossFadeAlpha(0, 0.5f, true);
  for (int i = 0; i < 15; ++i) rt.Step();  // a quarter second
  // Halfway through the half second. One frame is 1/30 of the fade, about 0.033, so the tolerance
  // allows for being one frame off.
  EXPECT_NEAR(image->GetAlpha(), 0.5f, 0.04f);
  // Runs past the end of the fade, so this also checks that the alpha stops at 0.
  for (int i = 0; i < 30; ++i) rt.Step();
  EXPECT_FLOAT_EQ(image->GetAlpha(), 0);
  EXPECT_FLOAT_EQ(image->color.a, 1) << "the colour itself is left alone";
}

}  // namespace
}  // namespace uitest
