#pragma once
// Moves and turns transforms over short times, one physics step at a time:
// the vault's turn to face the wall and the climb's slide over the top edge.
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class Tweener : public engine::Behaviour {
 public:
  using OnFinish = std::function<void()>;

  struct Tween {
    // Held weakly: a tween whose object is destroyed is dropped, callback and all.
    engine::Ref<engine::SceneObject> Transform;
    float Time = 0;
    float Timeout = 0;
    OnFinish callback;
    virtual ~Tween() = default;
    // Advances by dt and poses the transform; true once the time is used up.
    virtual bool Advance(float dt) = 0;
  };
  struct TweenPos : Tween {
    engine::Vector3 StartPos{0, 0, 0}, TargetPos{0, 0, 0};
    bool Advance(float dt) override;
  };
  struct TweenRot : Tween {
    engine::Quaternion StartRot{1, 0, 0, 0}, TargetRot{1, 0, 0, 0};
    bool Advance(float dt) override;
  };

  // The registered tweener, else a new one named "Tweener" under the camera rig
  // (or at the scene's root when there is no rig).
  static Tweener* Instance();

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  void MoveTo(engine::Transform* trans, const engine::Vector3& targetPos, float time, OnFinish onFinish = {});
  void RotateTo(engine::Transform* trans, const engine::Quaternion& rot, float time, OnFinish onFinish = {});

  int Count() const { return static_cast<int>(tweens.size()); }
  // Whether a tween is moving or turning this object.
  bool IsTweening(const engine::SceneObject* o) const;

 private:
  std::vector<std::unique_ptr<Tween>> tweens;
  std::vector<std::unique_ptr<Tween>> finishedTweens;
};
