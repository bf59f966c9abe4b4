// The hero's weapons on the city scene, driven through the keys and the
// screen only: fists first, then the pistol from the weapon-choice panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "combat/AmmoManager.h"
#include "combat/GunSFX.h"
#include "combat/HitEntity.h"
#include "combat/RangedWeapon.h"
#include "combat/ShotAiming.h"
#include "combat/TargetManager.h"
#include "combat/TraceSFX.h"
#include "combat/WeaponController.h"
#include "combat/WeaponManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"

namespace {

// A store of the fixture's own: the ammunition the hero spends is saved, and
// what another test spent must not show here. Removed after the runtime's last save.
struct OwnStore {
  // The process id keeps test processes running side by side out of each other's store.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("bayside-weapons-scene-" + std::to_string(::getpid()) + ".db");
  // Clearing at the start as well covers a file left by a run that ended before its destructor,
  // under a process id now used again.
  OwnStore() { Remove(); }
  ~OwnStore() { Remove(); }
  void Remove() const {
    // The empty suffix is the database itself; the other two are SQLite's side files, which must
    // go with it, or old contents could come back.
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
  }
  engine::RuntimeOptions Options() const {
    engine::RuntimeOptions o;
    o.prefsPath = file.string();
    return o;
  }
};

class WeaponsOnTheGameScene : public ::testing::Test {
 protected:
  // The store must be declared before the runtime: its options are needed to build the runtime,
  // and since members are destroyed in reverse order, its files are removed after the runtime has
  // gone.
  OwnStore store;
  engine::Runtime rt{store.Options()};
  WeaponController* weapons = nullptr;

  void SetUp() override {
    engine::Input::ReleaseAll();
    ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
    // A few frames pass before a test looks at anything, so the scene's objects have been stepped
    // and are not met half started.
    rt.StepFrames(10);
    engine::SceneObject* hero = rt.world().Find("Player");
    ASSERT_NE(hero, nullptr);
    weapons = hero->GetComponent<WeaponController>();
    ASSERT_NE(weapons, nullptr);
  }
  void TearDown() override { engine::Input::ReleaseAll(); }
  // A missing dummy, or one without a HitEntity, gives -1, so a comparison with the full 100 fails
  // cleanly instead of crashing on a null pointer.
  float Health(const char* dummy) {
    engine::SceneObject* o = rt.world().Find(std::string("Dummies/") + dummy);
    return o && o->GetComponent<HitEntity>() ? o->GetComponent<HitEntity>()->Health.Current : -1;
  }
  // The key is held over two frames and then left up for two, so the game steps with it down and
  // again with it released before the test goes on.
  void Press(const char* key) {
    engine::Input::InjectKey(key, true);
    rt.StepFrames(2);
    engine::Input::InjectKey(key, false);
    rt.StepFrames(2);
  }
};

TEST_F(WeaponsOnTheGameScene, PunchesHurtTheBagBesideTheHero) {
  // The bag hangs away from the start, where a blast at it spares him: he steps up to it.
  engine::SceneObject* bag = rt.world().Find("Dummies/Punching Bag");
  ASSERT_NE(bag, nullptr);
  // The offset puts him 0.9 short of the bag along z and a little to its side, with his origin
  // 1.45 below the bag's.
  const engine::Vector3 beside = bag->transform()->position() + engine::Vector3(-0.64f, -1.45f, -0.9f);
  // The transform and the physics body are given the same place, so neither is left behind at the
  // start, and the velocity is zeroed so that earlier motion does not carry him off the spot.
  weapons->transform()->SetPosition(beside);
  auto* body = weapons->GetComponent<engine::Rigidbody>();
  body->SetPosition(beside);
  body->SetVelocity(engine::Vector3(0));
  rt.StepFrames(90);  // the camera comes round behind him
  ASSERT_NE(weapons->CurrentWeapon(), nullptr);
  EXPECT_EQ(weapons->CurrentWeapon()->gameObject()->name, WeaponController::FistsName);
  EXPECT_FLOAT_EQ(Health("Punching Bag"), 100);
  using Game::Character::CharacterController::TargetManager;
  TargetManager* aim = TargetManager::Instance();
  ASSERT_NE(aim, nullptr);
  engine::ui::Image* crosshair = aim->CrosshairImage.Get();
  ASSERT_NE(crosshair, nullptr);
  // Both are momentary, so they are gathered over all frames of the loop; one look at the end
  // could fall between two swings.
  bool hiddenDuringSwing = false, heard = false;
  engine::Input::InjectKey("F", true);
  for (int i = 0; i < 180; ++i) {
    rt.StepFrames(1);
    // The flag and the image have to agree within the same frame: a flag set while the crosshair
    // is still drawn does not count.
    hiddenDuringSwing = hiddenDuringSwing || (aim->HideCrosshair && !crosshair->enabled());
    heard = heard || weapons->AudioSource->isPlaying();
  }
  engine::Input::InjectKey("F", false);
  // Two seconds without the key let the last swing run out before the crosshair is expected back.
  rt.StepSeconds(2.0f);
  EXPECT_TRUE(heard) << "the swings are heard";
  EXPECT_TRUE(hiddenDuringSwing) << "a swing hides the crosshair";
  EXPECT_FALSE(aim->HideCrosshair) << "and it shows again once the fists rest";
  EXPECT_TRUE(crosshair->enabled());
  EXPECT_LT(Health("Punching Bag"), 100);
  // The other dummy still has full health, so the punches reached the bag and did not simply hurt
  // everything around.
  EXPECT_FLOAT_EQ(Health("Dummy Ahead"), 100);
}

TEST_F(WeaponsOnTheGameScene, TabToThePistolAndItsShotsHurtTheDummyAhead) {
  // The capture begins after SetUp has loaded the scene, so the error count at the end covers the
  // weapon change and the shots, not the loading.
  testing_support::LogCapture log;
  JointAmmoContainer* reserve = AmmoManager::Instance()->GetContainer(AmmoTypes::mm9);
  ASSERT_NE(reserve, nullptr);
  // The count is read before the pistol is picked, because taking it in hand already moves rounds
  // from the reserve into its cartridge.
  const int reserveBefore = reserve->ammoCount;
  Press("Tab");
  engine::SceneObject* panel = rt.world().FindAny("UI/Canvas/Game/ChooseWeaponManager/ChooseWeaponPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeSelf()) << "Tab opens the weapon-choice panel";
  // The pistol's button: the third of the top row.
  engine::Input::InjectTouch(0, engine::TouchPhase::Began, engine::Vector2(720, 433));
  rt.StepFrames(2);
  engine::Input::InjectTouch(0, engine::TouchPhase::Ended, engine::Vector2(720, 433));
  rt.StepFrames(2);
  EXPECT_FALSE(panel->activeSelf()) << "a pick closes the panel";
  // Slots count from zero, so 2 is the third one.
  EXPECT_EQ(weapons->CurrentSlotIndex(), 2);
  auto* pistol = dynamic_cast<RangedWeapon*>(weapons->CurrentWeapon());
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->ammoInCartridgeCount, pistol->AmmoCartridgeCapacity) << "loaded when taken in hand";
  EXPECT_LT(reserve->ammoCount, reserveBefore) << "the cartridge was filled from the shared reserve";
  using Game::Character::CharacterController::TargetManager;
  TargetManager* aim = TargetManager::Instance();
  ASSERT_NE(aim, nullptr);
  EXPECT_EQ(ShotAiming::Installed(), aim) << "the HUD's aiming resolves the hero's shots";
  engine::ui::Text* ammo = weapons->AmmoText.Get();
  ASSERT_NE(ammo, nullptr) << "the hero's ammunition text is the HUD's";
  EXPECT_EQ(ammo, rt.world().Find("UI/Canvas/Game/AmmoText")->GetComponent<engine::ui::Text>());
  EXPECT_EQ(weapons->WeaponImage.Get(),
            rt.world().Find("UI/Canvas/Game/WeaponImage")->GetComponent<engine::ui::Image>());
  EXPECT_TRUE(ammo->enabled());
  EXPECT_EQ(ammo->text, pistol->AmmoCountText());
  // This is a copy, since the text object itself changes with the shots and is compared with it
  // later.
  const std::string fullText = ammo->text;

  auto* effects = Game::Weapons::WeaponManager::Instance();
  ASSERT_NE(effects, nullptr);
  auto* trace = Game::Weapons::TraceSFX::Instance();
  ASSERT_NE(trace, nullptr);
  // The first emitter is read by index further down, so an empty list has to stop the test here.
  ASSERT_FALSE(trace->emmiters.empty());
  // Aiming is held for ten frames before fire is added, so the shot comes from a hero who is
  // already aiming.
  engine::Input::InjectKey("R", true);
  rt.StepFrames(10);
  engine::Input::InjectKey("F", true);
  // The first shot: the flash lights on the pistol's muzzle and the trace leaves it.
  bool flashed = false, traced = false;
  // The loop steps frame by frame and stops on the frame that spends the first round, while the
  // short-lived flash and trace can still be seen. The limit of 200 frames ends it if no shot ever
  // comes, and the assertion after it then fails.
  for (int i = 0; i < 200 && pistol->ammoInCartridgeCount == pistol->AmmoCartridgeCapacity; ++i) rt.StepFrames(1);
  ASSERT_LT(pistol->ammoInCartridgeCount, pistol->AmmoCartridgeCapacity) << "holding fire shoots";
  EXPECT_TRUE(weapons->AudioSource->isPlaying()) << "the shot is heard";
  flashed = effects->isFlashing;
  traced = trace->emmiters[0]->particleCount() > 0;
  EXPECT_TRUE(flashed);
  EXPECT_TRUE(traced);
  EXPECT_NE(ammo->text, fullText) << "the ammunition text counts down";
  EXPECT_EQ(ammo->text, pistol->AmmoCountText());
  EXPECT_EQ(aim->castResult.TargetObject, rt.world().Find("Dummies/Dummy Ahead"))
      << "the shot was cast through the crosshair onto the dummy ahead";
  // The weapon's own record of the hit and the crosshair's cast must name the same depth, which
  // ties the damage to what was aimed at.
  EXPECT_NEAR(pistol->LastHitPosition.z, aim->castResult.HitPosition.z, 1e-4f);
  // The crosshair is expected to hold still only where auto aim is in use, so the check is skipped
  // otherwise.
  if (aim->UseAutoAim()) {
    EXPECT_FALSE(aim->MoveCrosshair) << "firing holds the crosshair where it is";
  }
  // Fire stays held for three more seconds, so the health check below does not hang on the first
  // shot alone.
  rt.StepSeconds(3.0f);
  engine::Input::InjectKey("F", false);
  engine::Input::InjectKey("R", false);
  rt.StepFrames(2);
  EXPECT_LT(Health("Dummy Ahead"), 100);
  // The bag is the control here: shots at the dummy ahead must leave it at full health.
  EXPECT_FLOAT_EQ(Health("Punching Bag"), 100);
  EXPECT_LT(pistol->ammoInCartridgeCount, pistol->AmmoCartridgeCapacity);
  EXPECT_EQ(ammo->text, pistol->AmmoCountText());
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

}  // namespace
