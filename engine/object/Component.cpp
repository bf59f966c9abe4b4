/*
 * Forwards identity queries to the owning object and turns a change of the enabled flag into the
 * world's activation, go-live and stop-live calls.
 */
#include "engine/object/Component.h"

#include "engine/object/SceneObject.h"
#include "engine/object/World.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view t) const { return owner_->CompareTag(t); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // While the owner is inactive only the flag is stored; RefreshActive hands the component to the
  // world once the object activates.
  if (!owner_ || !owner_->activeInHierarchy() || destroying_) return;
  auto& w = World::Get();
  if (on) {
    if (!awoken_) w.Activate(this);
    else if (!live_) w.GoLive(this);
  } else if (live_) {
    w.StopLive(this);
  }
}

}  // namespace engine
