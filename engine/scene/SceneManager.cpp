/*
 * Queues scene loads and unloads and carries them out in ProcessPending, which the runtime calls
 * near the end of a frame. A load is a Pending that Step moves one piece at a time: read and check
 * the data, build the roots, resolve references, wait for permission, run the builders, wake the
 * roots. Background loads spread these pieces over frames within a time budget, while LoadScene
 * and LoadNow run them in one go through RunToEnd. The queue, callbacks, builders and scenes
 * registered from code live in one static State.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/DataFile.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// The order matters: UpdateProgress and Step compare with Hold to tell the building half of a load
// from the waking half.
enum class Stage { Read, Build, Resolve, Hold, Builders, Wake };
// More asks for another call, Hold means the load waits for allowSceneActivation and has not
// moved, Finished lets the entry leave the queue.
enum class StepResult { More, Hold, Finished };

struct Pending {
  enum class Kind { Load, Unload };
  Pending(Kind k, std::string n, LoadSceneMode m, std::shared_ptr<AsyncOperation> o, bool bg)
      : kind(k), name(std::move(n)), mode(m), op(std::move(o)), background(bg) {}
  Kind kind;
  std::string name;
  LoadSceneMode mode;
  std::shared_ptr<AsyncOperation> op;
  bool background;

  Stage stage = Stage::Read;
  Json data;
  Scene* scene = nullptr;
  // Counts roots in Build, names in Builders and roots again in Wake, so it goes back to 0 before
  // each of the last two.
  size_t next = 0;                                       // the next piece of the current stage
  // Held by Ref because builders and waking objects run in between and may destroy a root; Wake
  // tests each one before use.
  std::vector<std::pair<Ref<SceneObject>, bool>> roots;  // built, with their own active flags
  std::vector<std::function<void()>> deferred;           // references, once every root exists
  std::vector<std::string> builders;
  SceneManager::BuildStep step;  // the running builder's
  size_t buildPieces = 1, buildDone = 0, wakePieces = 1, wakeDone = 0;
};

struct State {
  std::map<std::string, SceneManager::SteppedBuilder> builders;
  std::map<std::string, Json> codeScenes;
  // Owned one by one: a load's read context points into its own entry across frames.
  std::vector<std::unique_ptr<Pending>> pending;
  std::vector<std::pair<int, SceneManager::Callback>> loaded, unloaded;
  // Shared by both callback lists and not rewound by Reset, so an id kept from an earlier run does
  // not match a newer callback.
  int nextId = 1;
  double budget = SceneManager::kDefaultLoadBudget;
};
State& S() {
  static State s;
  return s;
}

std::string FileOf(const std::string& name) { return "scenes/" + name + ".json"; }

const char* const kSceneKeys[] = {"name", "builders", "objects", "comment"};

Json ReadSceneData(const std::string& name) {
  auto& s = S();
  // A scene registered from code wins over a file of the same name.
  if (auto it = s.codeScenes.find(name); it != s.codeScenes.end()) return it->second;
  auto text = app::Resources::LoadText(FileOf(name));
  if (!text) throw reflect::DataError("no scene named \"" + name + "\" (no data/" + FileOf(name) + ")");
  return reflect::ParseDataText(*text, FileOf(name));
}

// The scene file's own keys, before anything is built from it.
void CheckSceneData(Pending& p) {
  reflect::ReadContext ctx;
  ctx.file = FileOf(p.name);
  if (!p.data.is_object()) ctx.Fail("a scene is an object with \"objects\"");
  if (const std::string* key = reflect::FindUnknownKey(p.data, kSceneKeys)) {
    ctx.field = *key;
    reflect::FailUnknownKey(ctx, *key, kSceneKeys);
  }
  if (auto it = p.data.find("name"); it != p.data.end() && !it->is_string()) {
    ctx.field = "name";
    ctx.Fail("expected a text");
  }
  if (auto it = p.data.find("objects"); it != p.data.end() && !it->is_array()) {
    ctx.field = "objects";
    ctx.Fail("expected a list of objects");
  }
  if (auto it = p.data.find("builders"); it != p.data.end()) {
    ctx.field = "builders";
    if (!it->is_array()) ctx.Fail("expected a list of builder names");
    for (auto& b : *it) {
      if (!b.is_string()) ctx.Fail("expected a builder name");
      const std::string bn = b.get<std::string>();
      // Caught while reading, before Step creates the scene, so a misspelt builder leaves nothing
      // to remove. A name listed twice is kept twice and its builder runs twice.
      if (!S().builders.count(bn)) ctx.Fail("unknown scene builder \"" + bn + "\"");
      p.builders.push_back(bn);
    }
  }
}

const Json* Objects(const Pending& p) {
  auto it = p.data.find("objects");
  return it == p.data.end() ? nullptr : &*it;
}

void Notify(std::vector<std::pair<int, SceneManager::Callback>>& list, const std::string& name) {
  // The copy lets a callback add or remove callbacks without upsetting the loop. One removed
  // during the pass is still called in it, and one added waits for the next event.
  auto copy = list;
  for (auto& [id, cb] : copy) {
    try {
      cb(name);
    } catch (const std::exception& e) {
      log::Error("scene callback for \"{}\" failed: {}", name, e.what());
    }
  }
}

void UnloadNow(Scene* scene) {
  // Copied first, because the scene is not to be touched after RemoveScene. The callbacks run when
  // it has already left the world.
  const std::string name = scene->name;
  World::Get().RemoveScene(scene);
  Notify(S().unloaded, name);
}

// Building fills 0 to 0.9 and waking the rest. Two roots without builders give 4 build and 3 wake
// pieces: 0.225, 0.45, 0.675, 0.9, then 0.933, 0.967, and Step sets 1 itself. With no roots and no
// builders the activation alone would reach 1 before the load is finished, hence the cap.
void UpdateProgress(Pending& p) {
  if (p.stage <= Stage::Hold)
    p.op->progress = 0.9f * static_cast<float>(p.buildDone) / static_cast<float>(p.buildPieces);
  else
    p.op->progress = 0.9f + 0.1f * static_cast<float>(p.wakeDone) / static_cast<float>(p.wakePieces);
  // Only a finished load shows 1.
  p.op->progress = std::min(p.op->progress, 0.99f);
}

// Runs fn with the loading scene active, so that objects made in code land in it.
template <class F>
auto InScene(Scene* scene, F&& fn) {
  auto& w = World::Get();
  Scene* prev = w.activeScene();
  w.SetActiveScene(scene);
  // A destructor does the restoring, so the earlier scene becomes active again even when fn
  // throws.
  struct Restore {
    World& w;
    Scene* prev;
    ~Restore() { w.SetActiveScene(prev); }
  } restore{w, prev};
  return fn();
}

// Old scenes go first, so their unloaded callbacks run while the new scene is not yet marked as
// loaded. An additive load takes over as the active scene only when there is none.
void BeginActivation(Pending& p) {
  auto& w = World::Get();
  if (p.mode == LoadSceneMode::Single) {
    // Scenes still being built by other loads are not loaded yet, and stay.
    for (Scene* old : w.scenes())
      if (old != p.scene && old != w.persistentScene() && old->isLoaded) UnloadNow(old);
  }
  p.scene->isLoaded = true;
  if (p.mode == LoadSceneMode::Single || !w.activeScene()) w.SetActiveScene(p.scene);
  if (p.mode == LoadSceneMode::Single) Time::Driver::MarkLevelLoaded();
  p.scene->loadedAt = Time::time();
}

// One piece of a load's work.
StepResult Step(Pending& p, const LoadBudget& budget) {
  auto& w = World::Get();
  switch (p.stage) {
    case Stage::Read: {
      p.data = ReadSceneData(p.name);
      CheckSceneData(p);
      const Json* objects = Objects(p);
      const size_t roots = objects ? objects->size() : 0;
      // Build pieces are the read, each root and the resolve; wake pieces are the activation, each
      // builder and each root.
      p.buildPieces = roots + 2;
      p.wakePieces = roots + p.builders.size() + 1;
      p.scene = w.CreateScene(p.name);
      p.stage = roots ? Stage::Build : Stage::Resolve;
      break;
    }
    case Stage::Build: {
      const Json& node = (*Objects(p))[p.next];
      reflect::ReadContext ctx;
      ctx.file = FileOf(p.name);
      ctx.deferred = &p.deferred;
      bool active = true;
      try {
        // The root's own flag comes back through active and is only stored here; Wake applies it
        // once references are resolved and builders have run.
        SceneObject* o = scene::BuildNode(node, p.scene, nullptr, ctx, active);
        p.roots.emplace_back(Ref<SceneObject>(o), active);
      } catch (const Json::exception& e) {
        ctx.Fail(std::string("unexpected data (") + e.what() + ")");
      }
      if (++p.next == Objects(p)->size()) p.stage = Stage::Resolve;
      break;
    }
    case Stage::Resolve:
      for (auto& d : p.deferred) d();
      p.deferred.clear();
      p.stage = Stage::Hold;
      break;
    case Stage::Hold:
      // Returns before the counting below, so a held load stays at 0.9 however often it is polled.
      if (!p.op->allowSceneActivation) return StepResult::Hold;
      BeginActivation(p);
      p.next = 0;
      p.stage = Stage::Builders;
      break;
    case Stage::Builders:
      // Code-side builders add their parts before anything from the file wakes.
      if (p.next < p.builders.size()) {
        // A builder returns a step to be called until it gives true, or an empty one if its work
        // is already done. The step is kept in p across frames, and clearing it below lets the
        // next builder start.
        if (!p.step) p.step = InScene(p.scene, [&] { return S().builders.at(p.builders[p.next])(*p.scene); });
        if (p.step && !InScene(p.scene, [&] { return p.step(budget); }))
          return StepResult::More;  // a builder's share of the progress comes when it is done
        p.step = nullptr;
        ++p.next;
        break;
      }
      // Falls through so that the switch of stage does not use up a piece that wakePieces has not
      // counted.
      p.next = 0;
      p.stage = Stage::Wake;
      [[fallthrough]];
    case Stage::Wake:
      if (p.next < p.roots.size()) {
        auto& [o, active] = p.roots[p.next++];
        if (o) o->SetActive(active);
      }
      // Tested in the same piece as the last root, which also ends a load without roots. The
      // operation is marked done before the callbacks, so they see it finished.
      if (p.next == p.roots.size()) {
        p.op->progress = 1;
        p.op->isDone = true;
        Notify(S().loaded, p.name);
        return StepResult::Finished;
      }
      break;
  }
  // The stage may have just changed: the piece that leaves Hold is counted as waking, while the
  // one that enters it still counts as building.
  if (p.stage <= Stage::Hold)
    ++p.buildDone;
  else
    ++p.wakeDone;
  UpdateProgress(p);
  return StepResult::More;
}

StepResult StepUnload(Pending& p) {
  // A name that matches no scene is no error; the operation simply ends as done.
  if (Scene* sc = World::Get().FindScene(p.name)) UnloadNow(sc);
  p.op->progress = 1;
  p.op->isDone = true;
  return StepResult::Finished;
}

// A load that failed leaves no half-built scene behind.
void Abandon(Pending& p, const std::string& error) {
  // Removed directly and not through UnloadNow, so the unloaded callbacks do not hear of a scene
  // that failed to load.
  if (p.scene) World::Get().RemoveScene(p.scene);
  p.scene = nullptr;
  p.op->failed = true;
  p.op->error = error;
  p.op->isDone = true;
}

StepResult RunToEnd(Pending& p) {
  const LoadBudget unlimited = LoadBudget::Unlimited();
  StepResult r;
  do r = Step(p, unlimited);
  while (r == StepResult::More);
  return r;
}

}  // namespace

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  // An unknown name throws here, at the caller. Later failures, such as bad data, appear only in
  // the log, since nobody else holds this operation.
  if (!Exists(name)) throw std::runtime_error("no scene named \"" + name + "\"");
  S().pending.push_back(
      std::make_unique<Pending>(Pending::Kind::Load, name, mode, std::make_shared<AsyncOperation>(), false));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  // Unlike LoadScene, this reports an unknown name through an operation that is already done and
  // failed, so callers must check failed as well as isDone.
  if (!Exists(name)) {
    op->failed = true;
    op->error = "no scene named \"" + name + "\"";
    op->isDone = true;
    log::Error("loading scene \"{}\" failed: {}", name, op->error);
    return op;
  }
  S().pending.push_back(std::make_unique<Pending>(Pending::Kind::Load, name, mode, op, true));
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  S().pending.push_back(std::make_unique<Pending>(Pending::Kind::Unload, name, LoadSceneMode::Additive, op, true));
  return op;
}

// Bypasses the queue: builders, waking and loaded callbacks all run before it returns. A failure
// removes the partly built scene and is thrown on to the caller.
Scene* SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
  Pending p(Pending::Kind::Load, name, mode, std::make_shared<AsyncOperation>(), false);
  try {
    RunToEnd(p);
  } catch (const std::exception& e) {
    Abandon(p, e.what());
    throw;
  }
  return p.scene;
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene(); }

bool SceneManager::SetActiveScene(const std::string& name) {
  Scene* s = World::Get().FindScene(name);
  // A scene still being built can be found by name but is refused until its activation.
  if (!s || !s->isLoaded) return false;
  World::Get().SetActiveScene(s);
  return true;
}

Scene* SceneManager::GetSceneByName(const std::string& name) { return World::Get().FindScene(name); }

bool SceneManager::IsLoaded(const std::string& name) {
  Scene* s = World::Get().FindScene(name);
  return s && s->isLoaded;
}

bool SceneManager::Exists(const std::string& name) {
  // The name becomes part of a file path, so separators and ".." are refused: "a/b" does not exist
  // even if a scene was registered under it.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  return S().codeScenes.count(name) || app::Resources::Exists(FileOf(name));
}

int SceneManager::AddSceneLoaded(Callback cb) {
  S().loaded.emplace_back(S().nextId, std::move(cb));
  return S().nextId++;
}
void SceneManager::RemoveSceneLoaded(int id) {
  std::erase_if(S().loaded, [id](auto& p) { return p.first == id; });
}
int SceneManager::AddSceneUnloaded(Callback cb) {
  S().unloaded.emplace_back(S().nextId, std::move(cb));
  return S().nextId++;
}
void SceneManager::RemoveSceneUnloaded(int id) {
  std::erase_if(S().unloaded, [id](auto& p) { return p.first == id; });
}

void SceneManager::RegisterBuilder(const std::string& name, Builder builder) {
  // Wraps a plain builder as a stepped one: all its work happens in the first call, and the empty
  // step tells Step that it is done.
  RegisterSteppedBuilder(name, [builder = std::move(builder)](Scene& scene) -> BuildStep {
    builder(scene);
    return nullptr;
  });
}
void SceneManager::RegisterSteppedBuilder(const std::string& name, SteppedBuilder builder) {
  S().builders[name] = std::move(builder);
}
void SceneManager::RegisterScene(const std::string& name, const Json& data) {
  // Checked before the copy: copying a value thousands of levels deep recurses as deep.
  reflect::CheckDataDepth(data, FileOf(name));
  S().codeScenes[name] = data;
}

// A negative budget becomes 0, which still lets one background piece through per frame.
void SceneManager::SetLoadBudget(double seconds) { S().budget = std::max(0.0, seconds); }
double SceneManager::loadBudget() { return S().budget; }

void SceneManager::ProcessPending() {
  auto& s = S();
  // One deadline for the whole pass. Loads that are not in the background ignore it, but the time
  // they take counts against it.
  const auto budget =
      LoadBudget::Until(LoadBudget::Clock::now() + std::chrono::duration_cast<LoadBudget::Clock::duration>(
                                                       std::chrono::duration<double>(s.budget)));
  bool worked = false;  // every frame moves the first waiting background load by at least one piece
  // Only what was queued before this pass; loads queued by hooks wait a frame.
  size_t n = s.pending.size();
  for (size_t i = 0; i < n && i < s.pending.size();) {
    Pending& p = *s.pending[i];
    StepResult r = StepResult::More;
    try {
      if (p.kind == Pending::Kind::Unload) {
        r = StepUnload(p);
      } else if (!p.background) {
        r = RunToEnd(p);
      } else {
        // The first piece runs even when the budget is spent. A load on hold leaves worked false,
        // so the next background load in the queue gets that piece instead.
        while (!(worked && budget.Spent())) {
          r = Step(p, budget);
          if (r == StepResult::Hold) break;
          worked = true;
          if (r == StepResult::Finished) break;
        }
      }
    } catch (const std::exception& e) {
      log::Error("loading scene \"{}\" failed: {}", p.name, e.what());
      Abandon(p, e.what());
      // A failed entry counts as finished, so it leaves the queue and is not tried again next
      // frame.
      r = StepResult::Finished;
    }
    if (r == StepResult::Finished) {
      s.pending.erase(s.pending.begin() + static_cast<long>(i));
      // Keeps n on the entries queued before the pass: if the first of 3 finishes and its callback
      // queues another, n is 2 and the newcomer at index 2 waits.
      --n;
    } else {
      ++i;
    }
  }
}

// Builders stay registered, but scenes registered from code are dropped. As the Runtime
// constructor calls this, RegisterScene has to come after a Runtime is made. Scenes in the world
// are not touched: Runtime calls this with a fresh world or after the old one is gone.
void SceneManager::Reset() {
  auto& s = S();
  s.pending.clear();
  s.loaded.clear();
  s.unloaded.clear();
  s.codeScenes.clear();
  s.budget = kDefaultLoadBudget;
  Templates::Clear();
  reflect::Assets::Clear();
}

}  // namespace engine
