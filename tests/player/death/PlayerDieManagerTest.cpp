/*
 * Exercises PlayerDieManager from the report of a death to its effects. OnPlayerDie raises
 * PlayerDiedEvent once, then stays silent until ResetDeadEventTriggered; it also clears the black
 * screen and message and hides the facade's vehicle buttons. The other tests cover the choice of
 * ragdoll by damage type and the manager's availability through DeathRagdollSource. The fixture
 * gives each test its own runtime with the manager's screen links filled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/PlayerInteractionsManager.h"
#include "player/death/PlayerDieManager.h"

namespace {

class DieManager : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* services = rt.world().CreateObject("PlayerDieManager");
    manager = services->AddComponent<PlayerDieManager>();
    black = rt.world().CreateObject("BlackScreen")->AddComponent<engine::ui::Image>();
    text = rt.world().CreateObject("DeadMessage")->AddComponent<engine::ui::Text>();
    // Linked before any frame runs, so a death has a screen and a message to clear.
    manager->Links.BlackScreen.Reset(black);
    manager->Links.DeadMessageText.Reset(text);
  }
  engine::Runtime rt;
  PlayerDieManager* manager = nullptr;
  engine::ui::Image* black = nullptr;
  engine::ui::Text* text = nullptr;
};

TEST_F(DieManager, ADeathIsAnnouncedOnceWithItsTimeUntilTheSequenceEnds) {
  EXPECT_EQ(PlayerDieManager::Instance(), manager);
  std::vector<float> deaths;
  manager->PlayerDiedEvent.Add([&](float t) { deaths.push_back(t); });
  // A visible alpha and some old text are left behind, so the checks below can tell that the death
  // cleared them.
  black->color = engine::Color(0, 0, 0, 0.7f);
  text->text = "leftover";
  rt.StepFrames(30);
  manager->OnPlayerDie();
  manager->OnPlayerDie();  // the ragdoll's death and the hero's in one frame
  // Must be an ASSERT, since the next line reads deaths[0].
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_FLOAT_EQ(deaths[0], engine::Time::time());
  EXPECT_TRUE(manager->deadEventTriggered);
  EXPECT_EQ(black->color.a, 0.f);
  EXPECT_TRUE(text->text.empty());
  // Lifts the latch, so the next death is announced again and the count goes from 1 to 2.
  manager->ResetDeadEventTriggered();
  manager->OnPlayerDie();
  EXPECT_EQ(deaths.size(), 2u);
}

TEST_F(DieManager, ADeathHidesBothVehicleButtons) {
  // The manager is handed no pointer to this facade; it has to find it by itself.
  auto* facade = rt.world().CreateObject("PlayerInteractionsManager")->AddComponent<PlayerInteractionsManager>();
  engine::SceneObject* getIn = rt.world().CreateObject("GetIn");
  engine::SceneObject* getOut = rt.world().CreateObject("GetOut");
  facade->GetInVehicleButton.Reset(getIn);
  facade->GetOutVehicleButton.Reset(getOut);
  rt.StepFrames(1);
  // Both buttons must be showing just before the death, or finding them hidden afterwards would
  // prove nothing.
  ASSERT_TRUE(getIn->activeSelf() && getOut->activeSelf());
  manager->OnPlayerDie();
  EXPECT_FALSE(getIn->activeSelf()) << "a dead hero gets into no car";
  EXPECT_FALSE(getOut->activeSelf());
}

TEST_F(DieManager, TheRagdollForADamageTypeIsTheFirstMatchingChanger) {
  auto* burnt = rt.world().CreateObject("ShockedRagdoll");
  auto* frozen = rt.world().CreateObject("DrownedRagdoll");
  auto* other = rt.world().CreateObject("OtherShocked");
  // Two entries share Energy, so list order decides: the first is returned and the third is never
  // reached. Bullet has no entry and gives null.
  manager->RagdolChangers = {{DamageType::Energy, engine::Ref<engine::SceneObject>(burnt)},
                             {DamageType::Water, engine::Ref<engine::SceneObject>(frozen)},
                             {DamageType::Energy, engine::Ref<engine::SceneObject>(other)}};
  EXPECT_EQ(manager->GetSpecificRagdoll(DamageType::Energy), burnt);
  EXPECT_EQ(manager->GetSpecificRagdoll(DamageType::Water), frozen);
  EXPECT_EQ(manager->GetSpecificRagdoll(DamageType::Bullet), nullptr);
}

}  // namespace

namespace {

TEST_F(DieManager, AnswersForDeathRagdollsOnlyWhileEnabled) {
  auto* shocked = rt.world().CreateObject("ShockedRagdoll");
  manager->RagdolChangers = {{DamageType::Energy, engine::Ref<engine::SceneObject>(shocked)}};
  // An ASSERT, because the next line calls through this pointer.
  ASSERT_EQ(DeathRagdollSource::Instance(), manager);
  EXPECT_EQ(DeathRagdollSource::Instance()->GetSpecificRagdoll(DamageType::Energy), shocked);
  manager->SetEnabled(false);
  EXPECT_EQ(DeathRagdollSource::Instance(), nullptr);
  manager->SetEnabled(true);
  EXPECT_EQ(DeathRagdollSource::Instance(), manager);
  // The component itself is still enabled here; an inactive object alone is enough to withdraw it.
  manager->gameObject()->SetActive(false);
  EXPECT_EQ(DeathRagdollSource::Instance(), nullptr);
}

}  // namespace
