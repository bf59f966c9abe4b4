// Static batches by sector and look, instanced copies of one mesh in materials
// of one look, and the quality level's draw distance. Headless frames count the
// draws; the windowed case runs this program again under a virtual display and
// reads back what the device drew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/Device.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderService.h"
#include "engine/render/StaticBatching.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/GameScreenshot.h"
#include "tests/testing/UnderDisplay.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr const char* UnderDisplay = "BAYSIDE_BATCHING_UNDER_DISPLAY";

// A box with a material of its own, as scene data gives every renderer.
MeshRenderer* Box(World& w, Transform* parent, const Vector3& at, const Color& color,
                  const std::string& shader = "Standard") {
  SceneObject* o = w.CreateObject("Box", parent);
  o->transform()->SetPosition(at);
  o->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Cube);
  auto* r = o->AddComponent<MeshRenderer>();
  auto m = Material::Create(shader);
  m->SetColor(color);
  r->SetMaterials({m});
  return r;
}

int VerticesIn(const Mesh& m, const Color& c) {
  int n = 0;
  for (const Color& v : m.colors)
    if (std::abs(v.r - c.r) < 1e-5f && std::abs(v.g - c.g) < 1e-5f && std::abs(v.b - c.b) < 1e-5f) ++n;
  return n;
}

// A headless runtime whose camera looks along +z from the origin, with a sector
// of boxes in front of it.
class Batching : public ::testing::Test {
 protected:
  explicit Batching(bool headless = true) : rt(Options(headless)) {}
  static RuntimeOptions Options(bool headless) {
    RuntimeOptions o;
    o.headless = headless;
    o.width = 320;
    o.height = 240;
    return o;
  }
  void SetUp() override {
    QualitySettings::Reset();
    SceneObject* c = rt.world().CreateObject("Camera");
    c->SetTag("MainCamera");
    camera = c->AddComponent<Camera>();
    sector = rt.world().CreateObject("Sector");
  }
  void AddBoxes(int n) {
    for (int i = 0; i < n; ++i)
      boxes.push_back(Box(rt.world(), sector->transform(), {(i % 10 - 4.5f) * 2, (i / 10) * 2.0f, 30},
                          Color(0.1f * (i % 10), 0.5f, 0.2f)));
  }
  int Items() { return RenderService::Instance()->lastFrame().drawItems; }
  const Mesh* OnlyBatchMesh() {
    const Mesh* found = nullptr;
    DrawList scratch;
    StaticBatching::Get().Query(camera->CalculateFrustumPlanes(), ~0u, {}, scratch,
                                [&](StaticBatching::Batch& b, int, int) { found = b.mesh.get(); });
    return found;
  }
  Runtime rt;
  Camera* camera = nullptr;
  SceneObject* sector = nullptr;
  std::vector<MeshRenderer*> boxes;
};

TEST_F(Batching, ASectorOfOneLookDrawsAsOneBatchBuiltOnceAndRebuiltOnlyWhenAMemberChanges) {
  AddBoxes(40);
  rt.StepFrames(1);
  ASSERT_EQ(Items(), 40);
  auto& batching = StaticBatching::Get();
  const int tracked = CullingGrid::Get().trackedCount();
  batching.Combine(sector, 7);
  EXPECT_EQ(batching.memberCount(), 40);
  EXPECT_EQ(StaticBatching::SectorOf(boxes[3]), 7);
  rt.StepFrames(1);
  // Forty boxes of forty materials in one look: one draw, and the grid no longer tests them.
  EXPECT_EQ(batching.batchCount(), 1);
  EXPECT_EQ(batching.batchedMemberCount(), 40);
  EXPECT_EQ(Items(), 1);
  EXPECT_EQ(CullingGrid::Get().trackedCount(), tracked - 40);
  EXPECT_TRUE(boxes[0]->isVisible()) << "a member is seen when its batch is";
  const Mesh* mesh = OnlyBatchMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices.size(), 40u * 24);
  // Each box's colour is baked into its vertices.
  EXPECT_EQ(VerticesIn(*mesh, Color(0.3f, 0.5f, 0.2f)), 4 * 24) << "boxes 3, 13, 23 and 33";

  // Steady frames build nothing (the rolling check reads every member in time).
  const auto builds = batching.buildCount();
  rt.StepFrames(StaticBatching::SweepPerFrame > 40 ? 2 : 40 / StaticBatching::SweepPerFrame + 2);
  EXPECT_EQ(batching.buildCount(), builds);

  // A member switched off leaves the batch at the next frame, and comes back.
  boxes[5]->gameObject()->SetActive(false);
  rt.StepFrames(1);
  EXPECT_EQ(batching.buildCount(), builds + 1);
  EXPECT_EQ(OnlyBatchMesh()->vertices.size(), 39u * 24);
  EXPECT_FALSE(boxes[5]->isVisible());
  boxes[5]->gameObject()->SetActive(true);
  rt.StepFrames(1);
  EXPECT_EQ(OnlyBatchMesh()->vertices.size(), 40u * 24);

  // A member that moves takes its geometry along.
  boxes[0]->transform()->SetPosition({0, 50, 30});
  rt.StepFrames(1);
  EXPECT_NEAR(OnlyBatchMesh()->bounds().max().y, 50.5f, 1e-3f);

  // A recoloured material is noticed by the rolling check and baked again.
  boxes[1]->sharedMaterials[0]->SetColor(Color(0, 0, 1));
  rt.StepFrames(2);
  EXPECT_EQ(VerticesIn(*OnlyBatchMesh(), Color(0, 0, 1)), 24);

  // A destroyed member leaves its sector; the rest stay batched.
  World::Destroy(boxes[2]->gameObject());
  rt.StepFrames(2);
  EXPECT_EQ(batching.memberCount(), 39);
  EXPECT_EQ(OnlyBatchMesh()->vertices.size(), 39u * 24);

  // Released, every member draws alone again.
  batching.Release(7);
  rt.StepFrames(1);
  EXPECT_EQ(batching.memberCount(), 0);
  EXPECT_EQ(batching.batchCount(), 0);
  EXPECT_EQ(Items(), 38) << "all but the box moved above the view";
}

TEST_F(Batching, LooksLayersAndQueuesSplitBatchesAndWhatCannotBeBatchedDrawsAlone) {
  AddBoxes(10);
  // Another texture is another look; glass must sort by depth, so it stays alone.
  auto textured = Material::Create("Standard");
  textured->SetMainTexture(Texture::Solid(2, 2, Color::White()));
  boxes[0]->SetMaterials({textured});
  boxes[1]->sharedMaterials[0]->SetShader(Shader::Find("Transparent"));
  boxes[2]->gameObject()->SetLayer(5);
  // One not yet switched on joins when it is.
  boxes[3]->gameObject()->SetActive(false);
  StaticBatching::Get().Combine(sector, 1);
  rt.StepFrames(1);
  // Plain look (6 boxes), textured, layer 5; and the glass box alone.
  EXPECT_EQ(StaticBatching::Get().batchCount(), 3);
  EXPECT_EQ(Items(), 4);
  camera->cullingMask = ~(1u << 5);
  rt.StepFrames(1);
  EXPECT_EQ(Items(), 3) << "the camera's culling mask passes over a batch of a layer it does not see";
  boxes[3]->gameObject()->SetActive(true);
  rt.StepFrames(1);
  EXPECT_EQ(StaticBatching::Get().batchedMemberCount(), 9);
  // Made opaque again, the glass box joins its sector's batch.
  boxes[1]->sharedMaterials[0]->SetShader(Shader::Find("Standard"));
  rt.StepFrames(2);
  EXPECT_EQ(Items(), 2);
  StaticBatching::Get().Release(1);
}

TEST_F(Batching, AMirroredMemberKeepsItsTrianglesFacingOut) {
  MeshRenderer* plain = Box(rt.world(), sector->transform(), {0, 0, 30}, Color::White());
  MeshRenderer* mirrored = Box(rt.world(), sector->transform(), {3, 0, 30}, Color::White());
  mirrored->transform()->SetLocalScale({-1, 1, 1});
  (void)plain;
  StaticBatching::Get().Combine(sector, 2);
  rt.StepFrames(1);
  const Mesh* m = OnlyBatchMesh();
  ASSERT_NE(m, nullptr);
  // The mirrored box's triangles wind against their normals as the plain box's do.
  auto windings = [&](size_t from, size_t to) {
    int agree = 0;
    for (size_t t = from; t < to; t += 3) {
      const Vector3 a = m->vertices[m->indices[t]], b = m->vertices[m->indices[t + 1]],
                    c = m->vertices[m->indices[t + 2]];
      agree += glm::dot(glm::cross(b - a, c - a), m->normals[m->indices[t]]) > 0 ? 1 : -1;
    }
    return agree;
  };
  const size_t half = m->indices.size() / 2;
  const int plainWay = windings(0, half);
  EXPECT_EQ(std::abs(plainWay), static_cast<int>(half / 3)) << "the plain box winds one way throughout";
  EXPECT_EQ(windings(half, m->indices.size()), plainWay);
  StaticBatching::Get().Release(2);
}

TEST_F(Batching, ThingsBeyondTheDrawDistanceAreNotCollectedByAPerspectiveCamera) {
  Box(rt.world(), nullptr, {0, 0, 50}, Color::White());
  Box(rt.world(), nullptr, {0, 0, 400}, Color::White());
  MeshRenderer* far = Box(rt.world(), sector->transform(), {0, 3, 420}, Color::White());
  StaticBatching::Get().Combine(sector, 3);
  camera->farClipPlane = 1000;
  QualitySettings::SetQualityLevel(6);
  const float reach = QualitySettings::current().drawDistance;
  ASSERT_GT(reach, 0);
  ASSERT_LT(reach, 400) << "the test wants the low level to draw less than 400 m";
  rt.StepFrames(1);
  EXPECT_EQ(Items(), 1) << "the far box and the far batch are past the draw distance";
  EXPECT_FALSE(far->isVisible());
  // The far clip nearer than the draw distance is what limits then; a map's
  // orthographic camera is not limited at all.
  camera->orthographic = true;
  camera->orthographicSize = 100;
  rt.StepFrames(1);
  EXPECT_EQ(Items(), 3);
  StaticBatching::Get().Release(3);
}

TEST(QualityLevels, TheDrawDistanceIsReadAndANegativeOneLimitsNothing) {
  QualitySettings::Reset();
  auto table = [](const std::string& seventh) {
    std::string levels = R"({"levels": [)";
    for (int i = 0; i < 10; ++i)
      levels += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) + R"(", "drawDistance": )" +
                (i == 7 ? seventh : std::to_string(100 + i)) + "}";
    return levels + "]}";
  };
  ASSERT_TRUE(QualitySettings::Load(table("-5"), "Quality.json"));
  EXPECT_EQ(QualitySettings::levels()[6].drawDistance, 106);
  EXPECT_EQ(QualitySettings::levels()[7].drawDistance, 0);
  EXPECT_FALSE(QualitySettings::Load(table("\"far\""), "Quality.json"));
  EXPECT_EQ(QualitySettings::levels()[7].drawDistance, 0) << "a refused table leaves the one before";
  QualitySettings::Reset();
}

// Instanced copies of a mesh keep their own colours on the device, and a
// batched sector draws as its members did.
class WindowedBatching : public Batching {
 protected:
  WindowedBatching() : Batching(!std::getenv(UnderDisplay)) {}
};

TEST_F(WindowedBatching, InstancesAndBatchesDrawInTheirMembersColours) {
  if (!std::getenv(UnderDisplay)) {
    if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::RunUnderDisplay(UnderDisplay);
    return;
  }
  ASSERT_NE(Device::Current(), nullptr) << "no window under the virtual display";
  RenderSettings::Reset();
  RenderSettings::fog = false;
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = Color::Black();
  camera->targetTexture = Texture::CreateRenderTarget(64, 64, "View");
  camera->fieldOfView = 40;
  // Unlit, so each box reads back as exactly its colour: a red and a green box
  // drawn instanced (one mesh, one look), a blue one batched in a sector.
  const Color colors[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    MeshRenderer* b = Box(rt.world(), i == 2 ? sector->transform() : nullptr, {(i - 1) * 3.0f, 0, 10}, colors[i],
                          "Unlit/Color");
    b->transform()->SetLocalScale({2, 2, 2});
  }
  StaticBatching::Get().Combine(sector, 4);
  rt.StepFrames(2);
  EXPECT_EQ(RenderService::Instance()->lastFrame().drawCalls, 2) << "two instanced boxes in one call, one batch";
  auto image = ReadRenderTarget(*camera->targetTexture);
  ASSERT_TRUE(image);
  // 3 m apart at 10 m with a 40 degree view: 26 pixels of 64.
  const int xs[3] = {32 - 26, 32, 32 + 26};
  for (int i = 0; i < 3; ++i) {
    const testing_support::Rgb c = testing_support::PixelAt(*image, xs[i], 32);
    EXPECT_EQ(c.r, i == 0 ? 255 : 0) << "box " << i;
    EXPECT_EQ(c.g, i == 1 ? 255 : 0) << "box " << i;
    EXPECT_EQ(c.b, i == 2 ? 255 : 0) << "box " << i;
  }
  StaticBatching::Get().Release(4);
}

}  // namespace
