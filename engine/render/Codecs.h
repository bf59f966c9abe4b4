#pragma once
// How meshes, materials and textures appear in data:
//   mesh:     "Cube" (a primitive) or {"$asset": "meshes/ramp.json"}
//   material: "GreyBox" (data/render/materials/GreyBox.json, shared) or an inline
//             object { "shader": "Standard", "color": [...] } (one per object)
//   texture:  {"$asset": "textures/icon.png"} or null
#include "engine/reflect/Codec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine::reflect {

template <> struct Codec<render::MeshPtr> {
  static void Read(const Json& j, render::MeshPtr& v, ReadContext& c);
  static Json Write(const render::MeshPtr& v, const WriteContext& w);
};
template <> struct Codec<render::MaterialPtr> {
  static void Read(const Json& j, render::MaterialPtr& v, ReadContext& c);
  static Json Write(const render::MaterialPtr& v, const WriteContext& w);
};
template <> struct Codec<render::TexturePtr> {
  static void Read(const Json& j, render::TexturePtr& v, ReadContext& c);
  static Json Write(const render::TexturePtr& v, const WriteContext& w);
};

}  // namespace engine::reflect
