#pragma once
// Something in the world that reacts when the hero's rope catches it (a lever,
// a door handle): the drag hands it the hero's object instead of pulling it.
namespace engine {
class SceneObject;
}

class IRopeActivable {
 public:
  virtual ~IRopeActivable() = default;
  virtual void Activate(engine::SceneObject* activator) = 0;
};
