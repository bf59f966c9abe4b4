#pragma once
// A component with per-frame hooks: Start before its first update, Update every
// frame, FixedUpdate every physics step, LateUpdate after all frame updates,
// the contact, trigger, animator and GUI hooks, and OnApplicationQuit once when
// play ends, before any object is torn down.
#include "engine/object/Component.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
 public:
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}

  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  // Root motion of an animator on the same object: when a behaviour overrides this,
  // the animator hands it the motion instead of moving the transform.
  virtual void OnAnimatorMove() {}
  virtual void OnAnimatorIK(int /*layer*/) {}
  virtual void OnGUI() {}
  // The application is quitting (the quit service, the window's close button, a
  // termination signal or the end of a counted run). Every object still exists,
  // so this is the last chance to save what must survive the run.
  virtual void OnApplicationQuit() {}

  bool started() const { return started_; }

 private:
  friend class World;
  bool started_ = false;
  bool queuedForStart_ = false;
  bool leavingLive_ = false;  // stopped during a teardown batch; out of the live list when it ends
};

}  // namespace engine
