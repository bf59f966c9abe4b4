/*
 * Holds a fixed table of built-in shaders and the materials that use them. A material is a shader
 * pointer plus one map per kind of named property: setters add an entry when the name is new, and
 * getters return a default without adding one. FromJson builds a material from text and throws on
 * bad input, and Load puts a cache by name in front of it. Separately, Remember and FindById link
 * a material's id to the live object without keeping it alive.
 */
#include "engine/render/Material.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Json.h"
#include "engine/render/ShaderIds.h"

#include <unordered_map>

namespace engine::render {

// Owns the built-in shaders until the program ends. Each sits behind its own pointer, so its
// address stays fixed while the vector grows and materials can hold plain pointers to it.
struct ShaderTable {
  std::vector<std::unique_ptr<Shader>> shaders;
  void Add(const char* name, int id, bool lit, BlendMode blend, int queue, bool post = false) {
    auto s = std::make_unique<Shader>();
    s->post_ = post;
    s->name_ = name;
    s->id_ = id;
    s->lit_ = lit;
    s->blend_ = blend;
    s->queue_ = queue;
    shaders.push_back(std::move(s));
  }
  // "Standard" must stay in the table: the material constructors fall back to it, and the result
  // is used without a null check. The blended shaders sit in queue 3000 or 4000, above the opaque
  // limit of 2500, so they draw over the opaque scene.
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
    Add("PostEffect/Drawing_Crosshatch", PostCrosshatch, false, BlendMode::Opaque, RenderQueue::Overlay, true);
    Add("PostEffect/Tint", PostTint, false, BlendMode::Opaque, RenderQueue::Overlay, true);
  }
  static ShaderTable& Get() {
    // Built on the first call, so a material created during static initialization elsewhere still
    // finds its shader.
    static ShaderTable t;
    return t;
  }
};

// Names match exactly, including case.
const Shader* Shader::Find(const std::string& name) {
  for (auto& s : ShaderTable::Get().shaders)
    if (s->name() == name) return s.get();
  return nullptr;
}

namespace {
// Shared by all three constructors, copies included, so ids start at 1 and 0 is not handed out.
int nextId = 1;
// Weak pointers let a remembered material be freed; its entry stays behind and then yields null.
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
// A null shader becomes Standard without a log line, which keeps shader_ non-null for
// renderQueue().
Material::Material(const Shader* shader) : shader_(shader ? shader : Shader::Find("Standard")), id_(nextId++) {}

// The copy has its own property maps and id but points to the same textures. The list is written
// by hand, so a new member of the class has to be added here or copies will lose it.
Material::Material(const Material& o)
    : name(o.name + " (Instance)"),
      shader_(o.shader_),
      floats_(o.floats_),
      colors_(o.colors_),
      vectors_(o.vectors_),
      textures_(o.textures_),
      textureST_(o.textureST_),
      queue_(o.queue_),
      id_(nextId++) {}

// Null is ignored, as shader_ must never be null. Properties and a queue set by hand survive the
// change of shader.
void Material::SetShader(const Shader* s) {
  if (s) shader_ = s;
}

namespace {
// Assigns in place when the property exists: a name is copied only once.
template <class M, class V>
void Put(M& map, std::string_view n, V&& v) {
  if (auto it = map.find(n); it != map.end())
    it->second = std::forward<V>(v);
  else
    map.emplace(std::string(n), std::forward<V>(v));
}
template <class M>
typename M::mapped_type& Slot(M& map, std::string_view n, const typename M::mapped_type& initial) {
  // The maps compare with std::less<>, so the lookup takes the string_view as it is; a string is
  // built just for an insert. Map entries do not move, so the returned reference outlives later
  // inserts.
  if (auto it = map.find(n); it != map.end()) return it->second;
  return map.emplace(std::string(n), initial).first->second;
}
}  // namespace

void Material::SetFloat(std::string_view n, float v) { Put(floats_, n, v); }
float Material::GetFloat(std::string_view n) const { return GetFloat(n, 0.0f); }
float Material::GetFloat(std::string_view n, float fallback) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? fallback : it->second;
}
void Material::SetColor(std::string_view n, const Color& c) { Put(colors_, n, c); }
Color Material::GetColor(std::string_view n) const {
  auto it = colors_.find(n);
  return it == colors_.end() ? Color::White() : it->second;
}
void Material::SetVector(std::string_view n, const Vector4& v) { Put(vectors_, n, v); }
Vector4 Material::GetVector(std::string_view n) const {
  auto it = vectors_.find(n);
  return it == vectors_.end() ? Vector4(0) : it->second;
}
void Material::SetTexture(std::string_view n, TexturePtr t) { Put(textures_, n, std::move(t)); }
const TexturePtr& Material::GetTexture(std::string_view n) const {
  // A missing name needs something lasting to refer to, as the function returns a reference.
  static const TexturePtr none;
  auto it = textures_.find(n);
  return it == textures_.end() ? none : it->second;
}
void Material::SetTextureOffset(std::string_view n, const Vector2& o) {
  // A new entry starts at scale 1 and offset 0, so setting just one half leaves the other neutral:
  // offset (0.5, 0) alone gives (1, 1, 0.5, 0).
  auto& st = Slot(textureST_, n, Vector4(1, 1, 0, 0));
  st.z = o.x;
  st.w = o.y;
}
void Material::SetTextureScale(std::string_view n, const Vector2& s) {
  auto& st = Slot(textureST_, n, Vector4(1, 1, 0, 0));
  st.x = s.x;
  st.y = s.y;
}
Vector2 Material::GetTextureOffset(std::string_view n) const {
  auto it = textureST_.find(n);
  return it == textureST_.end() ? Vector2(0) : Vector2(it->second.z, it->second.w);
}
Vector2 Material::GetTextureScale(std::string_view n) const {
  auto it = textureST_.find(n);
  return it == textureST_.end() ? Vector2(1) : Vector2(it->second.x, it->second.y);
}
// Texture placement does not count: a name with just an offset or scale reports false.
bool Material::HasProperty(std::string_view n) const {
  return floats_.count(n) || colors_.count(n) || vectors_.count(n) || textures_.count(n);
}

void Material::Remember(const MaterialPtr& m) {
  if (m) Remembered()[m->id()] = m;
}

// Gives null both for an id that was not remembered and for a material that has since been freed.
MaterialPtr Material::FindById(int id) {
  auto it = Remembered().find(id);
  return it == Remembered().end() ? nullptr : it->second.lock();
}

// Builds the material strictly: a wrong type, a number out of range or an unknown key throws, so
// the caller gets a complete material or none.
MaterialPtr Material::FromJson(const std::string& text, const std::string& file) {
  auto fail = [&](const std::string& what) { throw reflect::DataError(file + ": " + what); };
  const Json j = reflect::ParseDataText(text, file);
  if (!j.is_object()) fail("not a JSON object");
  const std::string shaderName = j.value("shader", std::string("Standard"));
  // Looked up here, not through the constructor that takes a name, because that one would log an
  // unknown shader and carry on with Standard.
  const Shader* shader = Shader::Find(shaderName);
  if (!shader) fail("no shader named '" + shaderName + "'");
  auto m = std::make_shared<Material>(shader);
  m->name = j.value("name", file);
  reflect::ReadContext ctx;
  ctx.file = file;
  // Numbers fit a float (1e39 is an error, not infinity).
  auto num = [&](const Json& v, const std::string& key) {
    // Set before the call so that Number knows which entry it is reading.
    ctx.field = key;
    return reflect::Number<float>(v, ctx);
  };
  auto color = [&](const Json& v, const std::string& key) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) fail("'" + key + "' is not [r, g, b] or [r, g, b, a]");
    for (auto& x : v)
      if (!x.is_number()) fail("'" + key + "' holds a value that is not a number");
    // Alpha is 1 when left out: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    return Color(num(v[0], key), num(v[1], key), num(v[2], key), v.size() == 4 ? num(v[3], key) : 1.0f);
  };
  for (auto& [key, v] : j.items()) {
    if (key == "shader" || key == "name") continue;
    // Writes "_Color", the same property that an entry of that name under "colors" would set;
    // whichever is visited later wins.
    if (key == "color") {
      m->SetColor(color(v, key));
    } else if (key == "renderQueue") {
      // A value written as 3000.0 is refused too. -1 passes and means the shader's own queue.
      if (!v.is_number_integer()) fail("'renderQueue' is not a whole number");
      ctx.field = key;
      m->SetRenderQueue(reflect::Number<int>(v, ctx));
    } else if (key == "mainTextureScale" || key == "mainTextureOffset") {
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail("'" + key + "' is not [x, y]");
      const Vector2 x(num(v[0], key), num(v[1], key));
      // Each key fills its own half of the "_MainTex" placement, so their order does not matter.
      key == "mainTextureScale" ? m->SetMainTextureScale(x) : m->SetMainTextureOffset(x);
    } else if (key == "floats") {
      if (!v.is_object()) fail("'floats' is not an object");
      for (auto& [n, f] : v.items()) {
        if (!f.is_number()) fail("float '" + n + "' is not a number");
        m->SetFloat(n, num(f, "floats/" + n));
      }
    } else if (key == "colors") {
      if (!v.is_object()) fail("'colors' is not an object");
      for (auto& [n, c] : v.items()) m->SetColor(n, color(c, n));
    } else if (key == "vectors") {
      if (!v.is_object()) fail("'vectors' is not an object");
      for (auto& [n, c] : v.items()) {
        if (!c.is_array() || c.size() != 4) fail("vector '" + n + "' is not [x, y, z, w]");
        for (auto& x : c)
          if (!x.is_number()) fail("vector '" + n + "' holds a value that is not a number");
        m->SetVector(n, {num(c[0], n), num(c[1], n), num(c[2], n), num(c[3], n)});
      }
    } else {
      // Failing here makes a misspelt key show up instead of being dropped in silence.
      fail(reflect::UnknownKeyMessage(key, {}, "material"));
    }
  }
  return m;
}

// Every caller with the same name gets the same object, so an edit shows wherever it is used. The
// cache holds strong pointers, which keeps each loaded material until the program ends.
MaterialPtr Material::Load(const std::string& name) {
  static std::unordered_map<std::string, MaterialPtr> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::string path = "render/materials/" + name + ".json";
  auto text = app::Resources::LoadText(path);
  if (!text) throw reflect::DataError("No material '" + name + "' (" + path + " is missing)");
  // A failed load throws before anything is cached, so the next call reads the file again.
  auto m = FromJson(*text, path);
  // Replaces the name FromJson chose, even one written in the file, with the name used for
  // loading.
  m->name = name;
  cache[name] = m;
  return m;
}

}  // namespace engine::render
