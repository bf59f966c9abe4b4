// Setting a character up: the hero's own start without a player manager, the
// HUD links a switched-in character takes over, the transformation buttons,
// model swaps and the level-up effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "combat/WeaponController.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Json.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panels.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hero/OnLevelUpEffectEnabler.h"
#include "hero/Player.h"
#include "hero/PlayerInitializer.h"
#include "hero/PlayerSetuper.h"
#include "hero/PlayerSetuperHelper.h"
#include "hero/SuperKick.h"
#include "hero/SurfaceSensor.h"
#include "player/LevelManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatBar.h"
#include "player/UpgradeManager.h"
#include "tests/hero/HeroFixture.h"
#include "ui/ControlsPanelManager.h"
#include "ui/MiniMap.h"
#include "ui/UISetUpHelper.h"

namespace hero_test {
namespace {

using engine::SceneObject;
using Game::GlobalComponent::ControlsType;

// Gives each test a world with a facade, and builds the HUD and the characters only on request, so
// a test can also run without them.
class SetUpTest : public HeroFixture {
 protected:
  PlayerInteractionsManager* facade = nullptr;
  // Null until MakeHud has run. Button starts its walk from here, so MakeHud must come first.
  SceneObject* hud = nullptr;

  // The base set-up goes first, since the facade is created in the world it prepares.
  void SetUp() override {
    HeroFixture::SetUp();
    facade = rt.world().CreateObject("PlayerInteractionsManager")->AddComponent<PlayerInteractionsManager>();
  }
  // The HUD root with the real control panels under UI/Canvas/Game/Controls.
  void MakeHud() {
    hud = rt.world().CreateObject("UI");
    SceneObject* canvas = rt.world().CreateObject("Canvas", hud->transform());
    canvas->AddComponent<engine::ui::RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
    SceneObject* game = rt.world().CreateObject("Game", canvas->transform());
    game->AddComponent<engine::ui::RectTransform>();
    engine::ui::Panels::Instantiate("Controls", game->transform());
    // One step lets the freshly made panels come to life before a test looks them up.
    rt.Step();
  }
  // Finds or builds the object at a slash-separated path below the HUD root. For
  // "Canvas/Game/Sprint" the loop walks through Canvas and Game and leaves "Sprint" in rest, which
  // is then looked up or created under Game. A path without a slash skips the loop and lands
  // directly under the root.
  SceneObject* Button(const std::string& path) {
    engine::Transform* parent = hud->transform();
    std::string rest = path;
    // slash is assigned in the condition before anything reads it, so it needs no starting value.
    for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1)) {
      const std::string name = rest.substr(0, slash);
      engine::Transform* next = parent->Find(name);
      // Missing steps on the way are created, so a test can name a branch the HUD data does not
      // have.
      parent = next ? next : rt.world().CreateObject(name, parent)->transform();
    }
    // The HUD's own data may hold the button already (the get-in button does).
    if (engine::Transform* existing = parent->Find(rest)) return existing->gameObject();
    return rt.world().CreateObject(rest, parent);
  }
  // Makes a character from the hero template without running a step, so its start-up work has not
  // happened yet when the test begins to set its fields.
  PlayerSetuperHelper* Character(const char* name) {
    SceneObject* o = engine::Instantiate(engine::Templates::Get("Hero"));
    o->name = name;
    return o->GetComponent<PlayerSetuperHelper>();
  }
};

TEST_F(SetUpTest, AHeroStartedWithoutAPlayerManagerRunsHisInitializer) {
  SceneObject* mapObject = rt.world().CreateObject("MiniMap");
  MiniMap* map = mapObject->AddComponent<MiniMap>();
  SceneObject* o = engine::Instantiate(engine::Templates::Get("Hero"));
  auto* hero = o->GetComponent<Player>();
  // Shows that instantiating alone does not set him up, so the step that follows gets the credit.
  ASSERT_FALSE(hero->Initialized());
  rt.Step();

  auto* initializer = o->GetComponent<PlayerInitializer>();
  ASSERT_NE(initializer, nullptr);
  EXPECT_TRUE(hero->Initialized());
  EXPECT_EQ(initializer->PlayerStatus.Get(), hero);
  EXPECT_EQ(initializer->PlayerAm.Get(), o->GetComponent<AnimationController>());
  EXPECT_EQ(initializer->PlayerWc.Get(), o->GetComponent<WeaponController>());
  EXPECT_EQ(initializer->WaterSensor.Get(), o->GetComponentInChildren<SurfaceSensor>(true));
  // The comparison above would also hold if both sides were null, so the sensor has to be proved
  // present.
  ASSERT_NE(initializer->WaterSensor.Get(), nullptr);
  // The weapons were set up for the hero: the facade knew him before they asked.
  EXPECT_EQ(facade->Player(), static_cast<PlayerCharacter*>(hero));
  // Both sides are brought to the same base type before they are compared.
  EXPECT_EQ(o->GetComponent<WeaponController>()->Owner.Get(), static_cast<HitEntity*>(hero));
  EXPECT_EQ(map->Target.Get(), o);
}

// The helper sits on the HUD root that is handed to SetUpManagers. Only the second of the two
// panels gets a name, so the test checks that content and position carry over and not just the
// count.
TEST_F(SetUpTest, TheUpgradeManagerTakesTheHudsPanels) {
  MakeHud();
  auto* holder = hud->AddComponent<UISetUpHelper>();
  holder->Panels.resize(2);
  holder->Panels[1].name = "Speed";
  // The manager has to exist before SetUpManagers runs, as that call is what fills its panels.
  auto* upgrades = rt.world().CreateObject("UpgradeManager")->AddComponent<UpgradeManager>();
  PlayerSetuper::SetUpManagers(Character("Switched"), hud);
  ASSERT_EQ(upgrades->Panels.size(), 2u);
  EXPECT_EQ(upgrades->Panels[1].name, "Speed");
}

// Only the default character is given the links, by hand, and SetUpUI must carry them to the other
// one. Whether a button shows depends on the options of the character being set up, not on those
// of the source.
TEST_F(SetUpTest, ASwitchedInCharacterTakesOverTheDefaultCharactersHudLinks) {
  MakeHud();
  PlayerSetuperHelper* original = Character("Default");
  PlayerSetuperHelper* switched = Character("Switched");
  auto* ammo = Button("Canvas/Game/AmmoText")->AddComponent<engine::ui::Text>();
  auto* image = Button("Canvas/Game/WeaponImage")->AddComponent<engine::ui::Image>();
  SceneObject* sprint = Button("Canvas/Game/Sprint");
  std::vector<engine::Ref<SceneObject>> rope{Button("Canvas/Game/Rope1"), Button("Canvas/Game/Rope2")};
  std::vector<engine::Ref<SceneObject>> fly{Button("Canvas/Game/Fly1"), Button("Canvas/Game/Fly2")};
  auto* healthBar = Button("Canvas/Game/HealthBar")->AddComponent<StatBar>();
  auto* staminaBar = Button("Canvas/Game/StaminaBar")->AddComponent<StatBar>();
  // From here on the links are put on the original alone, so finding them on the switched
  // character later means that they were carried over.
  original->WeaponController->AmmoText = ammo;
  original->WeaponController->WeaponImage = image;
  original->AnimationController->SprintButton = sprint;
  original->AnimationController->ShootRopeButtons = rope;
  original->AnimationController->flyInputs = fly;
  original->PlayerScript->Health.StatDisplay = healthBar;
  original->PlayerScript->stats.stamina.StatDisplay = staminaBar;
  SceneObject* kickButton = Button("Canvas/Game/SuperKick");
  // Asserted first, because the next line writes through this pointer.
  ASSERT_NE(original->GetComponentInChildren<SuperKick>(true), nullptr) << "the hero template carries the kick";
  original->GetComponentInChildren<SuperKick>(true)->SuperKickButton = kickButton;
  // One power off and one on, so a single call has to both hide and show buttons.
  switched->Rope = false;
  switched->SuperFly = true;

  PlayerSetuper::SetUpUI(switched, original, hud);
  EXPECT_EQ(switched->WeaponController->AmmoText.Get(), ammo);
  EXPECT_EQ(switched->WeaponController->WeaponImage.Get(), image);
  EXPECT_EQ(switched->GetComponentInChildren<SuperKick>(true)->SuperKickButton.Get(), kickButton);
  EXPECT_EQ(switched->AnimationController->SprintButton.Get(), sprint);
  // The rope buttons are linked even though this character has no rope: hiding them and handing
  // them over are separate matters, and a later switch still needs the list.
  ASSERT_EQ(switched->AnimationController->ShootRopeButtons.size(), 2u);
  ASSERT_EQ(switched->AnimationController->FlyInputs().size(), 2u);
  for (const auto& b : rope) EXPECT_FALSE(b->activeSelf()) << "no rope, no rope buttons";
  for (const auto& b : fly) EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(switched->PlayerScript->Health.StatDisplay.Get(), healthBar);
  EXPECT_EQ(switched->PlayerScript->stats.stamina.StatDisplay.Get(), staminaBar);

  // The default character restored: the same links, his own options.
  original->Rope = true;
  original->SuperFly = false;
  // Source and target are the same character here, so the copy must not empty the links it is
  // reading. The earlier call left the rope buttons hidden and the fly buttons shown, so both
  // groups have to change.
  PlayerSetuper::SetUpUI(original, original, hud);
  for (const auto& b : rope) EXPECT_TRUE(b->activeSelf());
  for (const auto& b : fly) EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(original->WeaponController->AmmoText.Get(), ammo);
}

// One character: the panels he asks to transform in, the panels whose transformation button must
// then show, and whether the ordinary get-in and get-out buttons remain.
struct TransformCase {
  const char* name;
  std::vector<ControlsType> panels;
  std::vector<ControlsType> showingTransformation;
  bool getInOut;  // the get-in and every get-out button shown
};

class TransformationButtons : public SetUpTest, public ::testing::WithParamInterface<TransformCase> {};

// The Boat row asks for a panel that gets no transformation button, yet it still loses the get-in
// and get-out buttons. The Tank and Moto row lists its expected panels in another order, which
// makes no difference, as they are only searched.
INSTANTIATE_TEST_SUITE_P(
    Characters, TransformationButtons,
    ::testing::Values(TransformCase{"CannotTransform", {}, {}, true},
                      TransformCase{"TransformsInTheCar", {ControlsType::Car}, {ControlsType::Car}, false},
                      TransformCase{"TransformsInTheLastPanel",
                                    {ControlsType::Tank, ControlsType::Moto},
                                    {ControlsType::Moto, ControlsType::Tank},
                                    false},
                      TransformCase{"OnlyTheHandledPanels", {ControlsType::Boat}, {}, false}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST_P(TransformationButtons, ReplaceTheGetInAndGetOutButtons) {
  const TransformCase& c = GetParam();
  MakeHud();
  // Read after MakeHud, which brings in the control panels the manager looks after.
  auto* panels = Game::GlobalComponent::ControlsPanelManager::Instance();
  ASSERT_NE(panels, nullptr);
  // Every button starts in the state the case must change.
  std::vector<std::pair<ControlsType, SceneObject*>> transformation, getOut;
  for (ControlsType kind : PlayerSetuper::allControlsPanels) {
    engine::Transform* panel = panels->GetControlPanel(kind);
    ASSERT_NE(panel, nullptr);
    SceneObject* t = rt.world().CreateObject(PlayerSetuper::PanelTransformation, panel);
    SceneObject* g = rt.world().CreateObject(PlayerSetuper::PanelGetOut, panel);
    // With no panel expected to show, all of these start visible and must be hidden. In the car
    // row they all start hidden and only the car's may turn on.
    t->SetActive(c.showingTransformation.empty());
    // Starts opposite to the expected state on every panel, so a panel that was passed over fails.
    g->SetActive(!c.getInOut);
    transformation.emplace_back(kind, t);
    getOut.emplace_back(kind, g);
  }
  SceneObject* onGroundTransformation = Button(PlayerSetuper::OnGroundTransformation);
  SceneObject* getIn = Button(PlayerSetuper::OnGroundGetIn);
  // This one follows the panels asked for, not those that show: in the Boat row no panel gets its
  // transformation button, but the one on the ground must still appear.
  onGroundTransformation->SetActive(c.panels.empty());
  getIn->SetActive(!c.getInOut);

  PlayerSetuperHelper* character = Character("Switched");
  // Set before SetUpUI, which decides from this list which buttons to swap.
  character->TransformationControlsPanels = c.panels;
  PlayerSetuper::SetUpUI(character, character, hud);

  for (auto [kind, button] : transformation) {
    // A panel missing from the expected list has to be hidden, so the loop also catches a button
    // shown on the wrong panel.
    const bool expected = std::find(c.showingTransformation.begin(), c.showingTransformation.end(), kind) !=
                          c.showingTransformation.end();
    EXPECT_EQ(button->activeSelf(), expected) << Game::GlobalComponent::ControlsTypeName(kind);
  }
  for (auto [kind, button] : getOut) EXPECT_EQ(button->activeSelf(), c.getInOut) << ControlsTypeName(kind);
  EXPECT_EQ(getIn->activeSelf(), c.getInOut);
  EXPECT_EQ(onGroundTransformation->activeSelf(), !c.panels.empty());
}

// A model root holding its rig; arms of the given reach.
const SceneObject* BodyModel(const std::string& name, float reach) {
  // A reach of 0.4 becomes "0.400000" in the JSON. The left hand gets a minus sign written in
  // front of it, so the reach must not be negative, or the text would hold two signs and fail to
  // parse.
  const std::string r = std::to_string(reach);
  // The nesting of the bones has to match the hand paths in PlayerSetuper, since the test finds
  // both hands through them. Only the hands have a position, so the reach alone decides how far
  // out they are.
  return engine::Templates::Register(name, engine::Json::parse(R"({ "name": ")" + name + R"(",
      "components": [ { "type": "Animator" } ],
      "children": [ { "name": "metarig", "children": [ { "name": "hips", "children": [
        { "name": "spine", "children": [ { "name": "chest", "children": [
          { "name": "shoulder.R", "children": [ { "name": "upper_arm.R", "children": [
            { "name": "forearm.R", "children": [ { "name": "hand.R", "position": [)" +
                                                               r + R"(, 0, 0] } ] } ] } ] },
          { "name": "shoulder.L", "children": [ { "name": "upper_arm.L", "children": [
            { "name": "forearm.L", "children": [ { "name": "hand.L", "position": [-)" +
                                                               r + R"(, 0, 0] } ] } ] } ] }
        ] } ] } ] } ] } ] })"));
}

// The old body reaches 0.4 and the new one 0.7, so a placeholder that keeps its local pose ends up
// somewhere else in the world. That difference tells a true change of parent from one that holds
// the world position.
TEST_F(SetUpTest, ANewModelTakesTheOldOnesPlaceAndItsPlaceholdersKeepTheirLocalPose) {
  PlayerSetuperHelper* character = Character("Hero");
  AnimationController* locomotion = character->AnimationController.Get();
  SceneObject* old = engine::Instantiate(BodyModel("TestOldBody", 0.4f), character->transform());
  // Away from the character's origin, so a new model left at its default place would be noticed.
  old->transform()->SetLocalPosition(Vector3(1, 0, 2));
  // Set by hand, so the later check can see SwitchModel replace it.
  locomotion->characterModel = old;
  engine::Transform* rightHand = old->transform()->Find(PlayerSetuper::RightHand);
  engine::Transform* leftHand = old->transform()->Find(PlayerSetuper::LeftHand);
  ASSERT_NE(rightHand, nullptr);
  ASSERT_NE(leftHand, nullptr);
  engine::Transform* weapons = rt.world().CreateObject("WeaponsPlaceholder", rightHand)->transform();
  engine::Transform* hook = rt.world().CreateObject("HookPlaceholder", rightHand)->transform();
  engine::Transform* left = rt.world().CreateObject("LeftWeaponsPlaceholder", leftHand)->transform();
  // Each placeholder gets an offset or turn of its own, so a pose that was reset or mixed up with
  // another would show.
  weapons->SetLocalPosition(Vector3(0.1f, 0.02f, 0));
  hook->SetLocalRotation(engine::Quaternion(0.7071068f, 0, 0.7071068f, 0));
  left->SetLocalPosition(Vector3(-0.1f, 0, 0.03f));

  // The new body is passed as a template and the old one as a live transform. SwitchModel makes
  // the instance itself and returns it.
  SceneObject* model = PlayerSetuper::SwitchModel(character, BodyModel("TestNewBody", 0.7f), old->transform());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->transform()->parent(), character->transform());
  EXPECT_EQ(model->transform()->position(), old->transform()->position());
  engine::Transform* newRight = model->transform()->Find(PlayerSetuper::RightHand);
  engine::Transform* newLeft = model->transform()->Find(PlayerSetuper::LeftHand);
  EXPECT_EQ(weapons->parent(), newRight);
  EXPECT_EQ(hook->parent(), newRight);
  EXPECT_EQ(left->parent(), newLeft);
  EXPECT_EQ(weapons->localPosition(), Vector3(0.1f, 0.02f, 0));
  EXPECT_EQ(hook->localRotation(), engine::Quaternion(0.7071068f, 0, 0.7071068f, 0));
  EXPECT_EQ(left->localPosition(), Vector3(-0.1f, 0, 0.03f));
  // Had the world position been kept, the placeholder would lag behind the new hand by the 0.3
  // between the two reaches.
  EXPECT_NEAR(weapons->position().x, newRight->position().x + 0.1f, 1e-4f) << "it follows the longer arm";
  EXPECT_EQ(locomotion->CharacterModel(), model);
  EXPECT_TRUE(old->activeSelf()) << "the old model is the caller's";
}

TEST_F(SetUpTest, TheLevelUpEffectShowsOnALevelUpButNotInAVehicle) {
  // The manager exists before the holder is made, so the effect's enabler has something to
  // subscribe to.
  auto* levels = rt.world().CreateObject("LevelManager")->AddComponent<LevelManager>();
  SceneObject* effect = rt.world().CreateObject("Effect");
  // The "$object" entry points the enabler's field at the child by its name, so the two names must
  // agree.
  const SceneObject* prefab = engine::Templates::Register("TestLevelUpHolder", engine::Json::parse(R"({
      "name": "TestLevelUpHolder", "children": [ { "name": "Sparkle" } ],
      "components": [ { "type": "OnLevelUpEffectEnabler", "Effect": { "$object": "Sparkle" } } ] })"));
  SceneObject* holder = engine::Instantiate(prefab);
  SceneObject* sparkle = holder->transform()->Find("Sparkle")->gameObject();
  // Nothing in the template switches the child off, so it was hidden by the time the holder was
  // made.
  EXPECT_FALSE(sparkle->activeSelf());
  (void)effect;

  // The vehicle case goes first, while the sparkle is still hidden. After a level-up on foot it
  // would already be showing, and the check would prove nothing.
  facade->sitInVehicle = true;
  levels->OnLevelUpAction();
  EXPECT_FALSE(sparkle->activeSelf());
  facade->sitInVehicle = false;
  levels->OnLevelUpAction();
  EXPECT_TRUE(sparkle->activeSelf());

  // Destroyed at once and not at the end of a frame, so the next line can already check that the
  // enabler took its handler away. One left behind would be called on a dead object at the next
  // level-up.
  engine::World::Get().DestroyImmediate(holder);
  EXPECT_FALSE(levels->OnLevelUpAction.HasSubscribers());
}

}  // namespace
}  // namespace hero_test
