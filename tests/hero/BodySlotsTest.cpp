// The hero's body slots: what game code changes on him is what his ragdoll
// wears when he falls.
#include <gtest/gtest.h>

#include "engine/render/BodySlot.h"
#include "engine/render/MeshRenderer.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

using engine::render::FindSlot;

class HeroBodySlots : public HeroFixture {
 protected:
  void SetUp() override {
    HeroFixture::SetUp();
    FlatGround();
    SpawnHero(Vector3(0, 0, 0));
    Steps(3);
  }
  // Swaps the hero for his ragdoll and back, and returns the ragdoll he wore. The pointer is
  // fetched before the current ragdoll is cleared, and the hero is then activated again so that he
  // can be dressed and dropped once more.
  engine::SceneObject* FallAndGetUp() {
    human->ReplaceOnRagdoll(false, false);
    engine::SceneObject* ragdoll = human->CurrentRagdoll();
    human->ClearCurrentRagdoll();
    hero->SetActive(true);
    return ragdoll;
  }
};

TEST_F(HeroBodySlots, TheHeroAndHisRagdollHaveEverySlot) {
  // Whole vectors are compared, so the order of the names counts as well as their presence; a slot
  // added or moved has to be changed here too.
  const std::vector<std::string> slots = {"Head", "Hat", "Glass", "Mask", "Body", "LeftWeapon", "LeftHuckle",
                                          "LeftPalm", "Forearms", "LeftBracelet", "Arms", "Hands", "Weapon",
                                          "RightHuckle", "RightPalm", "RightBracelet", "LeftToe", "Foots",
                                          "Shins", "Thighs", "RightToe"};
  human->ReplaceOnRagdoll(false, false);
  engine::SceneObject* ragdoll = human->CurrentRagdoll();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(engine::render::SlotNames(hero), slots);
  EXPECT_EQ(engine::render::SlotNames(ragdoll), slots);
  for (const char* drawn : {"Head", "Body", "Arms", "Forearms", "Hands", "Thighs", "Shins", "Foots"}) {
    SCOPED_TRACE(drawn);
    for (auto* body : {hero, ragdoll})
      for (auto* part : FindSlot(body, drawn)) {
        EXPECT_NE(part->mesh(), nullptr);
        EXPECT_TRUE(part->visible());
      }
    // The hero and the ragdoll must have the same number of parts in a slot, or a change made on
    // one could not be matched part for part on the other.
    EXPECT_EQ(FindSlot(hero, drawn).size(), FindSlot(ragdoll, drawn).size());
  }
  EXPECT_EQ(FindSlot(hero, "Arms").size(), 2u) << "left and right";
  EXPECT_EQ(FindSlot(hero, "Weapon")[0]->gameObject()->name, "WeaponsPlaceholder");
}

// One slot is changed in each way, by material, mesh and visibility, so that a kind of change that
// fails to carry over shows up by itself.
TEST_F(HeroBodySlots, HisRagdollFallsInWhatHeWearsNow) {
  auto red = engine::render::Material::Create("Standard");
  red->SetColor(engine::Color(0.8f, 0.1f, 0.1f));
  const auto sphere = engine::render::Mesh::Primitive(engine::render::PrimitiveType::Sphere);
  ASSERT_TRUE(engine::render::SetSlotMaterial(hero, "Body", red));
  ASSERT_TRUE(engine::render::SetSlotMesh(hero, "Forearms", sphere));
  ASSERT_TRUE(engine::render::SetSlotVisible(hero, "Head", false));
  // The hat is not among the slots expected to be drawn at the start, so this covers a mesh given
  // to an accessory.
  ASSERT_TRUE(engine::render::SetSlotMesh(hero, "Hat", sphere));
  EXPECT_FALSE(engine::render::SetSlotVisible(hero, "Tail", false)) << "no such slot";

  engine::SceneObject* ragdoll = FallAndGetUp();
  ASSERT_NE(ragdoll, nullptr);
  for (auto* part : FindSlot(ragdoll, "Body")) EXPECT_EQ(part->material(), red);
  for (auto* part : FindSlot(ragdoll, "Forearms")) EXPECT_EQ(part->mesh(), sphere);
  for (auto* part : FindSlot(ragdoll, "Head")) EXPECT_FALSE(part->visible());
  EXPECT_EQ(FindSlot(ragdoll, "Hat")[0]->mesh(), sphere) << "an accessory given to the hero";
  // The arms are the control: red on them would mean the material had spread beyond the slot it
  // was set on.
  EXPECT_NE(FindSlot(ragdoll, "Arms")[0]->material(), red) << "the slots left alone";

  // Dressed again, he falls again in the new dress: the same ragdoll follows.
  engine::render::SetSlotVisible(hero, "Head", true);
  // Both switches are turned the opposite way from the first fall, so a ragdoll that kept its
  // earlier dress fails on the head and on the hat.
  engine::render::SetSlotVisible(hero, "Hat", false);
  // The same pointer proves that the ragdoll is reused, so its dress has to be brought up to date
  // on each fall, not just when it is first made.
  EXPECT_EQ(FallAndGetUp(), ragdoll);
  for (auto* part : FindSlot(ragdoll, "Head")) EXPECT_TRUE(part->visible());
  EXPECT_FALSE(FindSlot(ragdoll, "Hat")[0]->visible());
  // Hiding a slot works through the renderer's enabled flag, not by switching the object off.
  EXPECT_FALSE(FindSlot(ragdoll, "Hat")[0]->GetComponent<engine::MeshRenderer>()->enabled());

  // The ragdoll's own change stays on the ragdoll.
  engine::render::SetSlotVisible(ragdoll, "Body", false);
  for (auto* part : FindSlot(hero, "Body")) EXPECT_TRUE(part->visible());
}

TEST_F(HeroBodySlots, HidingTheWeaponSlotHidesTheWeaponButKeepsItsHits) {
  engine::Transform* fist = hero->transform()->FindDeep("RightFistHit");
  ASSERT_NE(fist, nullptr);
  std::vector<engine::Component*> hits;
  fist->gameObject()->GetComponents<engine::Component>(hits);
  // The flags are recorded before hiding, since some components may be disabled already; each is
  // later compared with its own earlier state, not with true.
  std::vector<bool> enabled;
  for (auto* c : hits) enabled.push_back(c->enabled());
  engine::render::SetSlotVisible(hero, "Weapon", false);
  EXPECT_FALSE(FindSlot(hero, "Weapon")[0]->visible());
  // The fist's hit object must stay active in the hierarchy: enabled components under an inactive
  // object would pass the loop below and still do nothing.
  EXPECT_TRUE(fist->gameObject()->activeInHierarchy());
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i]->enabled(), enabled[i]) << i;
}

}  // namespace
}  // namespace hero_test
