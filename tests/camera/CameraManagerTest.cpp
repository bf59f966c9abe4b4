/*
 * Runs the camera manager with two modes that each pin the camera to a fixed pose, so the position
 * on screen tells which mode is in charge and how far a transition has come. The modes count their
 * activations and pose updates, and the tests step whole frames between switches. Covered are
 * blending, interruption and pause, the errors for unknown or duplicate types, switching to no
 * mode at all, and the passing of target and crouch input to the active mode.
 */
#include <stdexcept>

#include "RigFixture.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"

namespace {

using namespace camera_test;
using Game::Character::Input::InputType;

// Puts the camera at a fixed pose of its own every frame.
class PoseMode : public CameraMode {
 public:
  using ModeType = Game::Character::Modes::Type;
  ModeType kind = ModeType::ThirdPerson;
  Vector3 pose{0, 0, 0};
  float fov = 60;
  int activations = 0, deactivations = 0, postUpdates = 0;
  bool moveSlotSeenInGameUpdate = false;
  ModeType Type() const override { return kind; }
  void OnActivate() override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
  // The base step runs first, then the slot is looked at from inside the mode's own update. The
  // test can so tell that the input was filled in earlier in the same frame.
  void GameUpdate() override {
    CameraMode::GameUpdate();
    moveSlotSeenInGameUpdate = InputManager && InputManager->GetInput(InputType::Move).Valid;
  }
  void PostUpdate() override {
    ++postUpdates;
    // From the pose, the direction to the origin is its negative, so the camera looks at the
    // origin; a pose at the origin itself would give no direction.
    RigCamera->transform()->SetPositionAndRotation(pose, engine::math::LookRotation(-pose));
    RigCamera->fieldOfView = fov;
  }
};

class CameraManagerTest : public RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    a = AddMode<PoseMode>("ModeA");
    // The two poses differ in x alone, 0 against 10, so x can be read as the progress of a blend.
    a->pose = Vector3(0, 2, -5);
    b = AddMode<PoseMode>("ModeB");
    // Set before the manager is made, because both modes start out as ThirdPerson and the manager
    // looks modes up by type.
    b->kind = Type::Fly;
    b->pose = Vector3(10, 2, -5);
    b->fov = 40;
    manager = MakeManager(a);
  }
  PoseMode *a = nullptr, *b = nullptr;
  CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, HomeModeStartsWithoutATransitionAndOnlyItsObjectIsActive) {
  EXPECT_EQ(manager->GetCurrentCameraMode(), a);
  EXPECT_FALSE(manager->InTransition());
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_FALSE(b->gameObject()->activeSelf());
  Frames(1);
  EXPECT_EQ(CameraPos(), a->pose);
  EXPECT_TRUE(a->moveSlotSeenInGameUpdate) << "the hub refills its slots before the mode's frame step";
  EXPECT_EQ(manager->GetCameraModeByType(Type::Fly), b);
}

TEST_F(CameraManagerTest, SwitchingToTheActiveModeChangesNothing) {
  Frames(1);
  EXPECT_EQ(manager->SetMode(a, true), a);
  EXPECT_FALSE(manager->FastTranslation) << "not even the fast flag";
  EXPECT_FALSE(manager->InTransition());
  // The single activation is the one from the start; asking for the active mode again must not run
  // it a second time.
  EXPECT_EQ(a->activations, 1);
}

TEST_F(CameraManagerTest, TransitionBlendsFromThePoseOnScreenAndTellsListenersOnce) {
  int finished = 0;
  manager->RegisterTransitionCallback([&] { ++finished; });
  Frames(2);
  EXPECT_EQ(manager->SetMode(Type::Fly), b);
  EXPECT_EQ(a->deactivations, 1);
  EXPECT_TRUE(manager->InTransition());
  Frames(1);
  const float x1 = CameraPos().x;
  EXPECT_GT(x1, 0.f);
  EXPECT_LT(x1, 10.f) << "blended, not snapped";
  // About 0.35 s into the transition, so the camera is still moving and no listener has been told
  // yet.
  Frames(20);
  EXPECT_GT(CameraPos().x, x1);
  EXPECT_EQ(finished, 0);
  Frames(60);  // past the normal 1 s
  EXPECT_FALSE(manager->InTransition());
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(CameraPos().x, 10, 1e-3f);
  EXPECT_NEAR(camera->fieldOfView, 40, 1e-3f);
}

TEST_F(CameraManagerTest, InterruptedTransitionRestartsFromTheScreenAndEndsOnce) {
  int finished = 0;
  const int handle = manager->RegisterTransitionCallback([&] { ++finished; });
  Frames(2);
  manager->SetMode(b);
  Frames(10);
  // The position on screen just before the second switch. The new blend has to start here, not at
  // either mode's own pose.
  const Vector3 mid = CameraPos();
  manager->SetMode(a, true);
  EXPECT_TRUE(manager->FastTranslation);
  Frames(1);
  EXPECT_LT(engine::math::Distance(CameraPos(), mid), 1.5f) << "continues from where the camera was";
  Frames(60);
  // Two transitions were begun but one was finished; the interrupted one does not call the
  // listeners.
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(CameraPos().x, 0, 1e-3f);
  manager->UnregisterTransitionCallback(handle);
  manager->SetMode(b);
  // Half a second longer than a normal transition, so a listener still registered would have been
  // called by now.
  Frames(90);
  EXPECT_EQ(finished, 1) << "unregistered";
}

TEST_F(CameraManagerTest, PauseDuringATransitionFreezesItAndResumesWithoutASnap) {
  Frames(2);
  manager->SetMode(b);
  Frames(5);
  const Vector3 before = CameraPos();
  engine::Time::SetTimeScale(0);
  // Two seconds of frames, twice the length of the transition. It would have ended here if it ran
  // on time that ignores the pause.
  Frames(120);
  EXPECT_EQ(CameraPos(), before) << "the camera keeps its pose while paused";
  EXPECT_TRUE(manager->InTransition()) << "a pause does not end the transition";
  const int posesWhilePaused = b->postUpdates;
  engine::Time::SetTimeScale(1);
  Frames(1);
  // The mode places the camera again in the very first frame after the pause, and the blend must
  // still hold that pose back.
  EXPECT_EQ(b->postUpdates, posesWhilePaused + 1);
  EXPECT_LT(CameraPos().x - before.x, 2.f) << "no jump to the new mode's pose on resume";
  EXPECT_TRUE(manager->InTransition());
}

TEST_F(CameraManagerTest, UnknownTypeAndDuplicateRegistrationAreErrors) {
  try {
    manager->SetMode(Type::Dead);
    FAIL() << "no Dead mode registered";
  } catch (const std::out_of_range& e) {
    // The message is compared letter for letter, so a change of its wording in the manager has to
    // be made here too.
    EXPECT_STREQ(e.what(), "Camera Manager not contains moode for 'Dead' mode type.");
  }
  EXPECT_EQ(manager->GetCurrentCameraMode(), a) << "the active mode stays";
  EXPECT_FALSE(manager->HasMode(Type::Dead));
  EXPECT_EQ(manager->TrySetMode(Type::Dead), nullptr);
  EXPECT_EQ(manager->GetCurrentCameraMode(), a) << "the guarded switch keeps the active mode too";
  EXPECT_TRUE(manager->HasMode(a->Type()));
  EXPECT_THROW(manager->SetDefaultConfiguration(Type::Dead, "Aim"), std::out_of_range);
  // Has the default type ThirdPerson, which mode A already holds.
  auto* twin = AddMode<PoseMode>("Twin");
  EXPECT_THROW(manager->RegisterMode(twin), std::invalid_argument);
}

TEST_F(CameraManagerTest, NullModeLeavesTheCameraWhereItIs) {
  Frames(1);
  EXPECT_EQ(manager->SetMode(static_cast<CameraMode*>(nullptr)), nullptr);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  // With no mode active nothing writes to the camera, so a position set from outside must survive
  // the following frames.
  camera->transform()->SetPosition(Vector3(3, 3, 3));
  Frames(5);
  EXPECT_EQ(CameraPos(), Vector3(3, 3, 3));
  manager->ResetCameraMode();
  EXPECT_EQ(manager->GetCurrentCameraMode(), a);
}

TEST_F(CameraManagerTest, TargetReachesTheActiveModeAndFrustumTestsPoints) {
  engine::SceneObject* car = rt.world().CreateObject("Car");
  manager->SetCameraTarget(car->transform());
  EXPECT_EQ(a->Target.Get(), car);
  Frames(1);  // camera at (0, 2, -5) looking at the origin
  EXPECT_TRUE(manager->IsInCameraFrustrum(Vector3(0, 0, 0)));
  // This point lies exactly on the view line extended backwards: from (0, 2, -5) to it is (0, 2,
  // -5), the opposite of the view direction. A test that ignored the sign of the depth would take
  // it for the middle of the picture.
  EXPECT_FALSE(manager->IsInCameraFrustrum(Vector3(0, 4, -10))) << "behind the camera";
}

TEST_F(CameraManagerTest, CrouchSlotLowersTheOrbitPointWhateverTheHeadOffset) {
  target->transform()->SetPosition(Vector3(1, 0, 1));
  Frames(1);
  EXPECT_NEAR(a->GetTargetHeadPos().y, 1.6f, 1e-5f);
  // No frame is stepped between setting the slot and reading the height, because the hub refills
  // its slots each frame and could overwrite it.
  hub->GetInput(InputType::Crouch).Valid = true;
  hub->GetInput(InputType::Crouch).Value = true;
  EXPECT_NEAR(a->GetTargetHeadPos().y, 1.2f, 1e-5f);
}

}  // namespace
