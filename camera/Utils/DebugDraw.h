#pragma once
// Coloured spheres shown for a number of frames, for looking at points the
// camera code computes. At most 20 exist; they are made on first use and only
// hidden afterwards, and a 21st visible one takes the place of the one with
// the fewest frames left.
#include <array>

#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

namespace Game::Character::Utils {

class DebugDraw : public engine::Behaviour {
 public:
  static constexpr int MaxObjects = 20;
  // Shows or hides every debug shape.
  static inline bool Enabled = true;

  struct DbgObject {
    engine::Ref<engine::SceneObject> obj;
    int timer = 0;  // frames left to show
  };

  // The registered one, else a new "DebugDraw" under the camera root.
  static DebugDraw* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // A sphere of diameter `scale` at pos, shown for `time` frames.
  void Sphere(const engine::Vector3& pos, float scale, const engine::Color& color, int time);

  engine::SceneObject* debugRoot() const { return debugRoot_.Get(); }
  const std::array<DbgObject, MaxObjects>& dbgObjects() const { return dbgObjects_; }

 private:
  static inline DebugDraw* instance_ = nullptr;
  // A child of the singleton's object, so that switching the shapes off does
  // not switch off the update that would switch them on again.
  engine::Ref<engine::SceneObject> debugRoot_;
  std::array<DbgObject, MaxObjects> dbgObjects_;
};

}  // namespace Game::Character::Utils
