#include "engine/render/Material.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Json.h"
#include "engine/render/ShaderIds.h"

#include <unordered_map>

namespace engine::render {

struct ShaderTable {
  std::vector<std::unique_ptr<Shader>> shaders;
  void Add(const char* name, int id, bool lit, BlendMode blend, int queue) {
    auto s = std::make_unique<Shader>();
    s->name_ = name;
    s->id_ = id;
    s->lit_ = lit;
    s->blend_ = blend;
    s->queue_ = queue;
    shaders.push_back(std::move(s));
  }
  ShaderTable() {
    using namespace shader_id;
    Add("Standard", Standard, true, BlendMode::Opaque, RenderQueue::Geometry);
    Add("Unlit/Color", UnlitColor, false, BlendMode::Opaque, RenderQueue::Geometry);
    Add("Unlit/Texture", UnlitTexture, false, BlendMode::Opaque, RenderQueue::Geometry);
    Add("Transparent", Transparent, true, BlendMode::Alpha, RenderQueue::Transparent);
    Add("Particles/Additive", ParticlesAdditive, false, BlendMode::Additive, RenderQueue::Transparent);
    Add("Particles/Alpha", ParticlesAlpha, false, BlendMode::Alpha, RenderQueue::Transparent);
    Add("Reveal", Reveal, false, BlendMode::Alpha, RenderQueue::Transparent);
    Add("Skybox", Skybox, false, BlendMode::Opaque, RenderQueue::Background);
    Add("UI/Default", UIDefault, false, BlendMode::Alpha, RenderQueue::Overlay);
    Add("UI/Shine", UIShine, false, BlendMode::Alpha, RenderQueue::Overlay);
    Add("Sprites/Default", SpritesDefault, false, BlendMode::Alpha, RenderQueue::Transparent);
  }
  static ShaderTable& Get() {
    static ShaderTable t;
    return t;
  }
};

const Shader* Shader::Find(const std::string& name) {
  for (auto& s : ShaderTable::Get().shaders)
    if (s->name() == name) return s.get();
  return nullptr;
}

namespace {
int nextId = 1;
std::unordered_map<int, std::weak_ptr<Material>>& Remembered() {
  static std::unordered_map<int, std::weak_ptr<Material>> m;
  return m;
}
const Shader* ShaderOrDefault(const std::string& name) {
  if (const Shader* s = Shader::Find(name)) return s;
  log::Error("No shader named '{}'; the material uses Standard", name);
  return Shader::Find("Standard");
}
}  // namespace

Material::Material(const std::string& shaderName) : shader_(ShaderOrDefault(shaderName)), id_(nextId++) {}
Material::Material(const Shader* shader) : shader_(shader ? shader : Shader::Find("Standard")), id_(nextId++) {}

Material::Material(const Material& o)
    : name(o.name + " (Instance)"),
      shader_(o.shader_),
      floats_(o.floats_),
      colors_(o.colors_),
      vectors_(o.vectors_),
      textures_(o.textures_),
      textureST_(o.textureST_),
      keywords_(o.keywords_),
      queue_(o.queue_),
      id_(nextId++) {}

void Material::SetShader(const Shader* s) {
  if (s) shader_ = s;
}

void Material::SetFloat(const std::string& n, float v) { floats_[n] = v; }
float Material::GetFloat(const std::string& n) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetColor(const std::string& n, const Color& c) { colors_[n] = c; }
Color Material::GetColor(const std::string& n) const {
  auto it = colors_.find(n);
  return it == colors_.end() ? Color::White() : it->second;
}
void Material::SetVector(const std::string& n, const Vector4& v) { vectors_[n] = v; }
Vector4 Material::GetVector(const std::string& n) const {
  auto it = vectors_.find(n);
  return it == vectors_.end() ? Vector4(0) : it->second;
}
void Material::SetTexture(const std::string& n, TexturePtr t) { textures_[n] = std::move(t); }
const TexturePtr& Material::GetTexture(const std::string& n) const {
  static const TexturePtr none;
  auto it = textures_.find(n);
  return it == textures_.end() ? none : it->second;
}
void Material::SetTextureOffset(const std::string& n, const Vector2& o) {
  auto& st = textureST_.try_emplace(n, Vector4(1, 1, 0, 0)).first->second;
  st.z = o.x;
  st.w = o.y;
}
void Material::SetTextureScale(const std::string& n, const Vector2& s) {
  auto& st = textureST_.try_emplace(n, Vector4(1, 1, 0, 0)).first->second;
  st.x = s.x;
  st.y = s.y;
}
Vector2 Material::GetTextureOffset(const std::string& n) const {
  auto it = textureST_.find(n);
  return it == textureST_.end() ? Vector2(0) : Vector2(it->second.z, it->second.w);
}
Vector2 Material::GetTextureScale(const std::string& n) const {
  auto it = textureST_.find(n);
  return it == textureST_.end() ? Vector2(1) : Vector2(it->second.x, it->second.y);
}
bool Material::HasProperty(const std::string& n) const {
  return floats_.count(n) || colors_.count(n) || vectors_.count(n) || textures_.count(n);
}

void Material::Remember(const MaterialPtr& m) {
  if (m) Remembered()[m->id()] = m;
}

MaterialPtr Material::FindById(int id) {
  auto it = Remembered().find(id);
  return it == Remembered().end() ? nullptr : it->second.lock();
}

MaterialPtr Material::FromJson(const std::string& text, const std::string& file) {
  auto fail = [&](const std::string& what) { throw reflect::DataError(file + ": " + what); };
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) fail("not a JSON object");
  const std::string shaderName = j.value("shader", std::string("Standard"));
  const Shader* shader = Shader::Find(shaderName);
  if (!shader) fail("no shader named '" + shaderName + "'");
  auto m = std::make_shared<Material>(shader);
  m->name = j.value("name", file);
  auto color = [&](const Json& v, const std::string& key) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) fail("'" + key + "' is not [r, g, b] or [r, g, b, a]");
    for (auto& x : v)
      if (!x.is_number()) fail("'" + key + "' holds a value that is not a number");
    return Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f);
  };
  for (auto& [key, v] : j.items()) {
    if (key == "shader" || key == "name") continue;
    if (key == "color") {
      m->SetColor(color(v, key));
    } else if (key == "renderQueue") {
      if (!v.is_number_integer()) fail("'renderQueue' is not a whole number");
      m->SetRenderQueue(v.get<int>());
    } else if (key == "mainTextureScale" || key == "mainTextureOffset") {
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail("'" + key + "' is not [x, y]");
      const Vector2 x(v[0].get<float>(), v[1].get<float>());
      key == "mainTextureScale" ? m->SetMainTextureScale(x) : m->SetMainTextureOffset(x);
    } else if (key == "floats") {
      if (!v.is_object()) fail("'floats' is not an object");
      for (auto& [n, f] : v.items()) {
        if (!f.is_number()) fail("float '" + n + "' is not a number");
        m->SetFloat(n, f.get<float>());
      }
    } else if (key == "colors") {
      if (!v.is_object()) fail("'colors' is not an object");
      for (auto& [n, c] : v.items()) m->SetColor(n, color(c, n));
    } else if (key == "vectors") {
      if (!v.is_object()) fail("'vectors' is not an object");
      for (auto& [n, c] : v.items()) {
        if (!c.is_array() || c.size() != 4) fail("vector '" + n + "' is not [x, y, z, w]");
        m->SetVector(n, {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()});
      }
    } else if (key == "keywords") {
      if (!v.is_array()) fail("'keywords' is not an array");
      for (auto& k : v) m->EnableKeyword(k.get<std::string>());
    } else {
      fail("unknown material key '" + key + "'");
    }
  }
  return m;
}

MaterialPtr Material::Load(const std::string& name) {
  static std::unordered_map<std::string, MaterialPtr> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::string path = "render/materials/" + name + ".json";
  auto text = app::Resources::LoadText(path);
  if (!text) throw reflect::DataError("No material '" + name + "' (" + path + " is missing)");
  auto m = FromJson(*text, path);
  m->name = name;
  cache[name] = m;
  return m;
}

}  // namespace engine::render
