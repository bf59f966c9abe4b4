#pragma once
// Where a channel's native advertisement is drawn: its container, picture and heading.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

namespace engine::ui {
class RawImage;
class Text;
}  // namespace engine::ui

class AdmobNativeAd : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> adContainer;
  engine::Ref<engine::ui::RawImage> rawImage;
  engine::Ref<engine::ui::Text> headingText;
};
