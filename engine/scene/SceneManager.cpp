#include "engine/scene/SceneManager.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/Codec.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"

#include <map>
#include <stdexcept>

namespace engine {
namespace {

struct Pending {
  enum class Kind { Load, Unload };
  Pending(Kind k, std::string n, LoadSceneMode m, std::shared_ptr<AsyncOperation> o, bool bg)
      : kind(k), name(std::move(n)), mode(m), op(std::move(o)), background(bg) {}
  Kind kind;
  std::string name;
  LoadSceneMode mode;
  std::shared_ptr<AsyncOperation> op;
  bool background;
  int step = 0;
  Json data;
  Scene* scene = nullptr;
  std::vector<std::pair<SceneObject*, bool>> roots;  // built, waiting for activation
};

struct State {
  std::map<std::string, SceneManager::Builder> builders;
  std::map<std::string, Json> codeScenes;
  std::vector<Pending> pending;
  std::vector<std::pair<int, SceneManager::Callback>> loaded, unloaded;
  int nextId = 1;
};
State& S() {
  static State s;
  return s;
}

std::string FileOf(const std::string& name) { return "scenes/" + name + ".json"; }

Json ReadSceneData(const std::string& name) {
  auto& s = S();
  if (auto it = s.codeScenes.find(name); it != s.codeScenes.end()) return it->second;
  auto text = app::Resources::LoadText(FileOf(name));
  if (!text) throw std::runtime_error("no scene named \"" + name + "\"");
  try {
    return Json::parse(*text);
  } catch (const std::exception& e) {
    throw reflect::DataError(FileOf(name) + ": not valid JSON: " + e.what());
  }
}

void Notify(std::vector<std::pair<int, SceneManager::Callback>>& list, const std::string& name) {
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
  const std::string name = scene->name;
  World::Get().RemoveScene(scene);
  Notify(S().unloaded, name);
}

// Builds every object of the scene inactive, and resolves references once all exist.
void Build(Pending& p) {
  auto& w = World::Get();
  const std::string file = FileOf(p.name);
  if (!p.data.is_object()) throw reflect::DataError(file + ": a scene is an object with \"objects\"");
  p.scene = w.CreateScene(p.name);
  reflect::ReadContext ctx;
  ctx.file = file;
  std::vector<std::function<void()>> deferred;
  ctx.deferred = &deferred;
  try {
    if (auto it = p.data.find("objects"); it != p.data.end()) {
      if (!it->is_array()) ctx.Fail("\"objects\" must be a list");
      for (auto& node : *it) {
        bool active = true;
        SceneObject* o = scene::BuildNode(node, p.scene, nullptr, ctx, active);
        p.roots.emplace_back(o, active);
      }
    }
    for (auto& d : deferred) d();
  } catch (...) {
    w.RemoveScene(p.scene);
    p.scene = nullptr;
    throw;
  }
}

void Activate(Pending& p) {
  auto& w = World::Get();
  auto& s = S();
  if (p.mode == LoadSceneMode::Single) {
    for (Scene* old : w.scenes())
      if (old != p.scene && old != w.persistentScene()) UnloadNow(old);
  }
  p.scene->isLoaded = true;
  if (p.mode == LoadSceneMode::Single || !w.activeScene()) w.SetActiveScene(p.scene);
  if (p.mode == LoadSceneMode::Single) Time::Driver::MarkLevelLoaded();
  p.scene->loadedAt = Time::time();
  // Code-side builders add their parts before anything wakes.
  if (auto it = p.data.find("builders"); it != p.data.end() && it->is_array()) {
    for (auto& b : *it) {
      const std::string bn = b.get<std::string>();
      auto found = s.builders.find(bn);
      if (found == s.builders.end()) throw reflect::DataError(FileOf(p.name) + ": unknown scene builder \"" + bn + "\"");
      Scene* prev = w.activeScene();
      w.SetActiveScene(p.scene);
      found->second(*p.scene);
      w.SetActiveScene(prev);
    }
  }
  for (auto& [o, active] : p.roots)
    if (o->Alive()) o->SetActive(active);
  p.op->progress = 1;
  p.op->isDone = true;
  Notify(s.loaded, p.name);
}

// Advances one pending operation; true when it is finished.
bool Advance(Pending& p) {
  auto& w = World::Get();
  if (p.kind == Pending::Kind::Unload) {
    if (Scene* sc = w.FindScene(p.name)) UnloadNow(sc);
    p.op->progress = 1;
    p.op->isDone = true;
    return true;
  }
  if (p.step == 0) {
    p.data = ReadSceneData(p.name);
    p.op->progress = 0.3f;
    p.step = 1;
    if (p.background) return false;
  }
  if (p.step == 1) {
    Build(p);
    p.op->progress = 0.9f;
    p.step = 2;
    if (p.background) return false;
  }
  if (!p.op->allowSceneActivation) return false;
  Activate(p);
  return true;
}

}  // namespace

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  if (!Exists(name)) throw std::runtime_error("no scene named \"" + name + "\"");
  S().pending.emplace_back(Pending::Kind::Load, name, mode, std::make_shared<AsyncOperation>(), false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!Exists(name)) throw std::runtime_error("no scene named \"" + name + "\"");
  auto op = std::make_shared<AsyncOperation>();
  S().pending.emplace_back(Pending::Kind::Load, name, mode, op, true);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  S().pending.emplace_back(Pending::Kind::Unload, name, LoadSceneMode::Additive, op, true);
  return op;
}

Scene* SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
  Pending p(Pending::Kind::Load, name, mode, std::make_shared<AsyncOperation>(), false);
  Advance(p);
  return p.scene;
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene(); }

bool SceneManager::SetActiveScene(const std::string& name) {
  Scene* s = World::Get().FindScene(name);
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

void SceneManager::RegisterBuilder(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }
void SceneManager::RegisterScene(const std::string& name, const Json& data) { S().codeScenes[name] = data; }

void SceneManager::ProcessPending() {
  auto& s = S();
  // Only what was queued before this pass; loads queued by hooks wait a frame.
  const size_t n = s.pending.size();
  for (size_t i = 0; i < n && i < s.pending.size();) {
    bool finished = true;
    try {
      finished = Advance(s.pending[i]);
    } catch (const std::exception& e) {
      log::Error("loading scene \"{}\" failed: {}", s.pending[i].name, e.what());
      s.pending[i].op->isDone = true;
      finished = true;
    }
    if (finished) s.pending.erase(s.pending.begin() + static_cast<long>(i));
    else ++i;
  }
}

void SceneManager::Reset() {
  auto& s = S();
  s.pending.clear();
  s.loaded.clear();
  s.unloaded.clear();
  s.codeScenes.clear();
  Templates::Clear();
}

}  // namespace engine
