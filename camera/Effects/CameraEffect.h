#pragma once
// A short procedural disturbance laid over the camera after the active mode has
// posed it: the common timing and the fade in and out that every effect shares.
#include "engine/object/Behaviour.h"
#include "engine/render/Camera.h"

namespace Game::Character::CameraEffects {

enum class Type : int { Explosion = 0, Stomp = 1, Earthquake = 2, Yes = 3, No = 4, FireKick = 5, SprintShake = 6 };
enum class FadeState : int { FadeIn = 0, Full = 1, FadeOut = 2 };

class CameraEffect : public engine::Behaviour {
 public:
  bool Loop = false;
  float Length = 1;
  float FadeIn = 0.5f;
  float FadeOut = 0.5f;
  float timeout = 0;
  float timeoutNormalized = 0;
  float fadeInNormalized = 0;
  float fadeOutNormalized = 0;
  FadeState fadeState = FadeState::FadeIn;

  bool Playing() const { return playing_; }
  void SetPlaying(bool playing) { playing_ = playing; }

  // An effect placed on the manager's object in the editor joins the manager here;
  // one made by the manager's Create is already registered and initialised.
  void OnEnable() override;

  virtual void Init();
  virtual void OnPlay() {}
  virtual void OnStop() {}
  virtual void OnUpdate() {}
  // The camera was posed afresh since the last frame (the mode re-posed it), so
  // the rotation offset this effect left on it is gone already.
  virtual void OnCameraReposed() {}

  void Play();
  void Stop();
  void Delete();
  // The timing step of one frame (game time: a paused game freezes the effect).
  void PostUpdate();

  engine::Camera* GetCamera() const { return camera_.Get(); }
  bool Initialised() const { return initialised_; }

 protected:
  // The fade shaping of a value: eased in while fading in, eased out while fading out.
  float RampIn(float v) const;
  float RampOut(float v) const;
  float Faded(float v) const;
  // The share of an offset the fades let through: 1 at full strength.
  float FadeFactor() const { return Faded(1.0f); }

  engine::Ref<engine::Camera> camera_;

 private:
  bool playing_ = false;
  bool initialised_ = false;
};

}  // namespace Game::Character::CameraEffects
