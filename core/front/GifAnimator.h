#pragma once
// A picture animated frame by frame on real time (it keeps moving while the
// game is paused): each frame shows for its delay, then after one more frame
// the animation starts again. A frame of no delay shows for one frame.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {
class Image;
}

class GifAnimator : public engine::Behaviour {
 public:
  struct GifImage {
    engine::ui::SpritePtr Frame;
    float Delay = 0.1f;
    static void Reflect(engine::reflect::FieldList<GifImage>& f);
  };

  engine::Ref<engine::ui::Image> m_TargetImage;
  std::vector<GifImage> m_Images;

  void OnEnable() override;
  void OnDisable() override;

  engine::Routine PlayGif();
};

// A constant spin about the vertical axis on game time (it stops while paused).
class Rotate : public engine::Behaviour {
 public:
  static constexpr float DegreesPerSecond = 100;

  engine::Vector3 angle{0, 0, 0};

  void Start() override;
  void Update() override;
};
