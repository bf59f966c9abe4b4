// A scene whose data asks for its navigation ("bakeNavigation") has its meshes
// before any of its objects wakes: baked from the colliders it will have awake,
// or loaded from its cache in the user's data folder, which other geometry's
// file never passes for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/nav/NavMesh.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/testing/Testing.h"

using namespace engine;

namespace {

// What the first object to wake finds of the navigation.
struct Waker : Behaviour {
  static inline bool sawHumanoid = false, sawCar = false;
  static inline float detour = 0;  // the walk across the yard's wall, as it was then
  void Awake() override {
    sawHumanoid = NavMesh::HasData(0);
    sawCar = NavMesh::HasData(1);
    NavMeshPath path;
    detour = NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path) ? path.Length() : 0;
  }
};

}  // namespace

ENGINE_REFLECT_AS(Waker, engine::Behaviour, "SceneBakeWaker") {}

namespace {

namespace fs = std::filesystem;

Json Box(const std::string& name, const Vector3& at, const Vector3& size) {
  return Json{{"name", name},
              {"position", {at.x, at.y, at.z}},
              {"components", Json::array({{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
}

// A 40 x 40 m yard with a wall across its middle (at x = wallX, 10 m long), a
// sleeping wall that never wakes and a car's body standing on the walk at z = 8.
Json Yard(float wallX = 0, bool bake = true) {
  Json sleeper = Box("Sleeper", Vector3(0, 1, -12), Vector3(1, 2, 10));
  sleeper["active"] = false;
  Json car = Box("Car", Vector3(0, 1, 8), Vector3(2, 2, 4));
  car["components"].push_back({{"type", "Rigidbody"}, {"isKinematic", true}});
  return Json{{"bakeNavigation", bake},
              {"objects", Json::array({{{"name", "First"}, {"components", Json::array({{{"type", "SceneBakeWaker"}}})}},
                                       Box("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40)),
                                       Box("Wall", Vector3(wallX, 1, 0), Vector3(1, 2, 10)), sleeper, car})}};
}

float Walk(const Vector3& from, const Vector3& to) {
  NavMeshPath path;
  return NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path) ? path.Length() : 0;
}

std::vector<fs::path> Files(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& f : fs::directory_iterator(dir, ec)) out.push_back(f.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<unsigned char> Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The agent type a cache file was baked for: the first field of its settings,
// after the header and the key.
int TypeOf(const fs::path& file) {
  const auto bytes = Read(file);
  int type = -1;
  if (bytes.size() >= 36) std::memcpy(&type, &bytes[32], sizeof type);
  return type;
}

class SceneBakeTest : public ::testing::Test {
 protected:
  SceneBakeTest() {
    home = fs::temp_directory_path() / ("bayside-scene-bake-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    app::Application::SetPersistentDataPath(home.string());
    SceneManager::RegisterScene("Yard", Yard());
    SceneManager::RegisterScene("Empty", Json{{"objects", Json::array()}});
    Waker::sawHumanoid = Waker::sawCar = false;
    Waker::detour = 0;
  }
  ~SceneBakeTest() override {
    app::Application::SetPersistentDataPath(previous);
    fs::remove_all(home);
  }
  fs::path Folder(const std::string& scene) const { return NavMesh::CacheFolderFor(scene); }

  std::string previous = app::Application::PersistentDataPath();
  fs::path home;
  Runtime rt;
};

TEST_F(SceneBakeTest, EveryAgentTypeIsBakedFromWhatWillWakeBeforeTheFirstObjectWakes) {
  testing_support::LogCapture logs;
  ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
  EXPECT_TRUE(Waker::sawHumanoid);
  EXPECT_TRUE(Waker::sawCar);
  // The wall, asleep when the mesh was made, was in it: the walk goes round it.
  EXPECT_GT(Waker::detour, 21);
  EXPECT_FLOAT_EQ(Walk(Vector3(-10, 0, 0), Vector3(10, 0, 0)), Waker::detour);
  // Nor the wall that stays asleep nor the car's body (it moves) is baked.
  EXPECT_NEAR(Walk(Vector3(-10, 0, -12), Vector3(10, 0, -12)), 20, 0.1f);
  EXPECT_NEAR(Walk(Vector3(-10, 0, 8), Vector3(10, 0, 8)), 20, 0.1f);
  EXPECT_FALSE(NavMesh::loadedFromCache());
  EXPECT_TRUE(logs.Contains("navigation for scene \"Yard\": baked Humanoid, Car"));
  EXPECT_EQ(Files(Folder("Yard")).size(), 2u);
}

TEST_F(SceneBakeTest, ASecondStartLoadsTheCacheAndNewGeometryIsBakedInItsPlace) {
  ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
  const auto baked = Files(Folder("Yard"));
  const float detour = Walk(Vector3(-10, 0, 0), Vector3(10, 0, 0));
  {
    testing_support::LogCapture logs;
    ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
    EXPECT_TRUE(Waker::sawHumanoid && Waker::sawCar);
    EXPECT_TRUE(NavMesh::loadedFromCache());
    EXPECT_TRUE(logs.Contains("loaded Humanoid, Car from the cache"));
    EXPECT_FLOAT_EQ(Walk(Vector3(-10, 0, 0), Vector3(10, 0, 0)), detour);
    EXPECT_EQ(Files(Folder("Yard")), baked);
  }
  // The wall moved: baked again, and the old geometry's files go.
  SceneManager::RegisterScene("Yard", Yard(4));
  ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
  EXPECT_FALSE(NavMesh::loadedFromCache());
  EXPECT_NEAR(Walk(Vector3(-2, 0, 0), Vector3(2, 0, 0)), 4, 0.1f);
  const auto rebaked = Files(Folder("Yard"));
  ASSERT_EQ(rebaked.size(), 2u);
  for (const auto& f : rebaked) EXPECT_EQ(std::find(baked.begin(), baked.end(), f), baked.end()) << f;
}

TEST_F(SceneBakeTest, AnotherGeometrysCacheUnderTheScenesNameIsBakedOver) {
  ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
  const float detour = Walk(Vector3(-10, 0, 0), Vector3(10, 0, 0));
  // The same yard without its wall, cached as its own scene.
  Json open = Yard();
  open["objects"].erase(2);
  SceneManager::RegisterScene("Open", open);
  ASSERT_NE(SceneManager::LoadNow("Open"), nullptr);
  // Its files copied over the yard's, type for type: sound files, of the same settings, of other geometry.
  for (const auto& mine : Files(Folder("Yard")))
    for (const auto& theirs : Files(Folder("Open")))
      if (TypeOf(mine) == TypeOf(theirs)) fs::copy_file(theirs, mine, fs::copy_options::overwrite_existing);
  testing_support::LogCapture logs;
  ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
  EXPECT_FALSE(NavMesh::loadedFromCache());
  EXPECT_TRUE(logs.Contains("could not be read; baking again"));
  EXPECT_FLOAT_EQ(Walk(Vector3(-10, 0, 0), Vector3(10, 0, 0)), detour);
  // Written over with the yard's own.
  ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
  EXPECT_TRUE(NavMesh::loadedFromCache());
}

TEST_F(SceneBakeTest, ABackgroundLoadBakesWhileTheFramesGoOnAndItsProgressCountsTheBake) {
  SceneManager::LoadNow("Empty");
  auto op = SceneManager::LoadSceneAsync("Yard");
  std::vector<float> progress;
  int framesBaking = 0, frames = 0;
  // Frames take microseconds here while the bake's threads share a loaded
  // machine: the wait is bounded in time, not in frames.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!op->isDone && std::chrono::steady_clock::now() < giveUp) {
    rt.Step();
    ++frames;
    progress.push_back(op->progress);
    if (op->progress > 0.9f && !op->isDone && !NavMesh::HasData()) ++framesBaking;
  }
  ASSERT_TRUE(op->isDone && !op->failed) << op->error;
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(framesBaking, 1) << "the frames went on while the mesh baked";
  EXPECT_TRUE(Waker::sawHumanoid && Waker::sawCar);
  EXPECT_GT(Waker::detour, 21);
}

// Scripted runs count frames: with the bake held in its frame, no frame passes
// while the mesh is made elsewhere, whatever the machine's speed.
TEST_F(SceneBakeTest, ABackgroundLoadThatFinishesItsBakeInTheFrameNeverShowsAFrameWithoutTheMesh) {
  SceneManager::LoadNow("Empty");
  SceneManager::SetFinishStartWorkInFrame(true);
  auto op = SceneManager::LoadSceneAsync("Yard");
  int framesBaking = 0, frames = 0;
  while (!op->isDone && frames < 2000) {
    rt.Step();
    ++frames;
    if (op->progress > 0.9f && !op->isDone && !NavMesh::HasData()) ++framesBaking;
  }
  SceneManager::SetFinishStartWorkInFrame(false);
  ASSERT_TRUE(op->isDone && !op->failed) << op->error;
  // At most the frame that ends with the builders: the next one bakes and wakes
  // (without the hold, a couple of hundred frames go by here).
  EXPECT_LE(framesBaking, 1);
  EXPECT_TRUE(NavMesh::HasData());
  EXPECT_TRUE(Waker::sawHumanoid && Waker::sawCar);
}

TEST_F(SceneBakeTest, TheMeshGoesWithItsSceneAndAnotherSceneAsksForNone) {
  ASSERT_NE(SceneManager::LoadNow("Yard"), nullptr);
  ASSERT_TRUE(NavMesh::HasData());
  SceneManager::RegisterScene("Unbaked", Yard(0, false));
  ASSERT_NE(SceneManager::LoadNow("Unbaked"), nullptr);
  EXPECT_FALSE(Waker::sawHumanoid);
  EXPECT_FALSE(NavMesh::HasData());
  EXPECT_FALSE(fs::exists(Folder("Unbaked")));
}

TEST_F(SceneBakeTest, AFlagThatIsNoBoolIsAnError) {
  Json bad = Yard();
  bad["bakeNavigation"] = "yes";
  SceneManager::RegisterScene("Bad", bad);
  try {
    SceneManager::LoadNow("Bad");
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("bakeNavigation"), std::string::npos) << e.what();
  }
}

}  // namespace
