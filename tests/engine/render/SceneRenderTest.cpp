/*
 * Steps a windowless runtime and checks what its render pass gathers: the visibility flags on
 * renderers, and the camera, draw item and UI batch counts of the last frame. The fixture holds a
 * runtime with one tagged camera and first resets the static render and quality settings, which
 * would otherwise carry over from one test to the next. The usual path is to build objects, call
 * Step, and then read lastFrame(), whose figures describe the latest step. Other tests look at
 * data instead: material sharing, meshes and materials read from JSON, fog, and the static list of
 * debug lines.
 */
#include "engine/object/Layers.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderService.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::render;

namespace {

// A headless runtime with a camera at the origin looking along +z.
class RenderScene : public ::testing::Test {
 protected:
  // The runtime is a member, so its world already exists when this runs.
  void SetUp() override {
    RenderSettings::Reset();
    QualitySettings::Reset();
    cameraObject = rt.world().CreateObject("Camera");
    camera = cameraObject->AddComponent<Camera>();
    cameraObject->SetTag("MainCamera");
  }
  RenderService& service() { return *RenderService::Instance(); }
  Runtime rt;
  // Both pointers are borrowed from the world in rt. A test that destroys the camera object must
  // not use either of them afterwards.
  SceneObject* cameraObject = nullptr;
  Camera* camera = nullptr;
};

TEST_F(RenderScene, HeadlessFramesCollectWhatEachCameraSeesAndMarkItVisible) {
  ASSERT_NE(RenderService::Instance(), nullptr);
  EXPECT_FALSE(service().hasWindow());
  SceneObject* ahead = CreatePrimitive(PrimitiveType::Cube);
  ahead->transform()->SetPosition({0, 0, 10});
  SceneObject* behind = CreatePrimitive(PrimitiveType::Sphere);
  behind->transform()->SetPosition({0, 0, -10});
  SceneObject* hidden = CreatePrimitive(PrimitiveType::Cube);
  // Placed beside the visible cube, well in front of the camera, so that only the layer mask can
  // explain why it is not seen.
  hidden->transform()->SetPosition({1, 0, 10});
  const int layer = 9;
  hidden->SetLayer(layer);
  // The mask has one bit per layer. For layer 9 the shift gives 512, and the inverted value keeps
  // every layer but that one.
  camera->cullingMask = ~(1u << layer);
  rt.Step();
  auto r = [](SceneObject* o) { return o->GetComponent<MeshRenderer>(); };
  EXPECT_TRUE(r(ahead)->isVisible());
  EXPECT_FALSE(r(behind)->isVisible());
  EXPECT_FALSE(r(hidden)->isVisible());
  EXPECT_EQ(service().lastFrame().cameras, 1);
  // Only the cube ahead is left: the sphere lies behind the camera and the other cube is masked
  // out.
  EXPECT_EQ(service().lastFrame().drawItems, 1);
  EXPECT_EQ(service().lastFrame().drawCalls, 0);  // nothing is drawn without a window

  // A second camera facing the other way sees the sphere; disabling a renderer hides it.
  SceneObject* back = rt.world().CreateObject("Back");
  // Half a turn about y makes the camera look along -z, where the sphere sits at z = -10.
  back->transform()->SetEulerAngles({0, 180, 0});
  back->AddComponent<Camera>()->depth = 1;
  r(ahead)->SetEnabled(false);
  rt.Step();
  EXPECT_FALSE(r(ahead)->isVisible());
  EXPECT_TRUE(r(behind)->isVisible());
  EXPECT_EQ(service().lastFrame().cameras, 2);
  // Rendering on demand draws a disabled camera without touching the frame's figures.
  camera->SetEnabled(false);
  // The expected count of 1 belongs to this call alone; the two headless steps above add nothing
  // to it.
  camera->Render();
  EXPECT_EQ(camera->renderCount(), 1);
}

TEST_F(RenderScene, SharedMaterialsStaySharedUntilOneObjectAsksForItsOwn) {
  auto shared = Material::Create("Standard");
  SceneObject* a = CreatePrimitive(PrimitiveType::Cube);
  SceneObject* b = CreatePrimitive(PrimitiveType::Cube);
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  rb->SetSharedMaterial(shared);
  shared->SetColor(Color::Red());
  EXPECT_EQ(rb->sharedMaterial()->color(), Color::Red());
  // The first call to material() gives this renderer a copy of its own. It has to come after the
  // shared material turned red, or the copy would not start out red.
  Material* own = ra->material();
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(own->color(), Color::Red());  // starts as a copy
  own->SetColor(Color::Blue());
  EXPECT_EQ(shared->color(), Color::Red());
  EXPECT_EQ(ra->material(), own);  // made once
  EXPECT_EQ(rb->sharedMaterial(), shared);
  // Replacing the array at run time; the renderer owns exactly these.
  auto x = Material::Create("Unlit/Color"), y = Material::Create("Transparent");
  rb->SetMaterials({x, y});
  // Here material() must return x itself, so materials handed over through SetMaterials are not
  // copied again on first access, unlike one set with SetSharedMaterial.
  EXPECT_EQ(rb->material(), x.get());
  EXPECT_EQ(rb->materials().size(), 2u);
  rt.Step();
  // Neither cube was moved from where CreatePrimitive put it, so the camera steps back to get them
  // in view. The three items are one for the first cube and two for the second.
  camera->transform()->SetPosition({0, 0, -5});
  rt.Step();
  EXPECT_EQ(service().lastFrame().drawItems, 3);  // one per material
}

TEST_F(RenderScene, ObjectsFromDataAndTheirCopiesShareMeshesAndMaterials) {
  Templates::Register("GreyCrate", Json::parse(R"({ "name": "GreyCrate", "components": [
      { "type": "MeshFilter", "mesh": "Cube" },
      { "type": "MeshRenderer", "materials": [ { "shader": "Standard", "color": [0.2, 0.4, 0.6] } ] } ] })"));
  SceneObject* first = Instantiate(Templates::Get("GreyCrate"));
  // Instantiating a live object copies it. The checks below compare addresses, so a copy that
  // duplicated its mesh or material would fail even with equal contents.
  SceneObject* second = Instantiate(first);
  auto* r1 = first->GetComponent<MeshRenderer>();
  auto* r2 = second->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->mesh(), Mesh::Primitive(PrimitiveType::Cube).get());
  EXPECT_EQ(r2->mesh(), r1->mesh());
  EXPECT_EQ(r2->sharedMaterial(), r1->sharedMaterial());
  // The data gives three colour components; the missing alpha must come out as 1.
  EXPECT_EQ(r1->sharedMaterial()->color(), Color(0.2f, 0.4f, 0.6f, 1));

  reflect::ReadContext ctx{"templates/Bad.json", "Bad", "mesh"};
  SceneObject* o = rt.world().CreateObject("Bad");
  auto* f = o->AddComponent<MeshFilter>();
  // An unknown mesh name and a reference to an absent asset file must both throw, so that bad data
  // is not passed over with an empty mesh.
  EXPECT_THROW(reflect::Registry::ReadFields(f, Json::parse(R"({"mesh": "Teapot"})"), ctx), reflect::DataError);
  EXPECT_THROW(reflect::Registry::ReadFields(f, Json::parse(R"({"mesh": {"$asset": "meshes/none.json"}})"), ctx),
               reflect::DataError);
}

TEST_F(RenderScene, TheTestSceneLoadsAndAppliesItsFogAndLights) {
  // The fixture's camera goes first, and at once, so that Camera::main() below can only find the
  // one the scene brings.
  rt.world().DestroyImmediate(cameraObject);
  SceneManager::LoadNow("RenderTest");
  rt.StepFrames(3);
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::fogEndDistance, 70.0f);
  ASSERT_NE(Light::Sun(), nullptr);
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->nearClipPlane, 0.01f);
  EXPECT_GE(service().lastFrame().drawItems, 6);
  auto* sparks = rt.world().Find("Sparks")->GetComponent<ParticleSystem>();
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_GT(sparks->particleCount(), 0);
  // Linear fog: none before the start, all of it past the end.
  EXPECT_EQ(RenderSettings::FogFactor(10), 0.0f);
  // Halfway between start and end. With the end at 70 this places the start at 15: (42.5 - 15) /
  // (70 - 15) = 0.5.
  EXPECT_NEAR(RenderSettings::FogFactor(42.5f), 0.5f, 1e-5f);
  EXPECT_EQ(RenderSettings::FogFactor(100), 1.0f);
}

TEST_F(RenderScene, UiBatchesAreCountedThroughTheRenderPassHeadless) {
  QuadBatch hud;
  for (int i = 0; i < 50; ++i) hud.AddRect({float(i), 0, 10, 10}, Color::White());
  // The listener runs during each frame's preparation and hands over the batch by address, so hud
  // must outlive the registration. All fifty rectangles sit in one batch and count as one draw
  // call.
  const int id = Draw2D::AddPrepareListener([&] { Draw2D::Submit(&hud, 0); });
  rt.Step();
  EXPECT_EQ(service().lastFrame().uiDrawCalls, 1);
  Draw2D::RemovePrepareListener(id);
  // With the listener gone the count falls to zero, which shows that a batch lasts for one frame
  // and has to be submitted again for the next.
  rt.Step();
  EXPECT_EQ(service().lastFrame().uiDrawCalls, 0);
}

TEST_F(RenderScene, DebugLinesLiveForTheirDurationAndAtLeastOneFrame) {
  // The line list is static, so lines left by an earlier test would spoil the counts.
  DebugDraw::Clear();
  DebugDraw::Line({0, 0, 0}, {1, 0, 0}, Color::Red());
  DebugDraw::Box({0, 0, 0}, {1, 1, 1}, Color::Green(), 0.05f);
  // One line plus the twelve edges of the box.
  EXPECT_EQ(DebugDraw::lineCount(), 13);
  rt.Step();
  EXPECT_EQ(DebugDraw::lineCount(), 12);  // the frame-only line went after its frame
  // At 1/60 s a frame, 0.05 s is three frames. Six steps in all, 0.1 s, are well past that.
  rt.StepFrames(5);
  EXPECT_EQ(DebugDraw::lineCount(), 0);
  DebugDraw::SetEnabled(false);
  DebugDraw::Sphere({0, 0, 0}, 1);
  EXPECT_EQ(DebugDraw::lineCount(), 0);
  // The switch is static too; left off, it would silence debug drawing for later tests.
  DebugDraw::SetEnabled(true);
}

}  // namespace
