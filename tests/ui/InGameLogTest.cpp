// The HUD's message log: formats, pacing, the on-screen ceiling and a hidden log.
#include <gtest/gtest.h>

#include <string>

#include "core/PoolManager.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"
#include "ui/InGameLogManager.h"

namespace {

using Game::GlobalComponent::InGameLogManager;
using Game::GlobalComponent::MessageType;

// Wires the log to hand-built objects, so nothing depends on scene data. The raw pointers below
// belong to the world inside rt and are usable only while that world keeps the objects alive.
class InGameLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time scale is static state, so it is set here and again in TearDown. A scale left over
    // from another test would stretch the timings checked below.
    engine::Time::SetTimeScale(1);
    engine::World& w = rt.world();
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    engine::SceneObject* hud = w.CreateObject("Log");
    hud->AddComponent<engine::ui::RectTransform>();
    engine::SceneObject* sampleObject = w.CreateObject("LogLine", hud->transform());
    sampleObject->AddComponent<engine::ui::RectTransform>();
    sample = sampleObject->AddComponent<engine::ui::Text>();
    sampleObject->SetActive(false);
    panel = w.CreateObject("Panel", hud->transform());
    panel->AddComponent<engine::ui::RectTransform>();
    startObject = w.CreateObject("Start", hud->transform());
    start = startObject->AddComponent<engine::ui::RectTransform>();
    start->anchoredPosition = {20, 300};

    engine::SceneObject* logObject = w.CreateObject("InGameLog", hud->transform());
    // The object stays inactive while its references and limits are filled in. Activating it first
    // would start the log with a null sample, panel and start position.
    logObject->SetActive(false);
    log = logObject->AddComponent<InGameLogManager>();
    log->TextSample.Reset(sample);
    log->InGameLogPanel.Reset(panel);
    log->StartTextPosition.Reset(start);
    // A line every 0.25 s with a 2 s life would let about 8 lines overlap (2 / 0.25). The limit of
    // three checked below therefore can't come from these two timings.
    log->StartedShowTime = 0.25f;
    log->MessageLifeTime = 2;
    log->MaxQueuedMessages = 10;
    logObject->SetActive(true);
  }
  void TearDown() override { engine::Time::SetTimeScale(1); }

  std::string ShownText(std::size_t i) const { return log->showedMessage()[i]->GetComponent<engine::ui::Text>()->text; }

  engine::Runtime rt;
  engine::ui::Text* sample = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* startObject = nullptr;
  engine::ui::RectTransform* start = nullptr;
  InGameLogManager* log = nullptr;
};

// One row per case. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct LineCase {
  const char* name;
  MessageType type;
  const char* text;
  const char* shown;
  engine::Color colour;
};

class LogLine : public InGameLog, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LogLine, ShowsTheTypesFormatAndColourWithAmmunitionNamesTranslated) {
  const LineCase& c = GetParam();
  log->RegisterNewMessage(c.type, c.text);
  // Registering only queues the message; the line appears during the next step.
  rt.Step();
  ASSERT_EQ(log->showedMessage().size(), 1u);
  engine::SceneObject* line = log->showedMessage()[0].Get();
  const auto* text = line->GetComponent<engine::ui::Text>();
  EXPECT_EQ(text->text, c.shown);
  EXPECT_EQ(text->color, c.colour);
  EXPECT_TRUE(line->activeSelf());
  EXPECT_EQ(line->transform()->parent(), panel->transform());
  EXPECT_EQ(line->GetComponent<engine::ui::RectTransform>()->anchoredPosition, start->anchoredPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Types, LogLine,
    ::testing::Values(
        LineCase{"BulletsByTheirName", MessageType::Bullets, "NATO556mm", "北约556mm 子弹", {0.8f, 0.8f, 0.8f, 1}},
        LineCase{"EmptyMoneyStartsWithASpace", MessageType::Money, "", " 金钱", {0.8f, 1, 0.8f, 1}},
        LineCase{"QuestFailedInRed", MessageType::QuestFailed, "Heist", "'Heist' 失败!", {1, 0, 0, 1}},
        LineCase{"HealthPack", MessageType::HealthPack, "50", "+50医疗箱", {1, 0.8f, 0.8f, 1}},
        LineCase{"AnyTypeTranslatesAmmunition", MessageType::Item, "HVBattery", "高压电池", {0.7f, 0.4f, 0.7f, 1}},
        LineCase{"SittingInACar", MessageType::SitInCar, "Taxi", "Taxi", {1, 0.8f, 0.1f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// No frame is stepped here, so the empty queue shows that the message is dropped inside the call
// itself and not shown and removed later. GetDes hands an unknown name back unchanged.
TEST_F(InGameLog, BodyArmorShowsNothingAndTheCallReturns) {
  EXPECT_NO_THROW(log->RegisterNewMessage(MessageType::BodyArmor, "Armor"));
  EXPECT_TRUE(log->messageStack().empty());
  EXPECT_EQ(InGameLogManager::GetDes("Unknown"), "Unknown");
}

TEST_F(InGameLog, TenMessagesAppearOneByOneAndAtMostThreeStay) {
  for (int i = 0; i < 10; ++i) log->RegisterNewMessage(MessageType::Collect, std::to_string(i));
  // A negative time means that no line has appeared yet, so the first line has no gap to check.
  double lastShown = -1;
  int shownSoFar = 0;
  for (int frame = 0; frame < 200; ++frame) {
    const std::size_t before = log->messageStack().size();
    rt.Step();
    EXPECT_LE(log->showedMessage().size(), 3u) << "frame " << frame;
    // Nothing is registered inside this loop, so a shorter queue means that a line has just moved
    // to the screen.
    if (log->messageStack().size() < before) {
      ++shownSoFar;
      if (lastShown >= 0) {
        EXPECT_GE(engine::Time::time() - lastShown, 0.25 - 1e-6);
      }
      lastShown = engine::Time::time();
      // The newest line is last in the list. The counter has already been raised, so the first
      // line seen gives 1 - 1 and must read "+0".
      EXPECT_EQ(ShownText(log->showedMessage().size() - 1), "+" + std::to_string(shownSoFar - 1))
          << "lines come in the order they were logged";
    }
  }
  EXPECT_EQ(shownSoFar, 10);
}

TEST_F(InGameLog, AHiddenLogKeepsTheNewestLinesAndShowsThemInOrderLater) {
  log->RegisterNewMessage(MessageType::Money, "1");
  rt.Step();
  ASSERT_EQ(log->showedMessage().size(), 1u);
  // Hiding the start position object is what makes the log count as hidden; the log object itself
  // stays active and keeps ageing its lines.
  startObject->SetActive(false);
  // With a cap of 10, the 200 messages push out the older ones and leave 190 to 199.
  for (int i = 0; i < 200; ++i) EXPECT_NO_THROW(log->RegisterNewMessage(MessageType::Collect, std::to_string(i)));
  EXPECT_EQ(log->messageStack().size(), 10u) << "the queue is capped, the pool never runs dry";
  // 2.5 s is longer than the 2 s lifetime, so the line shown before hiding must expire.
  rt.StepSeconds(2.5f);
  EXPECT_TRUE(log->showedMessage().empty()) << "a shown line runs out while the log is hidden";
  EXPECT_EQ(log->messageStack().size(), 10u) << "queued lines wait";

  startObject->SetActive(true);
  std::vector<std::string> seen;
  // The frame limit ends the loop if the queue never drains; the size check after it then reports
  // the failure.
  for (int frame = 0; frame < 300 && !log->messageStack().empty(); ++frame) {
    const std::size_t before = log->messageStack().size();
    rt.Step();
    if (log->messageStack().size() < before) seen.push_back(ShownText(log->showedMessage().size() - 1));
  }
  ASSERT_EQ(seen.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(seen[i], "+" + std::to_string(190 + i));
}

// Uses a bare runtime instead of the fixture, because the fixture would register a log. FAIL is
// reached only when Instance returns without throwing.
TEST(InGameLogInstance, ReadingItWithoutALogThrowsNamingIt) {
  engine::Runtime rt;
  try {
    InGameLogManager::Instance();
    FAIL() << "no log in the scene";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "InGameLogManager is not initialized");
  }
}

}  // namespace
