#include "engine/object/World.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace engine {
namespace {
World* current = nullptr;

std::unordered_map<std::type_index, int>& OrderTable() {
  static std::unordered_map<std::type_index, int> t;
  return t;
}

bool Before(const Behaviour* a, const Behaviour* b) {
  if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
  return a->creationSeq() < b->creationSeq();
}
}  // namespace

World::World() {
  if (current) throw std::logic_error("a World already exists");
  current = this;
  templates_ = CreateScene("(templates)");
  templates_->isLoaded = true;
  persistent_ = CreateScene("DontDestroyOnLoad");
  persistent_->isLoaded = true;
  active_ = nullptr;
}

World::~World() {
  // Shut down as play ends: everything gets its disable and destroy hooks.
  std::vector<Scene*> order;
  for (auto& s : sceneStore_)
    if (s.get() != templates_ && s.get() != persistent_) order.push_back(s.get());
  order.push_back(persistent_);
  order.push_back(templates_);
  for (Scene* s : order) DestroyRoots(s);
  objects_.clear();
  current = nullptr;
}

World& World::Get() {
  if (!current) throw std::logic_error("no World exists");
  return *current;
}

bool World::Exists() { return current != nullptr; }

Scene* World::CreateScene(std::string name) {
  auto s = std::make_unique<Scene>();
  s->handle = nextSceneHandle_++;
  s->name = std::move(name);
  Scene* raw = s.get();
  sceneStore_.push_back(std::move(s));
  return raw;
}

void World::RemoveScene(Scene* scene) {
  if (!scene || scene == templates_ || scene == persistent_) return;
  DestroyRoots(scene);
  scene->isLoaded = false;
  std::erase_if(sceneStore_, [&](auto& s) { return s.get() == scene; });
  if (active_ == scene) {
    active_ = nullptr;
    for (auto& s : sceneStore_)
      if (s.get() != templates_ && s.get() != persistent_ && s->isLoaded) {
        active_ = s.get();
        break;
      }
  }
}

Scene* World::FindScene(std::string_view name) const {
  for (auto& s : sceneStore_)
    if (s.get() != templates_ && s->name == name) return s.get();
  return nullptr;
}

std::vector<Scene*> World::scenes() const {
  std::vector<Scene*> out;
  for (auto& s : sceneStore_)
    if (s.get() != templates_ && s.get() != persistent_) out.push_back(s.get());
  out.push_back(persistent_);
  return out;
}

SceneObject* World::CreateObjectIn(std::string name, Scene* scene) {
  auto o = std::make_unique<SceneObject>(std::move(name), scene);
  SceneObject* raw = o.get();
  raw->isTemplate_ = scene == templates_;
  objects_.emplace(raw->GetInstanceID(), std::move(o));
  scene->roots.push_back(raw);
  raw->RefreshActive();
  return raw;
}

SceneObject* World::CreateObject(std::string name, Transform* parent) {
  if (!active_) {
    active_ = CreateScene("Untitled");
    active_->isLoaded = true;
  }
  SceneObject* o = CreateObjectIn(std::move(name), active_);
  if (parent) o->transform()->SetParent(parent, false);
  return o;
}

SceneObject* World::CreateTemplateObject(std::string name) { return CreateObjectIn(std::move(name), templates_); }

void World::Destroy(Object* object) {
  if (!object || !current || !object->Alive()) return;
  if (auto* o = dynamic_cast<SceneObject*>(object)) o->destroying_ = true;
  else if (auto* c = dynamic_cast<Component*>(object)) c->destroying_ = true;
  current->destroyQueue_.emplace_back(object);
}

void World::DestroyImmediate(Object* object) {
  if (!object || !object->Alive()) return;
  if (auto* o = dynamic_cast<SceneObject*>(object)) DestroyObjectNow(o);
  else if (auto* c = dynamic_cast<Component*>(object)) DestroyComponentNow(c);
}

void World::FlushDestroyed() {
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    for (auto& r : batch)
      if (Object* o = r.Get()) DestroyImmediate(o);
  }
}

void World::DestroyObjectNow(SceneObject* o) {
  o->destroying_ = true;
  o->RefreshActive();  // disable hooks for the whole subtree
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{o};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    subtree.push_back(x);
    for (auto* c : x->transform_.children()) stack.push_back(c->gameObject());
  }
  for (SceneObject* x : subtree) {
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component* c = x->components_[i].get();
      c->destroying_ = true;
      if (c->live_) StopLive(c);
      if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
      for (auto& l : onComponentDestroyed) l(c);
      if (auto* b = dynamic_cast<Behaviour*>(c)) std::replace(startQueue_.begin(), startQueue_.end(), b, (Behaviour*)nullptr);
    }
  }
  if (Transform* p = o->transform_.parent()) std::erase(p->children_, &o->transform_);
  else if (o->scene_) RemoveRoot(o->scene_, o);
  o->transform_.parent_ = nullptr;
  for (SceneObject* x : subtree) objects_.erase(x->GetInstanceID());
}

void World::DestroyRoots(Scene* scene) {
  // Erasing the first of n roots n times would move n * n / 2 pointers: each
  // root leaves a hole instead, and the holes go in one pass at the end.
  // Read from the list itself, so that a root a hook destroyed on the way is a hole, never a dangling pointer.
  const size_t n = scene->roots.size();
  const size_t outer = scene->teardownFrom;
  scene->teardownFrom = 0;
  for (size_t i = 0; i < n && i < scene->roots.size(); ++i)
    if (SceneObject* r = scene->roots[i]) DestroyObjectNow(r);
  scene->teardownFrom = outer;
  if (outer == Scene::kNotTearingDown) std::erase(scene->roots, nullptr);
}

void World::RemoveRoot(Scene* scene, SceneObject* o) {
  auto& roots = scene->roots;
  if (scene->teardownFrom == Scene::kNotTearingDown) {
    // Short-lived roots (a shot's effect, a pooled body) sit near the end.
    if (auto it = std::find(roots.rbegin(), roots.rend(), o); it != roots.rend()) roots.erase(std::next(it).base());
    return;
  }
  // Roots go in order, so the one asked for is nearly always the next one.
  auto it = std::find(roots.begin() + static_cast<std::ptrdiff_t>(std::min(scene->teardownFrom, roots.size())),
                      roots.end(), o);
  if (it == roots.end()) it = std::find(roots.begin(), roots.end(), o);
  if (it == roots.end()) return;
  *it = nullptr;
  while (scene->teardownFrom < roots.size() && !roots[scene->teardownFrom]) ++scene->teardownFrom;
}

void World::DestroyComponentNow(Component* c) {
  SceneObject* o = c->owner_;
  c->destroying_ = true;
  if (c->live_) StopLive(c);
  if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  for (auto& l : onComponentDestroyed) l(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) std::replace(startQueue_.begin(), startQueue_.end(), b, (Behaviour*)nullptr);
  std::erase_if(o->components_, [c](auto& p) { return p.get() == c; });
}

void World::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  MoveToScene(object->transform()->root()->gameObject(), persistent_);
}

void World::MoveToScene(SceneObject* object, Scene* scene) {
  if (!object || !scene || object->transform()->parent() || object->scene_ == scene) return;
  if (object->scene_) std::erase(object->scene_->roots, object);
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    x->scene_ = scene;
    for (auto* c : x->transform_.children()) stack.push_back(c->gameObject());
  }
  scene->roots.push_back(object);
}

SceneObject* World::FindAny(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Scene* s : scenes()) {
    for (SceneObject* r : s->roots) {
      if (!r || r->destroying_ || r->name != head) continue;
      if (slash == std::string_view::npos) return r;
      if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
  }
  return nullptr;
}

SceneObject* World::Find(std::string_view path) const {
  if (path.find('/') != std::string_view::npos) {
    SceneObject* o = FindAny(path);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  for (auto& [id, o] : objects_)
    if (!o->isTemplate_ && !o->destroying_ && o->activeInHierarchy_ && o->name == path) return o.get();
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  for (auto& [id, o] : objects_)
    if (!o->isTemplate_ && !o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

void World::SetExecutionOrder(std::type_index type, int order) { OrderTable()[type] = order; }

int World::ExecutionOrderOf(std::type_index type) {
  auto& t = OrderTable();
  auto it = t.find(type);
  return it == t.end() ? 0 : it->second;
}

void World::LogHookError(Component* c, const char* hook, const char* what) {
  log::Error("{}: exception in {}: {}", c && c->owner_ ? c->owner_->name : std::string("?"), hook, what);
}

void World::Activate(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    Guard(c, "Awake", [&] { c->Awake(); });
  }
  if (c->enabled_ && !c->live_ && !c->destroying_ && c->owner_->activeInHierarchy_) GoLive(c);
}

void World::Deactivate(Component* c) {
  if (c->live_) StopLive(c);
}

void World::GoLive(Component* c) {
  c->live_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    AddLive(b);
    if (!b->started_ && !b->queuedForStart_) {
      b->queuedForStart_ = true;
      startQueue_.push_back(b);
    }
  }
  Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void World::StopLive(Component* c) {
  c->live_ = false;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    RemoveLive(b);
    for (auto& l : onBehaviourStopped) l(b);
  }
  Guard(c, "OnDisable", [&] { c->OnDisable(); });
}

void World::AddLive(Behaviour* b) {
  if (iterating_ > 0) {
    pendingLive_.push_back(b);
    return;
  }
  live_.insert(std::upper_bound(live_.begin(), live_.end(), b, Before), b);
}

void World::RemoveLive(Behaviour* b) {
  if (auto it = std::find(pendingLive_.begin(), pendingLive_.end(), b); it != pendingLive_.end()) {
    pendingLive_.erase(it);
    return;
  }
  if (iterating_ > 0 || needsCompact_) {
    auto it = std::find(live_.begin(), live_.end(), b);
    if (it != live_.end()) {
      *it = nullptr;
      needsCompact_ = true;
    }
    return;
  }
  auto it = std::lower_bound(live_.begin(), live_.end(), b, Before);
  if (it != live_.end() && *it == b) live_.erase(it);
}

void World::Compact() {
  if (iterating_ > 0) return;
  if (needsCompact_) {
    std::erase(live_, nullptr);
    needsCompact_ = false;
  }
  if (!pendingLive_.empty()) {
    std::vector<Behaviour*> pending;
    pending.swap(pendingLive_);
    for (Behaviour* b : pending) AddLive(b);
  }
}

template <class F> void World::RunPass(F&& f, const char* hook) {
  Compact();
  ++iterating_;
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = live_[i];
    if (b && b->started_) Guard(b, hook, [&] { f(b); });
  }
  --iterating_;
  Compact();
}

void World::RunStarts() {
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Behaviour* b = startQueue_[i];
    if (!b) continue;
    b->queuedForStart_ = false;
    if (b->live_ && !b->started_) {
      b->started_ = true;
      Guard(b, "Start", [&] { b->Start(); });
    }
  }
  startQueue_.clear();
}

void World::RunFixedUpdates() { RunPass([](Behaviour* b) { b->FixedUpdate(); }, "FixedUpdate"); }
void World::RunUpdates() { RunPass([](Behaviour* b) { b->Update(); }, "Update"); }
void World::RunLateUpdates() { RunPass([](Behaviour* b) { b->LateUpdate(); }, "LateUpdate"); }
void World::RunGUI() { RunPass([](Behaviour* b) { b->OnGUI(); }, "OnGUI"); }

int World::RunApplicationQuit() {
  Compact();
  ++iterating_;
  int heard = 0;
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = live_[i]) {
      Guard(b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
      ++heard;
    }
  --iterating_;
  Compact();
  return heard;
}

}  // namespace engine
