/*
 * Owns the scenes and scene objects and drives component lifecycles from Awake to OnDestroy.
 * Activate and GoLive put a behaviour into the sorted list live_ and queue its Start; RunStarts
 * has to reach it before the update passes will call it. Passes walk live_ by index, so while
 * iterating_ is above zero removals leave nulls and additions wait in pendingLive_ until Compact.
 * Object destruction is batched between BeginTeardown and EndTeardown: hooks run at once, while
 * lists are swept and memory is freed when the outermost batch closes.
 */
#include "engine/object/World.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {
// Set by the constructor and cleared last in the destructor, so hooks that run during shutdown can
// still call Get().
World* current = nullptr;

// Built on first use, so a static initialiser in another source file can register an order safely
// before this file's statics exist.
std::unordered_map<std::type_index, int>& OrderTable() {
  static std::unordered_map<std::type_index, int> t;
  return t;
}

// Lower execution order first, then older first: (order 0, seq 7), (-5, 9), (0, 3) sort as (-5,
// 9), (0, 3), (0, 7). The binary searches on live_ rely on this order and dereference both sides,
// so no null may be in the list then.
bool Before(const Behaviour* a, const Behaviour* b) {
  if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
  return a->creationSeq() < b->creationSeq();
}
}  // namespace

World::World() {
  if (current) throw std::logic_error("a World already exists");
  current = this;
  // Both built-in scenes are made up front because other methods tell them from ordinary scenes by
  // comparing pointers. No scene is active until CreateObject or SetActiveScene supplies one.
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
  // Persistent objects go after the ordinary scenes and templates last, so hooks in ordinary
  // scenes still find the persistent objects.
  order.push_back(persistent_);
  order.push_back(templates_);
  for (Scene* s : order) {
    BeginTeardown();
    // A copy, since hooks may add or move roots. The open batch keeps the memory of objects
    // destroyed meanwhile, so the Alive() test below reads a valid object.
    std::vector<SceneObject*> roots = s->roots;
    for (auto* r : roots)
      if (r->Alive()) DestroyObjectNow(r);
    EndTeardown();
  }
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
  // Handles only count up and are not reused after a scene is removed. isLoaded is left to the
  // caller.
  s->handle = nextSceneHandle_++;
  s->name = std::move(name);
  Scene* raw = s.get();
  sceneStore_.push_back(std::move(s));
  return raw;
}

void World::RemoveScene(Scene* scene) {
  if (!scene || scene == templates_ || scene == persistent_) return;
  BeginTeardown();
  std::vector<SceneObject*> roots = scene->roots;
  for (auto* r : roots)
    if (r->Alive()) DestroyObjectNow(r);
  EndTeardown();
  scene->isLoaded = false;
  std::erase_if(sceneStore_, [&](auto& s) { return s.get() == scene; });
  // Falls back to the earliest created loaded scene that is left. If there is none, active_ stays
  // null and the next CreateObject makes an "Untitled" scene.
  if (active_ == scene) {
    active_ = nullptr;
    for (auto& s : sceneStore_)
      if (s.get() != templates_ && s.get() != persistent_ && s->isLoaded) {
        active_ = s.get();
        break;
      }
  }
}

// The persistent scene can be found by name, the template scene cannot. With duplicate names the
// one created first wins.
Scene* World::FindScene(std::string_view name) const {
  for (auto& s : sceneStore_)
    if (s.get() != templates_ && s->name == name) return s.get();
  return nullptr;
}

// Returns a fresh list, so a caller may add or remove scenes while walking it. isLoaded is not
// consulted.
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
  // Has to precede RefreshActive, which runs once the object is fully registered. scene must not
  // be null.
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
  // The object is first a root of the active scene and gets its parent only afterwards.
  if (parent) o->transform()->SetParent(parent, false);
  return o;
}

SceneObject* World::CreateTemplateObject(std::string name) { return CreateObjectIn(std::move(name), templates_); }

// Marks the target now and tears it down in FlushDestroyed. The mark already hides an object from
// Find and FindWithTag and keeps a component from going live, but OnDisable and OnDestroy wait for
// the flush.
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
    // Swapped out because hooks may queue more; those form the next batch, and the loop goes on
    // until a round adds nothing. The queue holds Refs, so a target that went in the meantime
    // reads as null.
    batch.swap(destroyQueue_);
    BeginTeardown();
    for (auto& r : batch)
      if (Object* o = r.Get()) DestroyImmediate(o);
    EndTeardown();
  }
}

// Tears down an object and all beneath it: disable hooks, then a snapshot of the subtree, then
// doom marks, then OnDestroy. The memory stays until the outermost EndTeardown, so pointers held
// by callers further up the batch remain readable.
void World::DestroyObjectNow(SceneObject* o) {
  if (o->doomed_) return;  // already torn down earlier in this batch
  BeginTeardown();
  o->destroying_ = true;
  o->RefreshActive();  // disable hooks for the whole subtree
  // What is still under it once the disable hooks ran (a hook may have moved a
  // child out, as a tooltip goes home when its target goes).
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{o};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    subtree.push_back(x);
    // Children doomed earlier in the batch are still in this list, as it is pruned only at the
    // end. Parents come before descendants and later siblings first: A with children B and C gives
    // A, C, B.
    for (auto* c : x->transform_.children())
      if (!c->gameObject()->doomed_) stack.push_back(c->gameObject());
  }
  // The whole subtree is marked before the first OnDestroy, so a hook that destroys a relative
  // returns at once instead of tearing it down twice.
  for (SceneObject* x : subtree) {
    x->doomed_ = true;
    for (auto& c : x->components_) c->doomed_ = true;
  }
  for (SceneObject* x : subtree) {
    // By index with the size read again each time, because a hook may add a component and
    // reallocate the vector.
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component* c = x->components_[i].get();
      c->destroying_ = true;
      c->doomed_ = true;  // also one that a hook of its object added meanwhile
      if (c->live_) StopLive(c);
      // A component whose Awake never ran, as on an object that was never active, gets no
      // OnDestroy, though listeners still hear of it.
      if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
      for (auto& l : onComponentDestroyed) l(c);
      if (dynamic_cast<Behaviour*>(c)) doomedBehaviours_ = true;
    }
  }
  // It leaves its parent's or scene's list when the batch ends, each list closing
  // up once; the link upwards goes now.
  if (Transform* p = o->transform_.parent()) {
    doomedParents_.push_back(p);
  } else if (o->scene_) {
    doomedScenes_.push_back(o->scene_);
  }
  o->transform_.parent_ = nullptr;
  o->detached_ = true;
  doomed_.insert(doomed_.end(), subtree.begin(), subtree.end());
  EndTeardown();
}

// Nested batches only lower the count; the outermost one sweeps. The order matters: every sweep
// reads flags through raw pointers, so objects are freed last.
void World::EndTeardown() {
  if (--teardown_ > 0) return;
  if (leavingLive_) {
    leavingLive_ = false;
    auto leaving = [](Behaviour*& b) {
      if (!b || !b->leavingLive_) return false;
      b->leavingLive_ = false;
      return true;
    };
    // During a pass the slots are nulled, since erasing would shift entries under the running
    // index. A behaviour that went live again has had its flag cleared and keeps its slot.
    if (iterating_ > 0) {
      for (auto& b : live_)
        if (leaving(b)) {
          b = nullptr;
          needsCompact_ = true;
        }
    } else {
      std::erase_if(live_, leaving);
    }
  }
  if (doomedBehaviours_) {
    doomedBehaviours_ = false;
    auto gone = [](Behaviour* b) { return b && b->doomed_; };
    std::erase_if(pendingLive_, gone);
    // Nulled, not erased, because RunStarts may be walking this queue by index.
    for (auto& b : startQueue_)
      if (gone(b)) b = nullptr;
  }
  // Removes duplicates first, so a parent that lost 100 children in the batch has its list pruned
  // once, not 100 times.
  auto closeUp = []<class T>(std::vector<T*>& lists, auto&& prune) {
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (T* l : lists) prune(*l);
    lists.clear();
  };
  closeUp(doomedParents_, [](Transform& p) {
    std::erase_if(p.children_, [](Transform* t) { return t->gameObject()->doomed_; });
  });
  closeUp(doomedScenes_, [](Scene& sc) { std::erase_if(sc.roots, [](SceneObject* r) { return r->doomed_; }); });
  std::vector<SceneObject*> doomed;
  // Taken into a local first, so a teardown begun by a destructor would append to doomed_ and not
  // to the vector being walked.
  doomed.swap(doomed_);
  for (SceneObject* x : doomed) objects_.erase(x->GetInstanceID());
}

// Unlike an object, a single component is freed before this returns, even inside a batch. Its raw
// pointers therefore have to leave startQueue_ and live_ here.
void World::DestroyComponentNow(Component* c) {
  if (c->doomed_) return;  // its object's teardown has it
  SceneObject* o = c->owner_;
  c->destroying_ = true;
  if (c->live_) StopLive(c);
  if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  for (auto& l : onComponentDestroyed) l(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    std::replace(startQueue_.begin(), startQueue_.end(), b, (Behaviour*)nullptr);
    // Freed now, so it cannot wait for its batch's sweep.
    if (b->leavingLive_) {
      b->leavingLive_ = false;
      RemoveLiveNow(b);
    }
  }
  std::erase_if(o->components_, [c](auto& p) { return p.get() == c; });
}

// The root moves with everything below it, even when a child is passed in, because only roots can
// change scene.
void World::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  MoveToScene(object->transform()->root()->gameObject(), persistent_);
}

void World::MoveToScene(SceneObject* object, Scene* scene) {
  if (!object || !scene || object->transform()->parent() || object->scene_ == scene) return;
  if (object->scene_) std::erase(object->scene_->roots, object);
  // Descendants get the new scene_ too, but only the root itself is listed in roots.
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    x->scene_ = scene;
    for (auto* c : x->transform_.children()) stack.push_back(c->gameObject());
  }
  scene->roots.push_back(object);
}

// Splits at the first slash: "A/B/C" looks for a root "A" and then "B/C" below it. If that fails,
// the search goes on to the next root named "A". Roots being destroyed are skipped, as they may
// stay listed until their batch ends.
SceneObject* World::FindAny(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Scene* s : scenes()) {
    for (SceneObject* r : s->roots) {
      if (!r || r->destroying_ || r->detached_ || r->name != head) continue;
      if (slash == std::string_view::npos) return r;
      if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
  }
  return nullptr;
}

SceneObject* World::Find(std::string_view path) const {
  if (path.find('/') != std::string_view::npos) {
    SceneObject* o = FindAny(path);
    // Only the first match of the path is tested; if it is inactive the result is null.
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  // A plain name matches at any depth, and objects_ is ordered by instance id, so the lowest id
  // wins.
  for (auto& [id, o] : objects_)
    if (!o->isTemplate_ && !o->destroying_ && o->activeInHierarchy_ && o->name == path) return o.get();
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  for (auto& [id, o] : objects_)
    if (!o->isTemplate_ && !o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

// The table belongs to no World, so orders stay set when one World ends and another begins.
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
    // Set before the hook, so Awake cannot run twice if it causes another activation.
    c->awoken_ = true;
    Guard(c, "Awake", [&] { c->Awake(); });
  }
  // Tested after Awake, which may have disabled or destroyed the component or deactivated its
  // object. A disabled component thus gets Awake but no OnEnable.
  if (c->enabled_ && !c->live_ && !c->destroying_ && c->owner_->activeInHierarchy_) GoLive(c);
}

void World::Deactivate(Component* c) {
  if (c->live_) StopLive(c);
}

void World::GoLive(Component* c) {
  // State and lists are settled before OnEnable, so a hook that disables its own component finds
  // it live and stops it properly.
  c->live_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    AddLive(b);
    // queuedForStart_ stops a behaviour that is toggled off and on before its Start from being
    // queued twice.
    if (!b->started_ && !b->queuedForStart_) {
      b->queuedForStart_ = true;
      startQueue_.push_back(b);
    }
  }
  Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

// The behaviour has left the passes and the listeners have been told by the time OnDisable runs.
void World::StopLive(Component* c) {
  c->live_ = false;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    RemoveLive(b);
    for (auto& l : onBehaviourStopped) l(b);
  }
  Guard(c, "OnDisable", [&] { c->OnDisable(); });
}

void World::AddLive(Behaviour* b) {
  if (b->leavingLive_) {
    b->leavingLive_ = false;  // live again before its batch ended: still in its place
    return;
  }
  if (iterating_ > 0) {
    // Joins at the next Compact, so a behaviour enabled during a pass is first called in a later
    // one.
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
  if (teardown_ > 0) {
    // Swept out with the rest of the batch, in one pass over the list.
    b->leavingLive_ = true;
    leavingLive_ = true;
    return;
  }
  RemoveLiveNow(b);
}

// Nulling keeps indexes steady: at index 2 of [A, B, C, D], removing B gives [A, null, C, D] and
// index 3 is still D. With nulls about, the search must be linear; otherwise the sort order allows
// a binary one.
void World::RemoveLiveNow(Behaviour* b) {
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
  // Nulls go first, because AddLive's binary search would dereference them.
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
  // The count holds for the whole pass, since additions go to pendingLive_ and removals leave
  // nulls.
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = live_[i];
    if (b && b->started_ && !b->leavingLive_) Guard(b, hook, [&] { f(b); });
  }
  --iterating_;
  Compact();
}

void World::RunStarts() {
  // Start may bring further behaviours live; they join the end of the queue and start in this same
  // call.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Behaviour* b = startQueue_[i];
    if (!b) continue;
    b->queuedForStart_ = false;
    // One that is not live is dropped here, and GoLive queues it again when it next goes live.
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

// Guard swallows exceptions, so a behaviour whose hook throws is still counted.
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
