#pragma once
// The base of everything drawn in the world: materials, world bounds and
// visibility. Shared materials are what the data names; material() and
// materials() hand out this renderer's own copies, made on first use.
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Transform.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/DrawList.h"
#include "engine/render/Geometry.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
namespace render {
class StaticBatching;
}

class Renderer : public Component {
 public:
  std::vector<render::MaterialPtr> sharedMaterials;

  ~Renderer() override;

  void OnEnable() override;
  void OnDisable() override;

  const render::MaterialPtr& sharedMaterial() const;
  void SetSharedMaterial(render::MaterialPtr m);
  void SetSharedMaterials(std::vector<render::MaterialPtr> m) { sharedMaterials = std::move(m); }
  // This renderer's own material (copied from the shared one the first time).
  render::Material* material();
  const std::vector<render::MaterialPtr>& materials();
  // Replaces the array at run time; the renderer then owns exactly these.
  void SetMaterials(std::vector<render::MaterialPtr> m);

  // World-space bounds of what it draws.
  virtual render::Bounds bounds() const = 0;
  // Seen by some camera in the last rendered frame (headless too).
  // (For a member of a static batch: its batch was.)
  bool isVisible() const;
  // In the camera's frustum and culling mask, and enabled in an active object.
  bool IsVisibleTo(const Camera& camera) const;

  // Adds what this renderer draws for a camera.
  virtual void Collect(const Camera& camera, render::DrawList& out) = 0;

  // True when bounds() changes only with boundsKey() (meshes on a transform):
  // such renderers are culled by place. Others are tested every frame.
  virtual bool boundsFollowTransform() const { return false; }
  virtual render::BoundsKey boundsKey() const { return {}; }
  // Once a frame before the cameras, for renderers whose bounds do not follow
  // their transform (particles advance, trails age).
  virtual void AdvanceFrame(float dt, double now) {
    (void)dt;
    (void)now;
  }

 protected:
  // Adds one item per material for the mesh (or one with the given material).
  void AddMeshItems(const Camera& camera, const render::Mesh* mesh, const Matrix4x4& model, render::DrawList& out,
                    const render::Material* only = nullptr);
  // Ribbons, particles and sprites are seen from both sides.
  bool doubleSided_ = false;

 private:
  friend class render::CullingGrid;
  friend class render::StaticBatching;
  // Hears the transform move for the culling grid (or the static batch that
  // holds this renderer), beside any other watcher of the same transform
  // (physics, for a static collider on this object).
  class MoveWatch final : public TransformWatchLink {
   public:
    explicit MoveWatch(Renderer* owner) : owner_(owner) {}
    void OnTransformChanged(Transform&) override;

   private:
    Renderer* owner_;
  };
  bool visible_ = false;
  int staticSlot_ = -1;        // place in the static batching's members, if one
  bool staticLive_ = false;    // a member between its enable and disable hooks
  bool staticBatched_ = false; // a member drawn in its sector's batch
  int cullMoved_ = -1;  // place in the grid's list of moved renderers, if waiting there
  int cullEntry_ = -1;
  MoveWatch moveWatch_{this};
  std::vector<const render::Material*> ownMaterials_;  // copies made by material()
};

}  // namespace engine
