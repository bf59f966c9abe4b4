#pragma once
// An image effect on a camera: after the camera has drawn its image, each
// enabled effect on the camera's object (in the order they were enabled) is
// asked for a material and the image is drawn through it. The material's shader
// must be one of the "PostEffect/..." shaders (Material.h); any other shader, or
// no material, leaves the image as it is. Headless, and at quality levels
// without image effects, the effects are still asked every frame (so their
// clocks run) but nothing is drawn.
//
//   class Crosshatch : public engine::PostEffect {
//     engine::render::Material* OnRenderImage(int width, int height) override {
//       material->SetVector("_ScreenResolution", {width, height, 0, 0});
//       return material.get();
//     }
//   };
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
namespace render {
class Material;
}

class PostEffect : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  // The material to draw the camera's image (width x height pixels) through,
  // or null to pass it unchanged.
  virtual render::Material* OnRenderImage(int width, int height) = 0;

  // Whether image effects are drawn at the present quality level.
  static bool Supported();
  // Enabled effects, in the order they were enabled.
  static const std::vector<PostEffect*>& All();
};

// An image effect set up in data: the camera's image drawn through one material.
//   { "type": "ImageEffect", "material": { "shader": "PostEffect/Tint", "color": [0.3, 0.6, 0.9] } }
class ImageEffect : public PostEffect {
 public:
  render::MaterialPtr material;
  render::Material* OnRenderImage(int width, int height) override;
};

}  // namespace engine
