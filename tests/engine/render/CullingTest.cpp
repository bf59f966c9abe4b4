// Culling by place: what a camera sees must follow objects as they move,
// teleport, change parents or shapes, and leave when they go.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderService.h"
#include "engine/render/Sprite.h"
#include "engine/render/StaticBatching.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using namespace engine::render;

namespace {

// A headless runtime with a camera at the origin looking along +z.
class Culling : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderSettings::Reset();
    QualitySettings::Reset();
    SceneObject* o = rt.world().CreateObject("Camera");
    o->SetTag("MainCamera");
    camera = o->AddComponent<Camera>();
    camera->farClipPlane = 200;
  }
  static bool Seen(SceneObject* o) { return o->GetComponent<MeshRenderer>()->isVisible(); }
  SceneObject* Box(const Vector3& at) {
    SceneObject* b = CreatePrimitive(PrimitiveType::Cube);
    b->transform()->SetPosition(at);
    return b;
  }
  Runtime rt;
  Camera* camera = nullptr;
};

struct Move {
  const char* name;
  Vector3 from, to;
  bool seenAfter;
};

class CullingMoves : public Culling, public ::testing::WithParamInterface<Move> {};

TEST_P(CullingMoves, VisibilityFollowsTheMoveInTheNextFrame) {
  const Move& m = GetParam();
  SceneObject* b = Box(m.from);
  // Neighbours in the same cells keep those cells occupied.
  Box(m.from + Vector3(1.5f, 0, 0));
  Box(m.to + Vector3(1.5f, 0, 0));
  rt.Step();
  b->transform()->SetPosition(m.to);
  rt.Step();
  EXPECT_EQ(Seen(b), m.seenAfter);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CullingMoves,
                         ::testing::Values(Move{"BehindToAhead", {0, 0, -10}, {0, 0, 10}, true},
                                           Move{"AheadToBehind", {0, 0, 10}, {0, 0, -10}, false},
                                           Move{"WithinOneCell", {0, 0, 10}, {1, 0, 12}, true},
                                           Move{"TeleportFromFarAway", {5000, 0, -5000}, {0, 0, 20}, true},
                                           Move{"TeleportFarAway", {0, 0, 20}, {5000, 0, 5000}, false},
                                           Move{"BeyondTheFarPlane", {0, 0, 20}, {0, 0, 400}, false}),
                         [](const ::testing::TestParamInfo<Move>& i) { return std::string(i.param.name); });

TEST_F(Culling, ACellStaysVisibleWhenOneOfItsBoxesLeavesAndTheCameraTurnsToIt) {
  SceneObject* a = Box({0, 0, 10});
  SceneObject* b = Box({2, 0, 12});
  rt.Step();
  ASSERT_TRUE(Seen(a) && Seen(b));
  a->transform()->SetPosition({0, 0, -30});
  rt.Step();
  EXPECT_FALSE(Seen(a));
  EXPECT_TRUE(Seen(b));
  // Turn round: the box that went behind is found in its new cell.
  camera->transform()->SetEulerAngles({0, 180, 0});
  rt.Step();
  EXPECT_TRUE(Seen(a));
  EXPECT_FALSE(Seen(b));
}

TEST_F(Culling, ChildrenMoveWithTheirParent) {
  SceneObject* parent = rt.world().CreateObject("Car");
  parent->transform()->SetPosition({0, 0, -20});
  SceneObject* child = CreatePrimitive(PrimitiveType::Cube, Color::White(), parent->transform());
  child->transform()->SetLocalPosition({0, 1, 0});
  rt.Step();
  EXPECT_FALSE(Seen(child));
  parent->transform()->SetPosition({0, 0, 20});
  rt.Step();
  EXPECT_TRUE(Seen(child));
}

TEST_F(Culling, AMeshGrownInPlaceIsSeenOnceItReachesIntoView) {
  // A thin box right of the view; its mesh then grows to reach across it.
  SceneObject* b = Box({40, 0, 10});
  rt.Step();
  EXPECT_FALSE(Seen(b));
  auto mesh = Mesh::CreateBox({1, 1, 1});
  b->GetComponent<MeshFilter>()->mesh = mesh;
  rt.Step();
  EXPECT_FALSE(Seen(b));
  for (auto& v : mesh->vertices) v.x *= 100;
  mesh->MarkChanged();
  rt.Step();
  EXPECT_TRUE(Seen(b));
}

TEST_F(Culling, LargeObjectsAreSeenFromAnyOfTheirCells) {
  SceneObject* ground = CreatePrimitive(PrimitiveType::Plane);
  ground->transform()->SetPosition({300, -2, 300});
  ground->transform()->SetLocalScale({100, 1, 100});  // 1 km square reaching under the camera
  rt.Step();
  EXPECT_TRUE(Seen(ground));
}

TEST_F(Culling, RenderersSwitchedOffOrDestroyedLeaveTheGrid) {
  const int before = CullingGrid::Get().trackedCount();
  SceneObject* a = Box({0, 0, 10});
  SceneObject* b = Box({0, 0, 12});
  SceneObject* c = Box({0, 0, 14});
  rt.Step();
  EXPECT_EQ(CullingGrid::Get().trackedCount(), before + 3);
  a->SetActive(false);
  World::Destroy(b);
  rt.Step();
  EXPECT_EQ(CullingGrid::Get().trackedCount(), before + 1);
  EXPECT_FALSE(Seen(a));
  EXPECT_TRUE(Seen(c));
  // Back on: found again in its cell, though it was away while the cell changed.
  c->transform()->SetPosition({0, 0, -50});
  a->SetActive(true);
  rt.Step();
  EXPECT_TRUE(Seen(a));
  EXPECT_FALSE(Seen(c));
  EXPECT_EQ(render::RenderService::Instance()->lastFrame().drawItems, 1);
}

// Small scenes hide a missed move: the rolling check reaches every renderer in
// a frame. Here the still boxes outnumber it, and the counts tell what the
// refresh looked at.
TEST_F(Culling, AMovedRendererIsReCelledAndStillOnesAreLeftAlone) {
  auto& grid = CullingGrid::Get();
  const int still = 3 * CullingGrid::SweepPerFrame;
  for (int i = 0; i < still; ++i) Box({(i % 40 - 20) * 4.0f, 0, -40.0f - (i / 40) * 4.0f});
  SceneObject* crossing = Box({0, 0, -10});
  SceneObject* shuffling = Box({4, 0, 10});
  SceneObject* car = rt.world().CreateObject("Car");
  car->transform()->SetPosition({-8, 0, -20});
  SceneObject* rider = CreatePrimitive(PrimitiveType::Cube, Color::White(), car->transform());
  rt.Step();
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 0);
  EXPECT_EQ(grid.lastRefresh().recelled, 0);
  EXPECT_LE(grid.lastRefresh().swept, CullingGrid::SweepPerFrame);

  crossing->transform()->SetPosition({0, 0, 12});   // into another cell, ahead
  shuffling->transform()->SetPosition({5, 0, 11});  // within its cell
  car->transform()->SetPosition({-8, 0, 20});       // only the parent is written
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 3);
  EXPECT_EQ(grid.lastRefresh().recelled, 2);
  EXPECT_TRUE(Seen(crossing));
  EXPECT_TRUE(Seen(shuffling));
  EXPECT_TRUE(Seen(rider));

  // Written twice before a frame, then back and forth in one: heard once each.
  crossing->transform()->SetPosition({0, 0, -10});
  crossing->transform()->SetPosition({0, 0, -12});
  (void)crossing->transform()->position();
  crossing->transform()->SetPosition({0, 0, 14});
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 1);
  EXPECT_TRUE(Seen(crossing));

  // Switched off, it is heard no more; back on, it is heard again.
  crossing->SetActive(false);
  crossing->transform()->SetPosition({0, 0, -10});
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 0);
  crossing->SetActive(true);
  rt.Step();
  crossing->transform()->SetPosition({0, 0, 16});
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 1);
  EXPECT_TRUE(Seen(crossing));

  // Gone while waiting to be refitted: the others waiting still are.
  SceneObject* first = Box({-4, 0, -10});
  SceneObject* gone = Box({-2, 0, -10});
  SceneObject* last = Box({2, 0, -10});
  first->transform()->SetPosition({-4, 0, 18});
  last->transform()->SetPosition({2, 0, 18});
  rt.world().DestroyImmediate(gone);
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 2);
  EXPECT_TRUE(Seen(first));
  EXPECT_TRUE(Seen(last));
}

// A box with a static collider: the physics side already watches its transform,
// and both sides must keep hearing its moves, whichever of them lets go first.
TEST_F(Culling, ABoxWithAStaticColliderIsFollowedByCullingAndPhysicsAlike) {
  auto& grid = CullingGrid::Get();
  for (int i = 0; i < 3 * CullingGrid::SweepPerFrame; ++i) Box({(i % 40 - 20) * 4.0f, 0, -40.0f - (i / 40) * 4.0f});
  SceneObject* crate = Box({0, 0, -10});
  crate->AddComponent<BoxCollider>();
  rt.Step();
  rt.Step();
  auto hitZ = [] {
    RaycastHit hit;
    return Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 100) ? hit.point.z : -1.0f;
  };
  EXPECT_FALSE(Seen(crate));
  crate->transform()->SetPosition({0, 0, 20});
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 1);
  EXPECT_TRUE(Seen(crate));
  EXPECT_NEAR(hitZ(), 19.5f, 1e-3f);

  // The renderer goes: physics still hears.
  crate->GetComponent<MeshRenderer>()->SetEnabled(false);
  crate->transform()->SetPosition({0, 0, 30});
  rt.Step();
  EXPECT_NEAR(hitZ(), 29.5f, 1e-3f);
  crate->GetComponent<MeshRenderer>()->SetEnabled(true);
  rt.Step();

  // The collider goes: culling still hears.
  World::Destroy(crate->GetComponent<BoxCollider>());
  rt.Step();
  crate->transform()->SetPosition({0, 0, -10});
  rt.Step();
  EXPECT_EQ(grid.lastRefresh().moved, 1);
  EXPECT_FALSE(Seen(crate));
  EXPECT_LT(hitZ(), 0.0f);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define BAYSIDE_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BAYSIDE_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef BAYSIDE_COUNTS_ALLOCATIONS
// The sanitizer runtime's own hook (its header is not shipped with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// Heap allocations, counted through the sanitizer's hooks while `counting` is on
// (the program's own operator new stays as it is).
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

#ifdef BAYSIDE_COUNTS_ALLOCATIONS
bool InstallCounter() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                    [](const volatile void*, size_t) {
                                      if (counting) ++allocations;
                                    },
                                    [](const volatile void*) {}) != 0;
  return installed;
}
#else
bool InstallCounter() { return false; }
#endif

TEST_F(Culling, MovingAndCullingInTheSteadyStateAllocatesNothing) {
  if (!InstallCounter()) GTEST_SKIP() << "allocations are counted in the sanitizer build";
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 300; ++i) boxes.push_back(Box({(i % 30 - 15) * 3.0f, 0, (i / 30) * 9.0f - 40}));
  DrawList list;
  auto frame = [&](int f) {
    // Some boxes move back and forth across cells and in and out of view.
    for (int i = 0; i < 300; i += 7)
      boxes[i]->transform()->SetPosition({(i % 30 - 15) * 3.0f, 0, (f % 2 ? 60.0f : -60.0f) + i * 0.1f});
    auto& grid = CullingGrid::Get();
    grid.Refresh();
    grid.ClearVisible();
    list.Clear();
    grid.Query(camera->CalculateFrustumPlanes(), [&](Renderer* r, const Bounds&) {
      grid.MarkVisible(r);
      r->Collect(*camera, list);
    });
  };
  for (int f = 0; f < 4; ++f) frame(f);
  allocations = 0;
  counting = true;
  for (int f = 0; f < 20; ++f) frame(f);
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(list.items.size(), 0u);
}

TEST_F(Culling, TheRenderPassWithStaticBatchesCopiesAndADrawDistanceAllocatesNothingOnceWarm) {
  if (!InstallCounter()) GTEST_SKIP() << "allocations are counted in the sanitizer build";
  // A batched sector, some of it past the draw distance, and moving copies of
  // one mesh in materials of their own.
  SceneObject* sector = rt.world().CreateObject("Sector");
  for (int i = 0; i < 200; ++i) {
    SceneObject* b = Box({(i % 20 - 10) * 4.0f, 0, (i / 20) * 60.0f + 10});
    b->transform()->SetParent(sector->transform());
  }
  StaticBatching::Get().Combine(sector, 11);
  std::vector<SceneObject*> movers;
  for (int i = 0; i < 40; ++i) movers.push_back(Box({(i % 10 - 5) * 2.0f, 1, 15}));
  QualitySettings::SetQualityLevel(6);
  camera->farClipPlane = 1000;
  auto frame = [&](int f) {
    for (size_t i = 0; i < movers.size(); ++i)
      movers[i]->transform()->SetPosition({(static_cast<float>(i % 10) - 5) * 2, 1, 15.0f + (f % 3) + i * 0.1f});
    RenderService::Instance()->RenderFrame();
  };
  for (int f = 0; f < 4; ++f) frame(f);
  const auto builds = StaticBatching::Get().buildCount();
  allocations = 0;
  counting = true;
  for (int f = 0; f < 20; ++f) frame(f);
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(StaticBatching::Get().buildCount(), builds) << "a steady frame builds no batch";
  EXPECT_GT(RenderService::Instance()->lastFrame().drawItems, 40);
  StaticBatching::Get().Release(11);
}

TEST_F(Culling, AQueryByLayersVisitsOnlyThoseLayersAndReadsFreshBoundsForThem) {
  // A box in a grid cell and a sprite kept apart, each on a layer of its own.
  SceneObject* box = Box({0, 0, 10});
  box->SetLayer(3);
  SceneObject* icon = rt.world().CreateObject("Icon");
  icon->SetLayer(5);
  icon->transform()->SetPosition({0, 0, 12});
  icon->AddComponent<SpriteRenderer>()->sprite = Sprite::FromTexture(Texture::White());
  auto& grid = CullingGrid::Get();
  grid.Refresh();
  const Frustum view = camera->CalculateFrustumPlanes();
  auto visited = [&](std::uint32_t mask) {
    std::vector<std::string> names;
    grid.Query(view, mask, [&](Renderer* r, const Bounds&) { names.push_back(r->gameObject()->name); });
    std::sort(names.begin(), names.end());
    return names;
  };
  struct Case {
    std::uint32_t mask;
    bool box, icon;
  };
  for (const Case& c : {Case{1u << 3, true, false}, Case{1u << 5, false, true}, Case{(1u << 3) | (1u << 5), true, true},
                        Case{1u << 7, false, false}, Case{~0u, true, true}}) {
    std::vector<std::string> want;
    if (c.box) want.push_back(box->name);
    if (c.icon) want.push_back("Icon");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(visited(c.mask), want) << "mask " << c.mask;
  }
  // The sprite moves out of view while a query passes its layer over: the next
  // query that takes its layer must judge it where it is now.
  icon->transform()->SetPosition({0, 0, -12});
  EXPECT_EQ(visited(1u << 3), std::vector<std::string>{box->name});
  EXPECT_TRUE(visited(1u << 5).empty());
}

}  // namespace
