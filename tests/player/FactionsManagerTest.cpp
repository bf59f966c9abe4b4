/*
 * Checks how FactionsManager answers what two factions think of each other. The fixture loads a
 * small table of NPC pairs and numeric player standings, and a parameterized test then asks for
 * single pairs. A last test moves one standing by hand to find where the answer changes, and
 * watches the pair list grow.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/object/World.h"
#include "engine/reflect/Codec.h"
#include "player/FactionsManager.h"
#include "tests/testing/CaseName.h"

namespace {

// A world exists but holds no manager, so Instance has to throw instead of returning null, and the
// exact text is compared.
TEST(FactionsManager, InstanceWithoutAManagerThrowsNamingIt) {
  engine::World w;
  try {
    FactionsManager::Instance();
    FAIL() << "no manager in the scene";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "FactionsManager is not initialized");
  }
}

class FactionsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* o = w.CreateObject("Factions");
    m = o->AddComponent<FactionsManager>();
    // Each pair is listed in one order only. The Police to Civilian case asks in the reverse order
    // and must still find its entry.
    m->NpcRelationsList = {{Faction::Civilian, Faction::Police, Relations::Friendly},
                           {Faction::Gang, Faction::Police, Relations::Hostile}};
    m->PlayerDefaultRelations = {{Faction::Gang, -12}, {Faction::Police, 3}};
    // The defaults arrive after creation here, as a late data load would bring them.
    m->LoadDefaultFactionsValues();
  }
  engine::World w;
  FactionsManager* m = nullptr;
};

struct RelationCase {
  Faction a, b;
  Relations expected;
};

class Relation : public FactionsManagerTest, public ::testing::WithParamInterface<RelationCase> {};

TEST_P(Relation, Between) {
  EXPECT_EQ(m->GetRelations(GetParam().a, GetParam().b), GetParam().expected);
}

// The player's cases come from the standings: -12 with Gang reads Hostile, 3 with Police reads
// Neutral. A faction is Friendly with itself except NoneFaction, and Yakuza with Mafia has no
// entry and falls back to Neutral.
INSTANTIATE_TEST_SUITE_P(Pairs, Relation,
                         ::testing::Values(RelationCase{Faction::NoneFaction, Faction::NoneFaction, Relations::Neutral},
                                           RelationCase{Faction::NoneFaction, Faction::Player, Relations::Neutral},
                                           RelationCase{Faction::Player, Faction::Player, Relations::Friendly},
                                           RelationCase{Faction::Gang, Faction::Gang, Relations::Friendly},
                                           RelationCase{Faction::Player, Faction::Gang, Relations::Hostile},
                                           RelationCase{Faction::Gang, Faction::Player, Relations::Hostile},
                                           RelationCase{Faction::Police, Faction::Player, Relations::Neutral},
                                           RelationCase{Faction::Police, Faction::Civilian, Relations::Friendly},
                                           RelationCase{Faction::Police, Faction::Gang, Relations::Hostile},
                                           RelationCase{Faction::Yakuza, Faction::Mafia, Relations::Neutral}),
                         [](const auto& info) {
                           // GoogleTest needs unique names within a suite, which holds as long as
                           // no ordered pair is listed twice.
                           return testing_support::CaseName(engine::reflect::EnumName(info.param.a), "to",
                                                            engine::reflect::EnumName(info.param.b));
                         });

TEST_F(FactionsManagerTest, StandingThresholdsAndNewPairsStartNeutral) {
  // Mafia has no default standing and starts from 0, so 9.5 is still Neutral and the next 0.5
  // reaches 10, where Friendly begins.
  m->ChangePlayerRelations(Faction::Mafia, 9.5f);
  EXPECT_EQ(m->GetRelations(Faction::Player, Faction::Mafia), Relations::Neutral);
  m->ChangePlayerRelations(Faction::Mafia, 0.5f);
  EXPECT_EQ(m->GetRelations(Faction::Player, Faction::Mafia), Relations::Friendly);
  // This overload takes a relation instead of an amount, and the standing goes from 10 to -10.
  m->ChangePlayerRelations(Faction::Mafia, Relations::Hostile);
  EXPECT_FLOAT_EQ(m->GetPlayerRelationsValue(Faction::Mafia), -10);

  const size_t pairs = m->NpcRelationsList.size();
  // Asking is not read-only: an unlisted pair is added to NpcRelationsList. The results are
  // ignored because only the growth of the list matters here.
  m->GetRelations(Faction::Yakuza, Faction::Zombie);
  m->GetRelations(Faction::Zombie, Faction::Yakuza);
  EXPECT_EQ(m->NpcRelationsList.size(), pairs + 1) << "one unordered pair is stored once";
}

}  // namespace
