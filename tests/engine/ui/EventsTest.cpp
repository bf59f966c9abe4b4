/*
 * Injects touches and mouse input and checks which objects hear which pointer events, and in what
 * order, then checks the hit tests that pick those objects. In the PointerSequence tests, handlers
 * on a panel and its child button append to one shared log, which is emptied after setup and again
 * between phases so that an expectation sees one phase alone. Injected input reaches the handlers
 * in the next runtime step. The raycast tests lay out the scene and call RaycastAll directly,
 * without any events.
 */
#include <cmath>

#include "UiTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"

namespace uitest {
namespace {

// Records every pointer event it gets as "Name:Event".
struct Recorder : Behaviour,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IInitializePotentialDragHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IDropHandler {
  // Borrowed from the fixture and dereferenced unchecked, so it must be set before the first event
  // arrives.
  std::vector<std::string>* log = nullptr;
  bool handlesDown = true, handlesDrag = true;
  void Add(const char* e) { log->push_back(gameObject()->name + ":" + e); }
  void OnPointerEnter(PointerEventData&) override { Add("Enter"); }
  void OnPointerExit(PointerEventData&) override { Add("Exit"); }
  void OnPointerDown(PointerEventData&) override { Add("Down"); }
  void OnPointerUp(PointerEventData&) override { Add("Up"); }
  void OnPointerClick(PointerEventData&) override { Add("Click"); }
  void OnInitializePotentialDrag(PointerEventData&) override { Add("InitDrag"); }
  void OnBeginDrag(PointerEventData&) override { Add("BeginDrag"); }
  void OnDrag(PointerEventData&) override { Add("Drag"); }
  void OnEndDrag(PointerEventData&) override { Add("EndDrag"); }
  void OnDrop(PointerEventData&) override { Add("Drop"); }
};

// Only presses and clicks: drags go to whoever above handles them.
struct ClickOnly : Behaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  // Points at the same vector as the panel's recorder, which is what makes the order of events
  // across the two objects comparable.
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(PointerEventData&) override { log->push_back(gameObject()->name + ":Down"); }
  void OnPointerUp(PointerEventData&) override { log->push_back(gameObject()->name + ":Up"); }
  void OnPointerClick(PointerEventData&) override { log->push_back(gameObject()->name + ":Click"); }
};

// A scroll-view-like panel (drag handler) holding a button-like child (press and click).
class PointerSequence : public UiFixture {
 protected:
  std::vector<std::string> log;
  RectTransform* panel = nullptr;
  RectTransform* button = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    panel = Box("Panel", nullptr, {0, 0}, {400, 300});
    auto* pr = panel->gameObject()->AddComponent<Recorder>();
    pr->log = &log;
    // Both boxes are centred on the screen, so Centre() lies over the button and the panel at
    // once. With the centre at (640, 360) the button spans x 590 to 690 and the panel 440 to 840.
    button = Box("Button", panel->transform(), {0, 0}, {100, 50});
    button->gameObject()->AddComponent<ClickOnly>()->log = &log;
    // Spans x 1090 to 1190 and has no handlers: a place to move or release where a pointer hits
    // something but nothing is logged.
    Box("Elsewhere", nullptr, {500, 0}, {100, 100});
    // The step lets the new objects settle before input arrives; anything it logs is dropped so
    // that tests start from an empty log.
    rt.Step();
    log.clear();
  }
};

TEST_F(PointerSequence, TapOnNestedButtonEntersPressesAndClicksThenExits) {
  TouchBegin(Centre());
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:Enter", "Button:Down", "Panel:InitDrag"}))
      << "the child has no enter handler; the drag goes to the panel above it";
  log.clear();
  TouchEnd(Centre());
  // A lifted finger no longer points anywhere, so the release also sends the exit. The mouse test
  // below gets no exit at this point.
  EXPECT_EQ(log, (std::vector<std::string>{"Button:Up", "Button:Click", "Panel:Exit"}));
}

TEST_F(PointerSequence, DragPastTheThresholdTakesTheClickAwayFromThePress) {
  TouchBegin(Centre());
  TouchMove(Centre() + Vector2(5, 0));
  EXPECT_EQ(log.back(), "Panel:InitDrag") << "under the 10 px threshold nothing starts";
  log.clear();
  // 30 px from the press is past the threshold, and this single move does everything: the drag
  // begins, the button is released without a click, and the first drag event follows.
  TouchMove(Centre() + Vector2(30, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:BeginDrag", "Button:Up", "Panel:Drag"}));
  log.clear();
  TouchMove(Centre() + Vector2(30, 0));  // no movement: no drag event
  EXPECT_TRUE(log.empty());
  // Back at the press point the distance is 0, yet the drag goes on: the threshold matters only
  // for starting. What counts now is the 30 px moved since the last event.
  TouchMove(Centre() + Vector2(0, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:Drag"}));
  log.clear();
  TouchEnd(Centre());
  // The button has no drop handler, so the drop climbs to the panel, which here is both the drop
  // target and the dragged object. Drop comes before EndDrag.
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:Drop", "Panel:EndDrag", "Panel:Exit"}))
      << "released over the button, but the press was lost: no click";
}

TEST_F(PointerSequence, ReleaseAwayFromThePressGivesNoClick) {
  TouchBegin(Centre());
  TouchMove({1150, 360});
  // Discards the enter, press, drag start and exit that led here, leaving only what the release
  // causes.
  log.clear();
  TouchEnd({1150, 360});
  // EndDrag follows the object that began the drag, not the one under the finger. No Drop is
  // logged because the box under the finger handles none.
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:EndDrag"})) << "the press ended with the drag; the panel was left";
}

TEST_F(PointerSequence, MouseHoversInAndOutAndClicksLikeAFinger) {
  Input::InjectMouseMove(Centre());
  rt.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:Enter"}));
  // Press and release get a step each, so the button is seen held in one frame and let go in the
  // next.
  Input::InjectMouseButton(0, true);
  rt.Step();
  Input::InjectMouseButton(0, false);
  rt.Step();
  EXPECT_EQ(log,
            (std::vector<std::string>{"Panel:Enter", "Button:Down", "Panel:InitDrag", "Button:Up", "Button:Click"}))
      << "the mouse stays over the panel after the click";
  log.clear();
  Input::InjectMouseMove({1150, 360});
  rt.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:Exit"}));
  // Id -1 asks about the mouse, while touches go by their finger index. The box counts although it
  // has no handlers, because being hit is enough.
  EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject(-1)) << "over the other box now";
}

TEST_F(PointerSequence, TwoFingersAreSeparatePointers) {
  // Both fingers land before one step, so the two presses are handled in the same frame and must
  // not overwrite each other's data.
  Input::InjectTouch(0, TouchPhase::Began, Centre());
  Input::InjectTouch(1, TouchPhase::Began, {1150, 360});
  rt.Step();
  EXPECT_EQ(EventSystem::current().GetPointerData(1)->pointerPress.Get(), nullptr) << "the other box handles no press";
  EXPECT_EQ(EventSystem::current().GetPointerData(0)->pointerPress.Get(), button->gameObject());
  // Finger 0 gets no new input here and stays held. If the pointers shared their press, this
  // release would reach the button.
  Input::InjectTouch(1, TouchPhase::Ended, {1150, 360});
  rt.Step();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Button:Up"), 0) << "finger 0 is still down";
}

// A press handed over: the widget under the finger passes the drag on to another.
struct HandsOver : Behaviour, IPointerDownHandler {
  Ref<SceneObject> to;
  void OnPointerDown(PointerEventData& d) override {
    // Passes the same event data on, so the other widget hears the press as if it had been hit
    // itself.
    ExecuteEvents::Execute<PointerDown>(to.Get(), d);
    // Set during the press, early enough that the InitDrag sent after it already goes to the new
    // target.
    d.pointerDrag = to;
  }
};

TEST_F(PointerSequence, PressDataHandedToAnotherWidgetBringsItTheDrags) {
  SceneObject* fire = Box("Fire", nullptr, {500, 0}, {100, 100})->gameObject();
  // The pad has no graphic, so no raycast finds it and it gets no Enter or Exit. Whatever it logs
  // came through the handover.
  auto* pad = rt.world().CreateObject("Pad")->AddComponent<Recorder>();
  pad->gameObject()->AddComponent<RectTransform>();
  pad->log = &log;
  fire->AddComponent<HandsOver>()->to = pad->gameObject();
  rt.Step();
  log.clear();
  TouchBegin({1140, 360});
  TouchMove({1170, 360});
  TouchEnd({1170, 360});
  // Only the drag was handed over: the press still belongs to Fire, so the pad hears no Up. The
  // move from 1140 to 1170 is 30 px, enough to start the drag.
  EXPECT_EQ(log, (std::vector<std::string>{"Pad:Down", "Pad:InitDrag", "Pad:BeginDrag", "Pad:Drag", "Pad:EndDrag"}));
}

TEST_F(PointerSequence, ALockedCursorPressesNothingAndLetsGoOfWhatItHeld) {
  Input::InjectMouseMove(Centre());
  Input::InjectMouseButton(0, true);
  rt.Step();
  ASSERT_EQ(log, (std::vector<std::string>{"Panel:Enter", "Button:Down", "Panel:InitDrag"}));
  log.clear();
  // The mouse button is still held when the lock takes effect, so the release logged next comes
  // from the lock alone.
  Input::SetCursorLockState(CursorLockMode::Locked);
  rt.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Button:Up", "Panel:Exit"}))
      << "the lock lets go of the press, without a click";
  log.clear();
  Input::InjectMouseButton(0, false);
  rt.Step();
  Input::InjectMouseButton(0, true);
  // x 700 is inside the panel but right of the button, so a live pointer would log at least an
  // Enter here.
  Input::InjectMouseMove({700, 360});
  rt.Step();
  EXPECT_TRUE(log.empty()) << "a locked cursor turns the camera and drives no widget";
  // Let go before unlocking, so that the later press is a new one and not the old one still held.
  Input::InjectMouseButton(0, false);
  Input::SetCursorLockState(CursorLockMode::None);
  Input::InjectMouseMove(Centre());
  rt.Step();
  Input::InjectMouseButton(0, true);
  rt.Step();
  EXPECT_NE(std::find(log.begin(), log.end(), "Button:Down"), log.end()) << "freed, it is a finger again";
}

// Hit-testing.

TEST_F(UiFixture, RaycastAllListsTopmostFirstAcrossCanvases) {
  Box("Back", nullptr, {0, 0}, {300, 300});
  Box("Front", nullptr, {0, 0}, {100, 100});
  // Last of the three siblings and so drawn on top; it would head the list if it were a raycast
  // target.
  RectTransform* silent = Box("Decoration", nullptr, {0, 0}, {100, 100});
  silent->GetComponent<Image>()->raycastTarget = false;
  SceneObject* top = rt.world().CreateObject("Overlay");
  top->AddComponent<RectTransform>();
  // Lifts the whole canvas above the fixture's, so Popup comes first. Within one canvas later
  // siblings come first, hence Front before Back.
  top->AddComponent<Canvas>()->sortingOrder = 5;
  Box("Popup", top->transform(), {0, 0}, {50, 50});
  Layout();
  std::vector<RaycastResult> hits;
  EventSystem::current().RaycastAll(Centre(), hits);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Popup", "Front", "Back"}));
  EXPECT_EQ(hits[0].sortingOrder, 5);
}

TEST_F(UiFixture, MaskClipsHitsOfItsChildren) {
  RectTransform* view = Box("View", nullptr, {0, 0}, {100, 100});
  view->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
  // Relative to the centre, the content spans y -50 to 250 and the mask only -50 to 50. The point
  // at 120 is in the content but outside the mask; the one at 40 is in both.
  Box("Content", view->transform(), {0, 100}, {100, 300});
  Layout();
  std::vector<RaycastResult> hits;
  EventSystem::current().RaycastAll(Centre() + Vector2(0, 120), hits);
  EXPECT_TRUE(hits.empty()) << "the content sticks out of the mask there";
  EventSystem::current().RaycastAll(Centre() + Vector2(0, 40), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name, "Content");
  EXPECT_EQ(hits[1].gameObject->name, "View") << "a hidden mask graphic still catches pointers";
}

TEST_F(UiFixture, CanvasGroupThatDoesNotBlockLetsTapsThroughAndOneNotInteractableStopsClicks) {
  RectTransform* under = Box("Under", nullptr, {0, 0}, {300, 300});
  int underClicks = 0, overClicks = 0;
  under->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++underClicks; });
  // Anchored to all four corners, the group covers its parent and comes after Under, so Over lies
  // on top of it.
  RectTransform* panel = Make("Panel", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
  RectTransform* over = Box("Over", panel->transform(), {0, 0}, {100, 100});
  auto* overButton = over->gameObject()->AddComponent<Button>();
  overButton->onClick.AddListener([&] { ++overClicks; });
  rt.Step();

  // The flag on the group takes its child out of hit testing, so the tap lands on the button
  // behind. The counters run on through all three phases.
  group->blocksRaycasts = false;
  TouchBegin(Centre());
  TouchEnd(Centre());
  EXPECT_EQ(underClicks, 1);
  EXPECT_EQ(overClicks, 0);

  group->blocksRaycasts = true;
  group->interactable = false;
  TouchBegin(Centre());
  TouchEnd(Centre());
  EXPECT_EQ(overClicks, 0) << "not interactable: it takes the tap but does not click";
  EXPECT_EQ(underClicks, 1) << "and it still blocks what is under it";
  // The group disables the button from above; the button's own settings were not touched.
  EXPECT_EQ(overButton->currentState(), SelectionState::Disabled);

  group->interactable = true;
  // Half transparent is still fully clickable. The alpha reaches the child through its placement.
  group->alpha = 0.5f;
  TouchBegin(Centre());
  TouchEnd(Centre());
  EXPECT_EQ(overClicks, 1);
  EXPECT_FLOAT_EQ(over->GetComponent<Image>()->placement().groupAlpha, 0.5f);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiFixture, WorldSpaceCanvasIsHitThroughTheMainCamera) {
  SceneObject* cam = rt.world().CreateObject("Main Camera");
  // The tag is what makes this the main camera, through which the world-space canvas is hit.
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  cam->transform()->SetPosition({0, 0, -10});
  SceneObject* sign = rt.world().CreateObject("Sign");
  sign->AddComponent<RectTransform>()->sizeDelta = {4, 2};
  sign->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  sign->transform()->SetPosition({3, 0, 0});
  Box("Board", sign->transform(), {0, 0}, {1, 1});
  Layout();
  std::vector<RaycastResult> hits;
  // The board's centre, 3 units right of the camera's axis at 10 units: x = 640 + 3 / tan(30 deg) / 10 * 360.
  const float x = 640 + 3 / (std::tan(30 * 3.14159265f / 180) * 10) * 360;
  // x comes to about 827. One unit is about 62 px at this distance, so the 1 x 1 board covers
  // roughly 796 to 858.
  EventSystem::current().RaycastAll({x, 360}, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject->name, "Board");
  // The screen centre looks at world x = 0, left of the board. The vector still held the last hit,
  // so this also shows that RaycastAll clears it.
  EventSystem::current().RaycastAll(Centre(), hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace uitest
