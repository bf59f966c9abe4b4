/*
 * Checks resource lookup, the main-thread callback queue and the platform queries through static
 * calls. Paths that climb out of the data folder must yield no text, and arguments that are not
 * web addresses must be refused.
 */
#include "engine/app/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine::app;

TEST(Resources, ReadTextUnderDataAndRefuseEscapes) {
  ASSERT_TRUE(Resources::Exists("scenes/Sandbox"));  // ".json" is tried
  EXPECT_NE(Resources::LoadText("scenes/Sandbox.json")->find("Sandbox"), std::string::npos);
  for (const char* bad : {"../CMakeLists.txt", "/etc/passwd", "scenes/../../README.md", "", "scenes/NoSuchScene"})
    EXPECT_FALSE(Resources::LoadText(bad).has_value()) << bad;
}

TEST(MainThread, QueuedFromManyThreadsRunsAtMostTheGivenNumberPerCall) {
  std::atomic<int> ran{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) MainThread::Post([&] { ++ran; });
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(MainThread::PendingCount(), 100u);
  // The threads are joined first, so all 4 x 25 = 100 posts are in the queue and the counts are
  // exact.
  EXPECT_EQ(MainThread::RunPending(5), 5);
  EXPECT_EQ(ran.load(), 5);
  MainThread::Post([] { throw std::runtime_error("bad callback"); });
  // 95 increments and the throwing callback remain. They must be drained before returning, because
  // the queued lambdas refer to the local counter.
  while (MainThread::RunPending(50) > 0) {
  }
  EXPECT_EQ(ran.load(), 100);  // a failing callback does not stop the rest
}

TEST(Application, OpenUrlRefusesWhatIsNotAWebAddress) {
  EXPECT_FALSE(Application::OpenURL("-h"));
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(Application::OpenURL("javascript:alert(1)"));
}

TEST(Application, PlatformAndMachine) {
  EXPECT_EQ(Application::Platform(), "Linux");
  EXPECT_GT(Application::SystemMemorySizeMB(), 256);
  EXPECT_FALSE(Application::PersistentDataPath().empty());
}
