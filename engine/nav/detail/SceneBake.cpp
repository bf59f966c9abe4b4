// The bake a scene's data asks for at its start ("bakeNavigation"): every agent
// type of the navigation data, from the geometry of the world as it will be
// once the scene's objects wake. Types whose geometry is unchanged since the
// last start load from the scene's cache in the user's data folder; the others
// bake side by side on worker threads, while the frames of a background load go
// on (a load inside one call bakes at once).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/detail/NavBake.h"
#include "engine/nav/detail/ParallelFor.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine::nav::detail {
namespace {

using Clock = std::chrono::steady_clock;

class SceneBake {
 public:
  SceneBake(const Scene& scene, const std::vector<SceneObject*>& waking)
      : scene_(scene.name), folder_(NavMesh::CacheFolderFor(scene.name)), world_(NavWorld::Current()),
        started_(Clock::now()) {
    if (!world_) {
      log::Warning("scene \"{}\" asks for its navigation bake, but there is no navigation service", scene_);
      return;
    }
    complete_ = world_->PlanAll(&waking, folder_, plans_);
    for (auto& p : plans_)
      for (int t = 0; t < p->tileCount(); ++t) jobs_.emplace_back(p.get(), t);
    workers_ = WorkerCount(world_->agentTypes.front().bakeThreads, static_cast<int>(jobs_.size()));
  }
  ~SceneBake() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
  }
  SceneBake(const SceneBake&) = delete;
  SceneBake& operator=(const SceneBake&) = delete;

  bool Step(const LoadBudget& budget) {
    if (done_) return true;
    if (!jobs_.empty()) {
      if (thread_.joinable()) {
        if (budget.limited() && !baked_.load()) return false;
        thread_.join();
      } else if (budget.limited()) {
        thread_ = std::thread([this] {
          RunJobs();
          baked_ = true;
        });
        return false;
      } else {
        RunJobs();
      }
    }
    Finish();
    done_ = true;
    return true;
  }

  float progress() const {
    return jobs_.empty() ? 1.0f : static_cast<float>(tilesDone_.load()) / static_cast<float>(jobs_.size());
  }

 private:
  void RunJobs() {
    ParallelFor(static_cast<int>(jobs_.size()), workers_, [this](int i, int) {
      if (cancel_.load(std::memory_order_relaxed)) return;
      auto& [plan, tile] = jobs_[static_cast<size_t>(i)];
      NavWorld::BakeTile(*plan, tile);
      tilesDone_.fetch_add(1, std::memory_order_relaxed);
    });
  }

  void Finish() {
    NavWorld* w = NavWorld::Current();
    if (!w || w != world_) return;  // the service went while the tiles baked
    std::string loaded, baked, failed;
    const auto add = [](std::string& to, const std::string& name) { to += (to.empty() ? "" : ", ") + name; };
    std::vector<std::string> keep;
    for (auto& p : plans_) {
      const size_t type = static_cast<size_t>(p->settings.agentTypeID);
      const std::string name = type < w->agentTypeNames.size() ? w->agentTypeNames[type] : std::to_string(type);
      const bool cached = p->fromCache;
      keep.push_back(std::filesystem::path(p->cacheFile).filename().string());
      if (!w->FinishBake(*p))
        add(failed, name);
      else
        add(cached ? loaded : baked, name);
    }
    complete_ &= failed.empty();
    w->fromCache = complete_ && baked.empty() && !loaded.empty();
    w->bakedFor = scene_;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    std::string what;
    if (!baked.empty()) what = fmt::format("baked {} on {} threads", baked, workers_);
    if (!loaded.empty()) what += fmt::format("{}loaded {} from the cache", what.empty() ? "" : "; ", loaded);
    if (what.empty()) what = "nothing to walk on";
    log::Info("navigation for scene \"{}\": {} in {:.0f} ms", scene_, what, ms);
    if (!failed.empty()) log::Warning("navigation for scene \"{}\": no mesh for {}", scene_, failed);
    Prune(keep);
  }

  // Meshes of the scene's older geometry are of no more use: only the current ones stay.
  void Prune(const std::vector<std::string>& keep) const {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind("navmesh-", 0) != 0 || std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
      std::error_code gone;
      std::filesystem::remove(it->path(), gone);
    }
  }

  std::string scene_, folder_;
  NavWorld* world_;
  Clock::time_point started_;
  bool complete_ = false, done_ = false;
  int workers_ = 1;
  std::vector<std::unique_ptr<BakePlan>> plans_;
  std::vector<std::pair<BakePlan*, int>> jobs_;
  std::atomic<int> tilesDone_{0};
  std::atomic<bool> cancel_{false}, baked_{false};
  std::thread thread_;
};

[[maybe_unused]] const bool registered = [] {
  SceneManager::SetNavigationBake([](Scene& scene, const std::vector<SceneObject*>& waking) {
    auto bake = std::make_shared<SceneBake>(scene, waking);
    SceneManager::StartWork work;
    work.step = [bake](const LoadBudget& budget) { return bake->Step(budget); };
    work.progress = [bake] { return bake->progress(); };
    return work;
  });
  return true;
}();

}  // namespace
}  // namespace engine::nav::detail
