/*
 * Steps particle systems, emitters, lines and trails by hand with chosen times, then checks
 * counts, bounds and the meshes they hand to a draw list. The fixture supplies a world, a camera
 * and full particle density; a test adds a component, sets its public fields, advances it with
 * Simulate or Advance, and calls Collect where geometry matters. The last test uses a world of its
 * own to hang grey-box parts on a small skeleton.
 */
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The quality level is static and one test lowers it, so SetUp restores it for the next. The
// camera stands 10 units back from the origin, looking at what the tests place there, because
// Collect needs a viewpoint.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    QualitySettings::Reset();
    QualitySettings::SetQualityLevel(9);  // full particle density
    SceneObject* c = world.CreateObject("Camera");
    c->transform()->SetPosition({0, 0, -10});
    camera = c->AddComponent<Camera>();
  }
  ParticleSystem* System(const Vector3& at = {0, 0, 0}) {
    SceneObject* o = world.CreateObject("Particles");
    o->transform()->SetPosition(at);
    auto* p = o->AddComponent<ParticleSystem>();
    // With no start speed particles stay where they were born, so bounds can be compared with
    // exact positions.
    p->startSpeed = 0;
    return p;
  }
  World world;
  Camera* camera = nullptr;
};

TEST_F(Effects, EmissionRateBurstsAndLoopingCycles) {
  ParticleSystem* p = System();
  p->rateOverTime = 10;
  p->startLifetime = 100;
  p->duration = 1;
  p->bursts = {{0.5f, 7}};
  ASSERT_TRUE(p->isPlaying());  // plays on awake
  p->Play();                    // (a fresh start, bursts re-armed)
  for (int i = 0; i < 50; ++i) p->Simulate(0.02f);  // one cycle
  // Fifty steps of 0.02 s make one second: 10 from the rate and 7 from the burst at half time. The
  // long lifetime keeps any from dying during the count.
  EXPECT_EQ(p->particleCount(), 10 + 7);
  for (int i = 0; i < 50; ++i) p->Simulate(0.02f);  // the burst fires again in the next cycle
  EXPECT_EQ(p->particleCount(), 20 + 14);
  p->looping = false;
  // These 1.2 s run past the end of the one-second cycle, so emission ends. Playing and stopped
  // are not opposites: the system counts as stopped once its last particle is gone as well.
  for (int i = 0; i < 60; ++i) p->Simulate(0.02f);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_FALSE(p->isStopped());  // particles still alive
  p->Clear();
  EXPECT_TRUE(p->isStopped());
}

TEST_F(Effects, StopLetsParticlesDieEmitAddsAndMaxParticlesCaps) {
  ParticleSystem* p = System();
  p->rateOverTime = 100;
  p->startLifetime = 0.5f;
  p->maxParticles = 30;
  for (int i = 0; i < 25; ++i) p->Simulate(0.02f);
  // Half a second at 100 per second asks for 50, and the cap holds the count at 30.
  EXPECT_EQ(p->particleCount(), 30);  // capped
  p->Stop();
  EXPECT_FALSE(p->isEmitting());
  p->Simulate(0.2f);
  EXPECT_GT(p->particleCount(), 0);
  // The lifetime is 0.5 s, so another half second outlasts even the youngest particle.
  p->Simulate(0.5f);
  EXPECT_EQ(p->particleCount(), 0);
  p->Emit(5);  // emitting by hand works while stopped
  EXPECT_EQ(p->particleCount(), 5);
  p->emissionEnabled = false;
  p->Play();
  p->Simulate(0.1f);
  // Play with emission disabled adds none, while the five emitted by hand are still within their
  // lifetime.
  EXPECT_EQ(p->particleCount(), 5);
  p->Stop(true, true);
  EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(Effects, LocalParticlesRideWithTheObjectWorldOnesStayBehindAndScaleFollowsTheMode) {
  ParticleSystem* local = System({1, 0, 0});
  ParticleSystem* world_ = System({1, 0, 0});
  world_->simulationSpace = SimulationSpace::World;
  for (auto* p : {local, world_}) {
    p->rateOverTime = 0;
    p->shapeRadius = 0;
    p->startLifetime = 10;
    p->Emit(1);
    // The move must come after Emit, since the test is about particles that already exist when
    // their object moves.
    p->transform()->SetPosition({5, 0, 0});
  }
  EXPECT_NEAR(local->bounds().center.x, 5, 1e-4f);
  EXPECT_NEAR(world_->bounds().center.x, 1, 1e-4f);
  // Local scaling grows local particles with the object; Shape ignores its scale.
  local->transform()->SetLocalScale({2, 2, 2});
  local->startSize = 1;
  // Extents are half sizes: size 1 times scale 2 gives 1.0 here, and 0.5 once the scale is
  // ignored.
  EXPECT_NEAR(local->bounds().extents.x, 1.0f, 1e-4f);
  local->scalingMode = ScalingMode::Shape;
  EXPECT_NEAR(local->bounds().extents.x, 0.5f, 1e-4f);
}

TEST_F(Effects, SizeAndColourOverLifeAndTheQuadsThatDrawThem) {
  ParticleSystem* p = System();
  p->rateOverTime = 0;
  p->startLifetime = 2;
  p->startColor = Color(1, 0, 0, 1);
  p->sizeAtStart = 1;
  p->sizeAtEnd = 0;
  p->colorAtEnd = Color(1, 1, 1, 0);
  p->Emit(3);
  p->Simulate(1);
  const Particle& q = p->particles()[0];
  // One second of a two-second life is the halfway point, so size from 1 to 0 and alpha from 1 to
  // 0 both read 0.5.
  EXPECT_NEAR(p->SizeOf(q), 0.5f, 1e-5f);
  EXPECT_NEAR(p->ColorOf(q).a, 0.5f, 1e-5f);
  render::DrawList list;
  p->Collect(*camera, list);
  ASSERT_EQ(list.items.size(), 1u);  // all particles in one mesh
  EXPECT_EQ(list.items[0].mesh->vertices.size(), 12u);
  EXPECT_TRUE(list.items[0].doubleSided);
}

TEST_F(Effects, TheAlwaysOnEmitterSpawnsWhileOnAndEmitsOnDemand) {
  SceneObject* o = world.CreateObject("Emitter");
  auto* e = o->AddComponent<ParticleEmitter>();
  e->minEmission = e->maxEmission = 20;
  e->minEnergy = e->maxEnergy = 10;
  e->Simulate(0.5f);
  EXPECT_EQ(e->particleCount(), 10);
  e->emit = false;
  e->Simulate(0.5f);
  EXPECT_EQ(e->particleCount(), 10);
  e->Emit();
  // Emitting on demand adds a full 20 at once, even with continuous emission switched off.
  EXPECT_EQ(e->particleCount(), 30);
  e->ClearParticles();
  EXPECT_EQ(e->particleCount(), 0);
  // Quality levels thin emission out.
  QualitySettings::SetQualityLevel(0);
  e->emit = true;
  e->Simulate(1);
  // The lowest level keeps a quarter of the particles: 20 become 5.
  EXPECT_EQ(e->particleCount(), 5);
}

TEST_F(Effects, LinesRibbonAlongTheirPointsInLocalOrWorldSpace) {
  SceneObject* o = world.CreateObject("Rope");
  o->transform()->SetPosition({0, 2, 0});
  auto* line = o->AddComponent<LineRenderer>();
  line->SetPositionCount(3);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {1, 0, 0});
  line->SetPosition(2, {3, 0, 0});
  testing_support::LogCapture log;
  line->SetPosition(3, {9, 9, 9});
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "outside"));
  // The bad index neither grows the line nor disturbs its last point.
  EXPECT_EQ(line->GetPosition(2), Vector3(3, 0, 0));
  line->SetWidth(0.2f, 0.2f);
  render::DrawList list;
  line->Collect(*camera, list);
  // This reference is read again after the second Collect, so the line must refill the same mesh
  // rather than replace it.
  const render::Mesh& m = line->ribbon();
  ASSERT_EQ(m.vertices.size(), 6u);
  // u runs along the length: a reveal material at 1/3 shows the first segment.
  EXPECT_NEAR(m.uv[2].x, 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(m.uv[4].x, 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(m.vertices[0].y), 0.1f, 1e-4f);  // world space, facing the camera
  line->useWorldSpace = false;
  EXPECT_NEAR(line->bounds().center.y, 2.0f, 1e-4f);
  line->Collect(*camera, list);
  // A point's two vertices lie on either side of the line, so their average is the centre line,
  // lifted by the object's height of 2.
  EXPECT_NEAR((m.vertices[0].y + m.vertices[1].y) * 0.5f, 2.0f, 1e-4f);
}

TEST_F(Effects, TrailsKeepPointsForTheirTime) {
  SceneObject* o = world.CreateObject("Trail");
  auto* t = o->AddComponent<TrailRenderer>();
  t->time = 1;
  t->minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    o->transform()->SetPosition({i * 0.3f, 0, 0});
    t->Advance(i * 0.1);
  }
  // Steps of 0.3 against a minimum of 0.5 keep every second position: 0, 0.6, 1.2, 1.8 and 2.4.
  // The last one, 2.7, is too close to 2.4.
  EXPECT_EQ(t->positionCount(), 5);  // points closer than the minimum distance are skipped
  t->Advance(1.75);
  EXPECT_LT(t->positionCount(), 5);
  t->emitting = false;
  t->Advance(5);
  EXPECT_EQ(t->positionCount(), 0);
}

}  // namespace

#include "engine/render/GreyBoxModel.h"
#include "engine/render/MeshRenderer.h"

namespace {

TEST(GreyBoxModel, PartsHangOnTheirBonesAndFollowThem) {
  World world;
  SceneObject* root = world.CreateObject("Hips");
  SceneObject* spine = world.CreateObject("Spine", root->transform());
  SceneObject* head = world.CreateObject("Head", spine->transform());
  testing_support::LogCapture log;
  auto parts = render::AttachGreyBoxParts(root->transform(), render::HumanoidGreyBox());
  EXPECT_EQ(parts.size(), 3u);  // only the bones the skeleton has
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "LeftUpperArm"));
  // Indexing relies on the parts coming back in an order that puts the head third.
  SceneObject* headPart = parts[2];
  EXPECT_EQ(headPart->transform()->parent(), head->transform());
  ASSERT_NE(headPart->GetComponent<MeshRenderer>(), nullptr);
  head->transform()->SetPosition({0, 5, 0});
  // The part sits 0.12 above its bone, which gives 5.12 once the bone is at 5.
  EXPECT_NEAR(headPart->transform()->position().y, 5.12f, 1e-4f);  // the offset rides with the bone
}

}  // namespace
