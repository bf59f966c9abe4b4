#pragma once
// Shaders by name and materials with named properties. A renderer's shared
// materials are used by every object that names them; asking a renderer for its
// material makes a private copy first, as editing one object's look must not
// repaint every other object.
//
// Built-in shaders: "Standard" (lit), "Unlit/Color", "Unlit/Texture",
// "Transparent" (lit, alpha-blended), "Particles/Additive",
// "Particles/Alpha", "Reveal" (an unlit line that shows its first "_Progress"
// fraction, for the rope), "Skybox" (colour gradient turned by "_Rotation"),
// "UI/Default", "UI/Shine" (a highlight band across the picture at
// "_ShineLocation" (0..1 of u), "_ShineWidth" wide, brightened by "_EmissionGain"),
// "Sprites/Default" (unlit, alpha-blended).
#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/render/Texture.h"

// Image effects, drawn over a camera's image (see PostEffect.h):
// "PostEffect/Drawing_Crosshatch" (a pencil drawing: "_TimeX", "_Distortion",
// "_ScreenResolution"), "PostEffect/Tint" (the image times "_Color", mixed in by
// "_Intensity", 1 when unset).
//
// Property names are looked up without building strings, so setting a value
// every frame costs no allocation once the property exists.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

enum class BlendMode { Opaque, Alpha, Additive };

// Render queues: lower draws first; 2500 and below are opaque.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Shader {
 public:
  // A built-in shader by name, or null (image effects check for their shader this way).
  static const Shader* Find(const std::string& name);
  const std::string& name() const { return name_; }
  bool lit() const { return lit_; }
  BlendMode blend() const { return blend_; }
  int renderQueue() const { return queue_; }
  bool depthWrite() const { return blend_ == BlendMode::Opaque; }
  // Drawn over a camera's whole image rather than on a mesh.
  bool postEffect() const { return post_; }
  int id() const { return id_; }

 private:
  friend struct ShaderTable;
  std::string name_;
  bool lit_ = false;
  BlendMode blend_ = BlendMode::Opaque;
  int queue_ = RenderQueue::Geometry;
  int id_ = 0;
  bool post_ = false;
};

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
 public:
  // A material of a shader by name; an unknown name is logged and falls back to "Standard".
  explicit Material(const std::string& shaderName = "Standard");
  explicit Material(const Shader* shader);
  // A copy with every property (a renderer's private material).
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  static MaterialPtr Create(const std::string& shaderName = "Standard") { return std::make_shared<Material>(shaderName); }
  // A shared material by name: data/render/materials/NAME.json, loaded once. A
  // missing or broken file is a DataError naming the file.
  static MaterialPtr Load(const std::string& name);
  // From JSON: { "shader": "Standard", "color": [r,g,b,a], "mainTexture"?, "renderQueue"?,
  //   "floats": {"_Progress": 0}, "colors": {...}, "vectors": {...} }.
  static MaterialPtr FromJson(const std::string& text, const std::string& file);

  std::string name;
  const Shader* shader() const { return shader_; }
  void SetShader(const Shader* s);

  // "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  const TexturePtr& mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureOffset(const Vector2& o) { SetTextureOffset("_MainTex", o); }
  void SetMainTextureScale(const Vector2& s) { SetTextureScale("_MainTex", s); }

  // Named properties; reading a missing one gives 0 / white / zero / null.
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  // The float, or fallback when the material does not have it.
  float GetFloat(std::string_view name, float fallback) const;
  void SetColor(std::string_view name, const Color& c);
  Color GetColor(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& v);
  Vector4 GetVector(std::string_view name) const;
  void SetTexture(std::string_view name, TexturePtr t);
  const TexturePtr& GetTexture(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vector2& o);
  void SetTextureScale(std::string_view name, const Vector2& s);
  Vector2 GetTextureOffset(std::string_view name) const;
  Vector2 GetTextureScale(std::string_view name) const;
  bool HasProperty(std::string_view name) const;

  // The shader's queue unless set (-1 resets it).
  int renderQueue() const { return queue_ >= 0 ? queue_ : shader_->renderQueue(); }
  void SetRenderQueue(int q) { queue_ = q; }

  template <class V>
  using PropertyMap = std::map<std::string, V, std::less<>>;
  const PropertyMap<float>& floats() const { return floats_; }
  const PropertyMap<Vector4>& vectors() const { return vectors_; }
  const PropertyMap<Color>& colors() const { return colors_; }

  // What drawing this material sets besides its colour: the shader, the main
  // texture and its placement. Materials of one look draw in one instanced
  // call, each instance in its own colour; static batches bake the colour in.
  struct Look {
    int shader = 0;
    const Texture* texture = nullptr;
    Vector4 st{1, 1, 0, 0};
    // This material itself when its shader reads more than the colour (the
    // reveal's "_Progress"): such a material shares its look with no other.
    const Material* only = nullptr;
    bool operator==(const Look& o) const { return !Less(*this, o) && !Less(o, *this); }
    // Any strict order, so that equal looks sort together.
    static bool Less(const Look& a, const Look& b);
  };
  Look look() const;

  // Identity for data references and cloning.
  int id() const { return id_; }
  static void Remember(const MaterialPtr& m);
  static MaterialPtr FindById(int id);

 private:
  const Shader* shader_;
  PropertyMap<float> floats_;
  PropertyMap<Color> colors_;
  PropertyMap<Vector4> vectors_;
  PropertyMap<TexturePtr> textures_;
  PropertyMap<Vector4> textureST_;  // scale xy, offset zw
  int queue_ = -1;
  int id_;
};

}  // namespace engine::render
