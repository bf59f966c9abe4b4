// The minimap and the full map over a small world rectangle: the plane and its
// snapshot, following, edge arrows, scrolling and zooming, the long press, the
// signal, and a mark's objects going with it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/object/Layers.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/MapTouch.h"
#include "ui/MarkForMiniMap.h"
#include "ui/MiniMap.h"
#include "ui/MiniMapSignal.h"

namespace {

using engine::Vector3;

// Builds a map over a 120 by 120 world with the hero at the origin, so expected positions can be
// worked out by hand. The camera is a child of the map object and moves with it.
class MapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::SetTimeScale(1);
    engine::World& w = rt.world();
    engine::SceneObject* space = w.CreateObject("WorldSpace");
    worldSpace = space->AddComponent<engine::ui::RectTransform>();
    worldSpace->sizeDelta = {120, 120};
    hero = w.CreateObject("Hero");
    city = engine::CreatePrimitive(engine::render::PrimitiveType::Cube);
    noSignal = w.CreateObject("NoSignal");
    noSignal->SetActive(false);
    userMark = w.CreateObject("UserMark");
    userMark->SetActive(false);

    engine::SceneObject* mapObject = w.CreateObject("MiniMap");
    // Inactive until the camera, target and panels are assigned, because the map sets itself up
    // from these references.
    mapObject->SetActive(false);
    engine::SceneObject* camObject = w.CreateObject("MapCamera", mapObject->transform());
    camObject->transform()->SetLocalPosition({0, 100, 0});
    // The camera looks straight down with +z as the top of the picture, so map x and z match world
    // x and z.
    camObject->transform()->SetRotation(engine::math::LookRotation({0, -1, 0}, {0, 0, 1}));
    mapCamera = camObject->AddComponent<engine::Camera>();
    mapCamera->orthographic = true;
    mapCamera->farClipPlane = 200;
    map = mapObject->AddComponent<MiniMap>();
    map->MiniMapCamera.Reset(mapCamera);
    map->WorldSpace.Reset(worldSpace);
    map->Target.Reset(hero);
    map->m_NoSignalPanel.Reset(noSignal);
    map->UserMark.Reset(userMark);
    map->MapTextureResolution = {64, 64};
    mapObject->SetActive(true);
    // One step lets the map finish its set-up before a test reads the plane, the snapshot or a
    // position.
    rt.Step();
  }
  // Virtual axes are static and would otherwise stay registered for the next test.
  void TearDown() override { engine::CrossPlatformInput::Reset(); }

  MarkForMiniMap* Mark(const Vector3& at, bool arrow = true) {
    engine::SceneObject* o = rt.world().CreateObject("Marked");
    o->transform()->SetPosition(at);
    // The arrow image is set while the object is inactive, so the mark already knows whether it
    // has an arrow when it starts.
    o->SetActive(false);
    auto* mark = o->AddComponent<MarkForMiniMap>();
    if (arrow) mark->ArrowImage = "Arrow";
    o->SetActive(true);
    return mark;
  }

  engine::Runtime rt;
  engine::ui::RectTransform* worldSpace = nullptr;
  engine::SceneObject *hero = nullptr, *city = nullptr, *noSignal = nullptr, *userMark = nullptr;
  engine::Camera* mapCamera = nullptr;
  MiniMap* map = nullptr;
};

TEST_F(MapFixture, ThePlaneCoversTheWorldOnItsOwnLayerWithTheCitysSnapshot) {
  engine::SceneObject* plane = map->MapPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->layer(), 21);
  // A standard plane mesh is 10 units wide, so covering 120 units takes a scale of 12.
  EXPECT_EQ(plane->transform()->localScale(), Vector3(12, 0.1f, 12));
  EXPECT_NEAR(plane->transform()->eulerAngles().y, 180, 1e-3f);
  ASSERT_NE(plane->GetComponent<engine::BoxCollider>(), nullptr) << "taps are cast onto the plane";
  EXPECT_EQ(map->SnapshotCount(), 1);
  ASSERT_NE(map->MapTexture(), nullptr);
  EXPECT_EQ(map->mapMaterial->mainTexture(), map->MapTexture());
  EXPECT_EQ(map->MapTexture()->width(), 64);
  // The mask holds the plane's layer alone, so the live map camera sees the snapshot on the plane
  // and not the city itself.
  EXPECT_EQ(mapCamera->cullingMask, 1u << 21);
  EXPECT_EQ(mapCamera->targetTexture, map->ViewTexture());
  rt.StepFrames(5);
  EXPECT_EQ(map->SnapshotCount(), 1) << "the city is drawn for the map once";
}

TEST_F(MapFixture, TheMinimapFollowsItsTargetOnlyWithASignal) {
  hero->transform()->SetPosition({12, 3, -7});
  rt.Step();
  // The map copies x and z but keeps its own height: the hero stands at y = 3 and the map stays at
  // 0.
  EXPECT_EQ(map->transform()->position(), Vector3(12, 0, -7));
  map->SetHasSignal(false);
  hero->transform()->SetPosition({30, 0, 30});
  rt.Step();
  EXPECT_EQ(map->transform()->position(), Vector3(12, 0, -7));
}

// Each row puts a mark at a distance from the hero and says whether the full map is open and
// whether an arrow should replace the icon.
struct ArrowCase {
  const char* name;
  float distance;
  bool full;
  bool arrow;
};

class EdgeArrow : public MapFixture, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(EdgeArrow, FarMarksShowAnArrowOnTheCircleAndNoneOnTheFullMap) {
  const ArrowCase& c = GetParam();
  // (0.6, 0, 0.8) has length 1, so multiplying it gives exactly the wanted distance; 200 puts the
  // mark at (120, 0, 160).
  MarkForMiniMap* mark = Mark(Vector3(0.6f, 0, 0.8f) * c.distance);
  if (c.full) map->ChangeMapSize(true);
  rt.Step();
  ASSERT_NE(mark->Icon(), nullptr);
  // A mark inside the circle may have no arrow object yet, so the pointer is tested first.
  const bool arrowShown = mark->Arrow() && mark->Arrow()->activeSelf();
  EXPECT_EQ(arrowShown, c.arrow);
  // Icon and arrow exclude each other: one is active exactly when the other is not.
  EXPECT_EQ(mark->Icon()->activeSelf(), !c.arrow);
  if (c.arrow) {
    const Vector3 p = mark->Arrow()->transform()->position();
    // The arrow is pulled in along the mark's direction to 107 units, about (64.2, 85.6) in x and
    // z. The ratio on the next line stays 0.6 / 0.8 = 0.75.
    EXPECT_NEAR(std::hypot(p.x, p.z), 107, 1e-3f) << "on the edge of the visible circle";
    EXPECT_NEAR(p.x / p.z, 0.75f, 1e-4f) << "in the mark's direction";
  }
  // On the full map icons grow with the view so they stay readable when it shows more of the
  // world: a camera size of 550 adds 68.75 to the scale.
  const float expected = mark->IconScale + (c.full ? map->CameraSize() / 8 : 0);
  EXPECT_NEAR(mark->Icon()->transform()->localScale().x, expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeArrow,
                         ::testing::Values(ArrowCase{"FarOnTheMinimap", 200, false, true},
                                           ArrowCase{"InsideTheCircle", 100, false, false},
                                           ArrowCase{"FarOnTheFullMap", 200, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapFixture, DestroyingAMarkTakesItsIconAndItsArrow) {
  MarkForMiniMap* mark = Mark({0, 0, 200});
  rt.Step();
  // These references turn false once their object is destroyed, so they can be tested afterwards
  // where a raw pointer would dangle.
  engine::Ref<engine::SceneObject> icon(mark->Icon()), arrow(mark->Arrow());
  ASSERT_TRUE(icon && arrow);
  engine::World::Destroy(mark->gameObject());
  rt.Step();
  EXPECT_FALSE(icon);
  EXPECT_FALSE(arrow);
}

TEST_F(MapFixture, ScrollingStopsAtTheBorderAndZoomingOutThenPullsTowardTheCentre) {
  map->ChangeMapSize(true);
  ASSERT_EQ(map->CameraSize(), map->FullMapOrthographicSize);  // 550
  // L = 60 + 1000; at size 550 the view may stand 510 from the centre.
  for (int i = 0; i < 10; ++i) map->FullMapControl(-0.05f, 0, 0);  // 55 units a frame toward +x
  // Nine scrolls of 55 reach 495. The tenth would land on 550, so it is refused as a whole and not
  // shortened to stop at 510.
  EXPECT_NEAR(map->transform()->position().x, 495, 1e-3f) << "the scroll that would pass 510 is refused";
  map->FullMapControl(-0.05f, 0, 0);
  EXPECT_NEAR(map->transform()->position().x, 495, 1e-3f);
  // At size 570 the limit shrinks to 1060 - 570 = 490, which leaves 495 outside. The view moves in
  // by the zoom step of 20 and ends at 475.
  map->FullMapControl(-0.05f, 0, 2);  // zoom out by 20 at the border
  EXPECT_NEAR(map->CameraSize(), 570, 1e-3f);
  EXPECT_NEAR(map->transform()->position().x, 475, 1e-3f) << "pulled toward the centre by the zoom step";
  // A huge zoom in stops at the smallest size instead of going past it.
  map->FullMapControl(0, 0, -100);
  EXPECT_EQ(map->CameraSize(), map->MinOrthographicSize);
}

TEST_F(MapFixture, ALongPressPlacesTheUserMarkAfterAHundredFramesAndMovingCancelsIt) {
  map->ChangeMapSize(true);
  engine::World& w = rt.world();
  engine::SceneObject* canvas = w.CreateObject("Canvas");
  canvas->AddComponent<engine::ui::RectTransform>()->sizeDelta = {1920, 1080};
  canvas->AddComponent<engine::ui::Canvas>();
  engine::SceneObject* area = w.CreateObject("FullMap", canvas->transform());
  auto* rect = area->AddComponent<engine::ui::RectTransform>();
  rect->Stretch();
  auto* pad = area->AddComponent<TouchPadForUserMark>();
  pad->MainRect.Reset(rect);
  rt.Step();
  // Forces the layout now, so that the stretched rectangle has its final screen position before it
  // is read.
  engine::ui::Canvas::ForceUpdateCanvases();

  const engine::Vector2 at = rect->screenPosition();
  engine::ui::PointerEventData press;
  press.position = at;
  // The pointer is moved to the press point first; otherwise its old position could count as
  // finger movement and cancel the press.
  engine::Input::InjectMouseMove(at);
  rt.Step();
  pad->OnPointerDown(press);
  for (int i = 0; i < 99; ++i) rt.Step();
  EXPECT_FALSE(userMark->activeSelf()) << "99 frames are not yet a long press";
  // This is the hundredth step since the press. Placing the mark also ends the touch, so holding
  // on does not place it again.
  rt.Step();
  EXPECT_TRUE(userMark->activeSelf());
  EXPECT_FALSE(pad->Touching());

  userMark->SetActive(false);
  pad->OnPointerDown(press);
  engine::Input::InjectMouseMove(at + engine::Vector2(11, 0));
  // 120 frames would be enough for a long press, so the missing mark is due to the 11 pixel move
  // and not to a short wait.
  for (int i = 0; i < 120; ++i) rt.Step();
  EXPECT_FALSE(userMark->activeSelf()) << "the finger moved more than 10 pixels";
  EXPECT_FALSE(pad->Touching());
}

// A mark that counts its taps.
class TappableMark : public MarkForMiniMap {
 public:
  int taps = 0;
  void MarckOnClick() override { ++taps; }
};

TEST_F(MapFixture, AReleaseTapsTheMarkUnderTheFingerAndNothingElse) {
  engine::SceneObject* o = rt.world().CreateObject("Station");
  o->transform()->SetPosition({10, 0, 0});
  auto* mark = o->AddComponent<TappableMark>();
  // The mark creates its icon during this step; the collider and button below need it to exist.
  rt.Step();
  ASSERT_NE(mark->Icon(), nullptr);
  mark->Icon()->AddComponent<engine::BoxCollider>()->size = {2, 2, 0.01f};
  mark->Icon()->AddComponent<Game::MiniMap::MarkButton>()->Init(mark);
  rt.Step();
  // MarkOnClick takes an offset from the map camera and not a world position. The height is
  // dropped because the tap lies in the map's plane.
  const Vector3 overIt = Vector3(10, 0, 0) - mapCamera->transform()->position();
  map->MarkOnClick(Vector3(overIt.x, 0, overIt.z));
  EXPECT_EQ(mark->taps, 1);
  // Half the icon's width is 20, so a tap 35 units from its centre misses the icon and lands on
  // the plane.
  map->MarkOnClick(Vector3(overIt.x + 35, 0, overIt.z));  // the icon is 40 wide
  EXPECT_EQ(mark->taps, 1) << "the plane alone was hit: no button there";
}

TEST_F(MapFixture, SwitchingTheSignalOffClearsThePictureOnceAndTellsTheMarks) {
  int told = 0;
  bool last = true;
  // The handler refers to local variables, so it must be unsubscribed before the test returns.
  const int id = Game::UI::MiniMapSignal::Subscribe([&](bool s) {
    ++told;
    last = s;
  });
  // Counts from the renders made so far, since the map has already been drawing during set-up.
  const int renders = mapCamera->renderCount();
  map->SetHasSignal(false);
  // The extra render happens inside SetHasSignal, as no frame is stepped here. It has to come
  // before the camera object is switched off.
  EXPECT_EQ(mapCamera->renderCount(), renders + 1) << "one empty frame clears the map image";
  EXPECT_EQ(mapCamera->farClipPlane, 200) << "the planes come back";
  EXPECT_TRUE(noSignal->activeSelf());
  EXPECT_FALSE(mapCamera->gameObject()->activeSelf());
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(last);
  map->SetHasSignal(false);
  EXPECT_EQ(mapCamera->renderCount(), renders + 1);
  EXPECT_EQ(told, 1) << "switching it off again does nothing";
  map->SetHasSignal(true);
  EXPECT_FALSE(noSignal->activeSelf());
  EXPECT_TRUE(last);
  Game::UI::MiniMapSignal::Unsubscribe(id);
}

TEST_F(MapFixture, ThePinchLeavesTheWheelsZoomAloneWithoutTwoFingers) {
  engine::SceneObject* o = rt.world().CreateObject("Pinch");
  auto* pinch = o->AddComponent<Game::MiniMap::ZoomPinch>();
  // The pinch component registers the zoom axis when it becomes active and removes it when
  // disabled, as the end of the test checks.
  ASSERT_TRUE(engine::CrossPlatformInput::AxisExists("MapZoom"));
  engine::ui::PointerEventData e;
  pinch->OnPointerDown(e);
  engine::CrossPlatformInput::SetAxis("MapZoom", 5);
  rt.Step();
  // The value 5 stands for the wheel. It must survive the step, so the pinch may not write zero
  // while fewer than two fingers are down.
  EXPECT_EQ(engine::CrossPlatformInput::GetAxis("MapZoom"), 5) << "one finger writes nothing";

  // Two fingers closing by 40 pixels zoom out by 40.
  engine::Input::InjectTouch(0, engine::TouchPhase::Began, {500, 300});
  engine::Input::InjectTouch(1, engine::TouchPhase::Began, {700, 300});
  // This step records the starting gap of 200 pixels; a pinch needs an earlier distance to compare
  // with.
  rt.Step();
  engine::Input::InjectTouch(0, engine::TouchPhase::Moved, {520, 300});
  engine::Input::InjectTouch(1, engine::TouchPhase::Moved, {680, 300});
  rt.Step();
  // The gap shrinks from 200 to 160 pixels, and the difference of 40 is positive when the fingers
  // close.
  EXPECT_NEAR(engine::CrossPlatformInput::GetAxis("MapZoom"), 40, 1e-3f);
  engine::Input::InjectTouch(0, engine::TouchPhase::Ended, {520, 300});
  engine::Input::InjectTouch(1, engine::TouchPhase::Ended, {680, 300});
  rt.Step();
  o->SetActive(false);
  EXPECT_FALSE(engine::CrossPlatformInput::AxisExists("MapZoom"));
}

}  // namespace
