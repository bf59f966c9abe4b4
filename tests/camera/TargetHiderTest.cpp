// The camera's target is hidden while the camera stands inside his body and
// drawn again once it has moved back; what was hidden before stays hidden.
#include "RigFixture.h"
#include "camera/Modes/DeadCameraMode.h"
#include "camera/Transparency/TargetHider.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace camera_test;
using Game::Character::CollisionSystem::TargetHider;
using Game::Character::Modes::EmptyCameraMode;

TEST_F(RigFixture, TheTargetHidesWhileTheCameraIsInsideHimAndOnlyWhatWasDrawnComesBack) {
  target->transform()->SetPosition(Vector3(0, 0, 0));
  engine::SceneObject* torso =
      engine::CreatePrimitive(engine::render::PrimitiveType::Cube, engine::Color(1, 1, 1, 1), target->transform());
  engine::SceneObject* cape =
      engine::CreatePrimitive(engine::render::PrimitiveType::Cube, engine::Color(1, 0, 0, 1), target->transform());
  auto* torsoDrawn = torso->GetComponent<engine::MeshRenderer>();
  auto* capeDrawn = cape->GetComponent<engine::MeshRenderer>();
  capeDrawn->SetEnabled(false);  // switched off by someone else
  MakeManager(AddMode<EmptyCameraMode>("Empty"));
  auto* hider = rt.world().CreateObject("TargetHider", root->transform())->AddComponent<TargetHider>();
  Frames(2);

  struct Step {
    Vector3 camera;
    bool hidden;
  };
  // Behind him at 3 m; at his chest; between the two distances (he stays as he was); back out.
  for (const Step& s : {Step{{0, 1.5f, -3}, false}, Step{{0, 1.5f, -0.2f}, true}, Step{{0, 1.5f, -0.8f}, true},
                        Step{{0, 2.5f, -1.5f}, false}, Step{{0, 0.9f, -0.8f}, false}}) {
    camera->transform()->SetPosition(s.camera);
    Frames(1);
    EXPECT_EQ(hider->hidden, s.hidden) << "camera at z " << s.camera.z << ", " << hider->cameraDistance << " m off";
    EXPECT_EQ(torsoDrawn->enabled(), !s.hidden);
    EXPECT_FALSE(capeDrawn->enabled()) << "only what the hider switched off comes back";
  }
  hider->SetEnabled(false);
  EXPECT_TRUE(torsoDrawn->enabled());
}

}  // namespace
