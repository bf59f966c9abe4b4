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

#include <map>
#include <memory>
#include <set>
#include <string>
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
  int id() const { return id_; }

 private:
  friend struct ShaderTable;
  std::string name_;
  bool lit_ = false;
  BlendMode blend_ = BlendMode::Opaque;
  int queue_ = RenderQueue::Geometry;
  int id_ = 0;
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
  //   "floats": {"_Progress": 0}, "colors": {...}, "vectors": {...}, "keywords": [...] }.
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
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;
  void SetColor(const std::string& name, const Color& c);
  Color GetColor(const std::string& name) const;
  void SetVector(const std::string& name, const Vector4& v);
  Vector4 GetVector(const std::string& name) const;
  void SetTexture(const std::string& name, TexturePtr t);
  const TexturePtr& GetTexture(const std::string& name) const;
  void SetTextureOffset(const std::string& name, const Vector2& o);
  void SetTextureScale(const std::string& name, const Vector2& s);
  Vector2 GetTextureOffset(const std::string& name) const;
  Vector2 GetTextureScale(const std::string& name) const;
  bool HasProperty(const std::string& name) const;

  void EnableKeyword(const std::string& k) { keywords_.insert(k); }
  void DisableKeyword(const std::string& k) { keywords_.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }

  // The shader's queue unless set (-1 resets it).
  int renderQueue() const { return queue_ >= 0 ? queue_ : shader_->renderQueue(); }
  void SetRenderQueue(int q) { queue_ = q; }

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Vector4>& vectors() const { return vectors_; }
  const std::map<std::string, Color>& colors() const { return colors_; }

  // Identity for data references and cloning.
  int id() const { return id_; }
  static void Remember(const MaterialPtr& m);
  static MaterialPtr FindById(int id);

 private:
  const Shader* shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, TexturePtr> textures_;
  std::map<std::string, Vector4> textureST_;  // scale xy, offset zw
  std::set<std::string> keywords_;
  int queue_ = -1;
  int id_;
};

}  // namespace engine::render
