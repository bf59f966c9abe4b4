#include "engine/object/SceneObject.h"

#include "engine/object/Layers.h"
#include "engine/object/World.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace engine {

SceneObject::SceneObject(std::string n, Scene* scene) : name(std::move(n)), scene_(scene), transform_(this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(std::string_view layerName) {
  const int l = Layers::NameToLayer(layerName);
  if (l < 0) throw std::runtime_error("unknown layer \"" + std::string(layerName) + "\" on object \"" + name + "\"");
  layer_ = l;
}

Scene* SceneObject::scene() const { return scene_; }

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void SceneObject::RefreshActive() {
  const Transform* p = transform_.parent();
  const bool should = !isTemplate_ && !destroying_ && activeSelf_ &&
                      (p ? p->gameObject()->activeInHierarchy_ : true);
  if (should == activeInHierarchy_) return;
  activeInHierarchy_ = should;
  auto& w = World::Get();
  // Index loops: hooks may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroying_ && should) continue;
    if (should) w.Activate(c);
    else w.Deactivate(c);
    if (activeInHierarchy_ != should) return;  // a hook flipped us again; that call finished the job
  }
  for (size_t i = 0; i < transform_.children().size(); ++i) transform_.children()[i]->gameObject()->RefreshActive();
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c, std::type_index type) {
  Component* raw = c.get();
  Attach(std::move(c), type);
  return raw;
}

void SceneObject::Attach(std::unique_ptr<Component> c, std::type_index type) {
  auto& w = World::Get();
  Component* raw = c.get();
  raw->owner_ = this;
  raw->executionOrder_ = World::ExecutionOrderOf(type);
  raw->seq_ = w.nextSeq_++;
  components_.push_back(std::move(c));
  if (activeInHierarchy_) w.Activate(raw);
}

void SceneObject::OnParentChanged(bool wasRoot) {
  auto& w = World::Get();
  Transform* parent = transform_.parent();
  // A root that gets a parent is most often one made a moment ago, at the end of the list.
  if (wasRoot && parent && scene_) {
    auto& roots = scene_->roots;
    if (auto it = std::find(roots.rbegin(), roots.rend(), this); it != roots.rend()) roots.erase(std::next(it).base());
  }
  Scene* newScene = parent ? parent->root()->gameObject()->scene_ : scene_;
  const bool tmpl = newScene == w.templates_;
  // The whole subtree moves with us (recursion: re-parenting is on the pool's path and allocates nothing).
  struct Walk {
    static void Set(SceneObject* o, Scene* s, bool t) {
      o->scene_ = s;
      o->isTemplate_ = t;
      for (auto* c : o->transform_.children()) Set(c->gameObject(), s, t);
    }
  };
  Walk::Set(this, newScene, tmpl);
  if (!parent && !wasRoot && scene_) scene_->roots.push_back(this);
  RefreshActive();
}

}  // namespace engine
