/*
 * Cycles an image through timed sprites in a routine, and separately spins an object every frame.
 * The routine lives only while its component is enabled, and enabling it again starts from the
 * first sprite.
 */
#include "core/front/GifAnimator.h"

#include "engine/object/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

void GifAnimator::GifImage::Reflect(engine::reflect::FieldList<GifImage>& f) {
  f.Field("Frame", &GifImage::Frame);
  f.Field("Delay", &GifImage::Delay);
}

ENGINE_REFLECT(GifAnimator, engine::Behaviour) {
  t.Field("m_TargetImage", &GifAnimator::m_TargetImage);
  t.Field("m_Images", &GifAnimator::m_Images);
  t.Method("PlayGif", &GifAnimator::PlayGif);
}

ENGINE_REFLECT(Rotate, engine::Behaviour) { t.Field("angle", &Rotate::angle); }

// Started by name so that OnDisable can stop it by the same name.
void GifAnimator::OnEnable() { engine::StartRoutine(this, "PlayGif"); }

void GifAnimator::OnDisable() { engine::StopRoutine(this, "PlayGif"); }

engine::Routine GifAnimator::PlayGif() {
  for (;;) {
    for (std::size_t i = 0; i < m_Images.size(); ++i) {
      if (engine::ui::Image* image = m_TargetImage.Get()) image->sprite = m_Images[i].Frame;
      if (m_Images[i].Delay > 0)
        co_await engine::WaitForSecondsRealtime(m_Images[i].Delay);
      else
        co_await engine::NextFrame();
    }
    // Without this wait an empty m_Images would leave the outer loop spinning without ever
    // yielding, freezing the game.
    co_await engine::NextFrame();
  }
}

// Starting from the current angles keeps the object's own tilt, as Update changes only y.
void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
  angle.y += DegreesPerSecond * engine::Time::deltaTime();
  transform()->SetEulerAngles(angle);
}
