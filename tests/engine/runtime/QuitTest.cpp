#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using engine::app::Application;

namespace {

std::vector<std::string>* heard = nullptr;

// Records its quit hook and checks that the world it lives in is still whole then.
struct QuitWatcher : Behaviour {
  std::string tag;
  Ref<SceneObject> other;
  bool sawOther = false;
  void OnApplicationQuit() override {
    heard->push_back(tag);
    sawOther = other && other->activeInHierarchy();
  }
};

class Quit : public ::testing::Test {
 protected:
  void SetUp() override { heard = &log; }
  void TearDown() override { heard = nullptr; }
  QuitWatcher* Watcher(Runtime& rt, const char* name) {
    auto* w = rt.world().CreateObject(name)->AddComponent<QuitWatcher>();
    w->tag = name;
    return w;
  }
  std::vector<std::string> log;
};

TEST_F(Quit, EveryEnabledBehaviourOfAnActiveObjectHearsItOnceWithTheWorldStillWhole) {
  {
    Runtime rt;
    QuitWatcher* a = Watcher(rt, "A");
    Watcher(rt, "Disabled")->SetEnabled(false);
    Watcher(rt, "Inactive")->gameObject()->SetActive(false);
    a->other.Reset(rt.world().CreateObject("Other"));
    rt.Step();
    // Made this frame and not started yet: play still ends for it.
    Watcher(rt, "Late");
    EXPECT_EQ(rt.Quit(), 2);
    EXPECT_TRUE(a->sawOther);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_EQ(rt.Quit(), 0);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"A", "Late"}));
}

TEST_F(Quit, ARuntimeThatGoesOutOfScopeRunsTheHooksItHasNotRun) {
  {
    Runtime rt;
    Watcher(rt, "A");
    rt.StepFrames(3);
  }
  EXPECT_EQ(log, std::vector<std::string>{"A"});
}

TEST_F(Quit, AHookThatThrowsDoesNotStopTheOthers) {
  struct Thrower : Behaviour {
    void OnApplicationQuit() override { throw std::runtime_error("boom"); }
  };
  Runtime rt;
  rt.world().CreateObject("T")->AddComponent<Thrower>();
  Watcher(rt, "A");
  EXPECT_EQ(rt.Quit(), 2);
  EXPECT_EQ(log, std::vector<std::string>{"A"});
}

// The quit service and a termination signal both end the frame loop; the
// hooks then run once, when the owner of the loop calls Quit.
TEST_F(Quit, TheQuitServiceAndTerminationSignalsEndTheLoop) {
  Application::QuitOnTerminationSignals();
  for (int signal : {0, SIGTERM, SIGINT}) {
    Runtime rt;
    Watcher(rt, "A");
    rt.StepFrames(2);
    ASSERT_FALSE(rt.quitRequested());
    if (signal == 0)
      Application::Quit();
    else
      std::raise(signal);
    rt.StepFrames(100);
    EXPECT_EQ(rt.quitRequested(), true) << signal;
    EXPECT_EQ(Application::QuitSignal(), signal);
    EXPECT_EQ(rt.Quit(), 1);
    // The handler is one-shot: put it back for the next signal.
    Application::ClearQuit();
    Application::QuitOnTerminationSignals();
  }
  // A quit asked for before a runtime exists is forgotten; a signal is not.
  Application::Quit();
  {
    Runtime rt;
    EXPECT_FALSE(Application::QuitRequested());
  }
  std::raise(SIGTERM);
  {
    Runtime rt;
    rt.Step();
    EXPECT_TRUE(rt.quitRequested());
  }
  Application::ClearQuit();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
