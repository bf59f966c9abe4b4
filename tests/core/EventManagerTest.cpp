/*
 * Checks the event bus under ordinary and awkward use, then the channel helpers and preferences
 * that sit beside it. Recorder listeners write their names into one shared list, so the order and
 * number of calls can be read from it. The bus is a single instance that outlives the tests, so
 * each test must leave it without its listeners. The preference tests build on the same fixture
 * because deleting preferences also sends events.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/AppPreferences.h"
#include "core/ChannelTool.h"
#include "core/EventManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/testing/Testing.h"

namespace {

struct Recorder : IClientEventListener {
  std::string name;
  std::vector<std::string>* calls;
  // Optional action run inside the handler, after the name is recorded, so a listener that takes
  // itself off still shows up in calls.
  std::function<void()> onCall;
  Recorder(std::string n, std::vector<std::string>* c) : name(std::move(n)), calls(c) {}
  void OnClientEventHandler(ClientEventType, const std::vector<std::any>&) override {
    calls->push_back(name);
    if (onCall) onCall();
  }
  std::string ToString() const override { return name; }
};

constexpr auto kCoin = ClientEventType::RefeshCoin;

// The members are public because the wiring functions of ChangeCase reach bus, owned and Add from
// outside the class.
class Bus : public ::testing::Test {
 public:
  // Entries can be null, since one case destroys a listener in place and keeps its slot.
  void TearDown() override {
    for (auto& r : owned)
      if (r) bus->UnRegisterClientEventListener(kCoin, r.get());
  }
  // The returned pointer stays valid while owned grows, because the vector moves only the
  // unique_ptrs and not the recorders.
  Recorder* Add(const std::string& name) {
    owned.push_back(std::make_unique<Recorder>(name, &calls));
    bus->RegisterClientEventListener(kCoin, owned.back().get());
    return owned.back().get();
  }
  EventManager* bus = EventManager::Instance();
  std::vector<std::string> calls;
  // Declared after calls, so the recorders are destroyed before the list they point to.
  std::vector<std::unique_ptr<Recorder>> owned;
};

TEST_F(Bus, TheLastRegisteredHearsFirst) {
  Add("A");
  Add("B");
  bus->DispatchClientEvent(kCoin);
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));
  bus->DispatchClientEvent(ClientEventType::ShowDaily);  // no listeners: nothing
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Bus, RegisteringTwiceIsLoggedAndKeepsOneEntry) {
  testing_support::LogCapture log;
  Recorder* a = Add("A");
  // Add has already registered it, so this second call is the one that gets logged and ignored.
  bus->RegisterClientEventListener(kCoin, a);
  EXPECT_TRUE(
      log.Contains(engine::log::Level::Info, "The listener(A) has been registered for Client Event(RefeshCoin)."));
  EXPECT_EQ(bus->ListenerCount(kCoin), 1u);
  bus->UnRegisterClientEventListener(ClientEventType::OpenIcon, a);  // another kind: nothing
  EXPECT_EQ(bus->ListenerCount(kCoin), 1u);
}

// Handlers that change the list mid-dispatch: nobody is skipped who is still
// registered, nobody is called twice, nobody taken off is called.
struct ChangeCase {
  const char* what;
  // Receives the listeners in the order they were registered, A to D. Dispatch goes the other way,
  // so r[3] is called first and r[0] last.
  std::function<void(Bus&, std::vector<Recorder*>&)> wire;
  std::vector<std::string> expected;
};

class BusChanges : public Bus, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(BusChanges, DispatchCopesWithListenersChangingTheList) {
  // Wiring comes after all four are registered, so every change to the list happens during the
  // dispatch and not before it.
  std::vector<Recorder*> r{Add("A"), Add("B"), Add("C"), Add("D")};
  GetParam().wire(*this, r);
  bus->DispatchClientEvent(kCoin);
  EXPECT_EQ(calls, GetParam().expected);
  // After the dispatch the list is whole again: every live listener once, in order.
  for (auto& o : owned)
    if (o) o->onCall = nullptr;
  // With the handlers cleared, a second round shows the list as the first one left it. In
  // AddsANewOne that is five listeners: E is not heard in the dispatch that added it but is heard
  // here.
  calls.clear();
  bus->DispatchClientEvent(kCoin);
  EXPECT_EQ(calls.size(), bus->ListenerCount(kCoin));
  // All names differ and their number equals the listener count, so each registered listener was
  // called exactly once.
  for (size_t i = 0; i < calls.size(); ++i)
    for (size_t j = i + 1; j < calls.size(); ++j) EXPECT_NE(calls[i], calls[j]) << "heard twice";
}

INSTANTIATE_TEST_SUITE_P(Bus, BusChanges,
                         ::testing::Values(ChangeCase{"SelfRemoval",
                                                      [](Bus& b, auto& r) {
                                                        // C takes itself off while it is being called; B and
                                                        // A behind it must still get their turn. x is a copy
                                                        // of the pointer, as the handler runs after this
                                                        // wiring function has returned.
                                                        r[2]->onCall = [&b, x = r[2]] {
                                                          b.bus->UnRegisterClientEventListener(kCoin, x);
                                                        };
                                                      },
                                                      {"D", "C", "B", "A"}},
                                           ChangeCase{"RemovesOneNotYetCalled",
                                                      [](Bus& b, auto& r) {
                                                        // D is called first and takes off B, so the dispatch
                                                        // goes from C straight to A.
                                                        r[3]->onCall = [&b, x = r[1]] {
                                                          b.bus->UnRegisterClientEventListener(kCoin, x);
                                                        };
                                                      },
                                                      {"D", "C", "A"}},
                                           ChangeCase{"RemovesEveryone",
                                                      [](Bus& b, auto& r) {
                                                        // Takes a copy of the whole vector. C is second in
                                                        // line and removes everyone, itself and the already
                                                        // called D included, so B and A are never reached.
                                                        r[2]->onCall = [&b, r] {
                                                          for (auto* x : r)
                                                            b.bus->UnRegisterClientEventListener(kCoin, x);
                                                        };
                                                      },
                                                      {"D", "C"}},
                                           ChangeCase{"AddsANewOne",
                                                      [](Bus& b, auto& r) { r[3]->onCall = [&b] { b.Add("E"); }; },
                                                      {"D", "C", "B", "A"}},
                                           ChangeCase{"TakesOffAndPutsBackOneNotYetCalled",
                                                      [](Bus& b, auto& r) {
                                                        // Being put back counts as a new registration: B
                                                        // misses the running dispatch, just as E does above,
                                                        // and is heard in the next.
                                                        r[3]->onCall = [&b, x = r[1]] {
                                                          b.bus->UnRegisterClientEventListener(kCoin, x);
                                                          b.bus->RegisterClientEventListener(kCoin, x);
                                                        };
                                                      },
                                                      {"D", "C", "A"}},
                                           ChangeCase{"DestroysOneNotYetCalled",
                                                      [](Bus& b, auto& r) {
                                                        // Nothing unregisters B here, so its destruction
                                                        // alone has to take it off the bus in the middle of
                                                        // a dispatch. The reset leaves a null slot in owned.
                                                        r[3]->onCall = [&b, x = r[1]] {
                                                          for (auto& o : b.owned)
                                                            if (o.get() == x) o.reset();
                                                        };
                                                      },
                                                      {"D", "C", "A"}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Bus, AHandlerDispatchingAnotherEventLeavesTheOuterDispatchWhole) {
  // Lives on the stack and not in owned, so the test has to unregister it itself.
  Recorder daily("Daily", &calls);
  bus->RegisterClientEventListener(ClientEventType::ShowDaily, &daily);
  std::vector<Recorder*> r{Add("A"), Add("B"), Add("C")};
  // The inner dispatch finishes within C's call, so Daily is heard between C and B. The whole
  // round is run twice to show that nesting leaves the outer list intact.
  r[2]->onCall = [this] { bus->DispatchClientEvent(ClientEventType::ShowDaily); };
  bus->DispatchClientEvent(kCoin);
  bus->DispatchClientEvent(kCoin);
  EXPECT_EQ(calls, (std::vector<std::string>{"C", "Daily", "B", "A", "C", "Daily", "B", "A"}));
  bus->UnRegisterClientEventListener(ClientEventType::ShowDaily, &daily);
}

TEST_F(Bus, AListenerThatGoesAwayIsTakenOffTheBus) {
  auto gone = std::make_unique<Recorder>("Gone", &calls);
  bus->RegisterClientEventListener(kCoin, gone.get());
  // Registered for two kinds, since going away must clear every kind and not only the one
  // dispatched next.
  bus->RegisterClientEventListener(ClientEventType::ShowDaily, gone.get());
  gone.reset();
  Add("A");
  bus->DispatchClientEvent(kCoin);
  EXPECT_EQ(calls, std::vector<std::string>{"A"});
  EXPECT_EQ(bus->ListenerCount(ClientEventType::ShowDaily), 0u);
}

TEST(EventManager, OneBusAcrossSceneLoads) {
  engine::Runtime rt;
  engine::SceneManager::RegisterScene("Menu", engine::Json::parse(R"({"name": "Menu", "objects": []})"));
  engine::SceneManager::RegisterScene("Game", engine::Json::parse(R"({"name": "Game", "objects": []})"));
  engine::SceneManager::LoadNow("Menu");
  EventManager* first = EventManager::Instance();
  engine::SceneManager::LoadScene("Game");
  // LoadScene is given frames to take effect, unlike the LoadNow above.
  rt.StepFrames(2);
  EXPECT_EQ(EventManager::Instance(), first);
}

TEST(ChannelTool, WeaponTypeById) {
  using W = ChannelTool::WeaponType;
  // The rows sit on both sides of each border: 8 to 12 is a pistol, 13 to 19 small, 20 to 24
  // heavy. The ids tried outside, -1, 7 and 25, fall back to the hand.
  const std::vector<std::pair<int, W>> table{{-1, W::hand},        {7, W::hand},         {8, W::pistol},
                                             {12, W::pistol},      {13, W::smallweapon}, {19, W::smallweapon},
                                             {20, W::heavyweapon}, {24, W::heavyweapon}, {25, W::hand}};
  for (auto [id, type] : table) EXPECT_EQ(ChannelTool::GetWeaponTypeById(id), type) << id;
}

class ChannelPrefs : public Bus {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side from sharing one database.
    path_ =
        (std::filesystem::temp_directory_path() / ("bayside-channel-" + std::to_string(::getpid()) + ".db")).string();
    // A file left by an earlier process with the same id would bring its flags along, so it goes
    // before the store is opened.
    std::filesystem::remove(path_);
    engine::Prefs::Open(path_);
  }
  void TearDown() override {
    // This override replaces the one in Bus, so the listeners must be taken off by an explicit
    // call.
    Bus::TearDown();
    // The installed functions refer to a test's local variables, which are gone by now.
    ChannelTool::SetPlayerValues({});
    // Closed before its files are removed. SQLite may keep -wal and -shm files next to the
    // database, so those go too.
    engine::Prefs::Close();
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + ext);
  }
  std::string path_;
};

TEST_F(ChannelPrefs, FlagsArePlainKeysWrittenAtOnce) {
  // This flag reads the other way round: a missing key means first game, and storing 1 makes the
  // answer false.
  EXPECT_TRUE(ChannelTool::IsFirstGame());
  EXPECT_FALSE(ChannelTool::IsBatonUnlock());
  ChannelTool::SetFirstGame();
  ChannelTool::SetBatonUnlock();
  // A second store opened on the same file while the first is still open, so it sees only what has
  // really been written.
  engine::prefs::Store later(path_);
  EXPECT_EQ(later.GetInt("FirstGame"), 1);
  EXPECT_EQ(later.GetInt("BatonUnlock"), 1);
  EXPECT_FALSE(ChannelTool::IsFirstGame());
  EXPECT_TRUE(ChannelTool::IsBatonUnlock());
  EXPECT_FALSE(ChannelTool::IsM4A1Unlock());
}

TEST_F(ChannelPrefs, DeleteAllZeroesMoneyAndGemsAndRefreshesTheDisplays) {
  int money = 1500, gems = 30;
  // Two getters, then two functions that add a difference. Reaching zero therefore means adding
  // -1500 and -30, not assigning 0.
  ChannelTool::SetPlayerValues(
      {[&] { return money; }, [&] { return gems; }, [&](int d) { money += d; }, [&](int d) { gems += d; }});
  Add("Display");
  AppPreferences::SetInt("appLaunchCount", 3);
  AppPreferences::DeleteAll();
  EXPECT_FALSE(AppPreferences::HasKey("appLaunchCount"));
  EXPECT_EQ(money, 0);
  EXPECT_EQ(gems, 0);
  // One display is registered, and it hears RefeshCoin twice during the single DeleteAll.
  EXPECT_EQ(calls, (std::vector<std::string>{"Display", "Display"}));
}

}  // namespace
