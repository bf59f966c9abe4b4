#pragma once
// A mesh on an object (MeshFilter) and its renderer.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter : public Component {
 public:
  render::MeshPtr mesh;
};

class MeshRenderer : public Renderer {
 public:
  render::Bounds bounds() const override;
  void Collect(const Camera& camera, render::DrawList& out) override;
  const render::Mesh* mesh() const;
  bool boundsFollowTransform() const override { return true; }
  render::BoundsKey boundsKey() const override;

 private:
  // The filter beside it, found once: culling asks for the mesh of every
  // renderer each frame.
  MeshFilter* filter() const;
  mutable Ref<MeshFilter> filter_;
};

// Builds a grey-box object: a primitive with a coloured lit material.
SceneObject* CreatePrimitive(render::PrimitiveType type, const Color& color = Color(0.7f, 0.7f, 0.7f),
                             Transform* parent = nullptr);

}  // namespace engine
