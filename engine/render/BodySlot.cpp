/*
 * Reads and changes the look of one body part, and applies the same changes to whole slots found
 * by name under a model. A part works through the MeshFilter and MeshRenderer beside it; the
 * setters add them when missing, and visible_ decides whether a new renderer starts on. The slot
 * functions search the hierarchy afresh on each call and pass the work to the parts. CopyDress
 * builds on both, pairing the parts of two bodies and bringing over mesh, then materials, then
 * visibility.
 */
#include "engine/render/BodySlot.h"

#include <algorithm>

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/MeshRenderer.h"

namespace engine::render {

// The slot name is the one declared field, so visible_ and hidden_ are runtime state that data
// neither sets nor saves.
ENGINE_REFLECT(BodySlot, engine::Component) { t.Field("slot", &BodySlot::slot); }

namespace {

// Replaces the drawn materials with one shared one, forgetting any copies the
// renderer had made of the old ones.
void ShareMaterial(Renderer* r, const MaterialPtr& m) {
  r->SetMaterials({});
  r->SetSharedMaterials({m});
}

}  // namespace

MeshPtr BodySlot::mesh() const {
  auto* f = GetComponent<MeshFilter>();
  return f ? f->mesh : nullptr;
}

MaterialPtr BodySlot::material() const {
  auto* r = GetComponent<MeshRenderer>();
  return r ? r->sharedMaterial() : nullptr;
}

bool BodySlot::visible() const {
  // A part that draws itself is shown while its renderer is on.
  if (auto* r = GetComponent<MeshRenderer>(); r && GetComponent<MeshFilter>()) return r->enabled();
  return visible_;
}

void BodySlot::SetMesh(MeshPtr mesh) {
  auto* f = GetComponent<MeshFilter>();
  if (!f) f = gameObject()->AddComponent<MeshFilter>();
  auto* r = GetComponent<MeshRenderer>();
  if (!r) {
    r = gameObject()->AddComponent<MeshRenderer>();
    // An anchor hidden before it had a mesh must stay hidden: after SetVisible(false), the new
    // renderer starts disabled.
    r->SetEnabled(visible_);
  }
  f->mesh = std::move(mesh);
  // The culling grid keys a renderer's place by its mesh; tell it to look again.
  if (r->isActiveAndEnabled()) CullingGrid::Get().Moved(r);
}

void BodySlot::SetMaterial(MaterialPtr material) {
  if (auto* r = GetComponent<MeshRenderer>()) {
    ShareMaterial(r, material);
    return;
  }
  // An anchor without a mesh keeps the material for the mesh it may be given.
  if (!GetComponent<MeshFilter>()) gameObject()->AddComponent<MeshFilter>();
  auto* r = gameObject()->AddComponent<MeshRenderer>();
  r->SetEnabled(visible_);
  ShareMaterial(r, material);
}

void BodySlot::SetVisible(bool visible) {
  // Kept even when there is no renderer yet, for SetMesh or SetMaterial to apply later.
  visible_ = visible;
  auto* own = GetComponent<MeshRenderer>();
  if (own) own->SetEnabled(visible);
  if (!visible) {
    // What hangs from the part goes dark too; only what was drawn comes back.
    std::vector<Renderer*> renderers;
    gameObject()->GetComponentsInChildren<Renderer>(renderers, true);
    // Renderers already off are skipped, so a second hide adds no duplicates and a later show
    // leaves them off.
    for (Renderer* r : renderers)
      if (r != own && r->enabled()) {
        r->SetEnabled(false);
        hidden_.emplace_back(r);
      }
  } else {
    // A hidden renderer may have been destroyed in the meantime; its Ref then gives null and is
    // passed over.
    for (auto& r : hidden_)
      if (Renderer* x = r.Get()) x->SetEnabled(true);
    hidden_.clear();
  }
}

std::vector<BodySlot*> FindSlot(const SceneObject* model, std::string_view slot) {
  std::vector<BodySlot*> all, found;
  if (!model) return found;
  model->GetComponentsInChildren<BodySlot>(all, true);
  for (BodySlot* s : all)
    if (s->slot == slot) found.push_back(s);
  return found;
}

std::vector<std::string> SlotNames(const SceneObject* model) {
  std::vector<std::string> names;
  if (!model) return names;
  std::vector<BodySlot*> all;
  model->GetComponentsInChildren<BodySlot>(all, true);
  // The linear search keeps the first occurrence: parts "Arms", "Head", "Arms" give "Arms",
  // "Head".
  for (BodySlot* s : all)
    if (std::find(names.begin(), names.end(), s->slot) == names.end()) names.push_back(s->slot);
  return names;
}

bool SetSlotMesh(const SceneObject* model, std::string_view slot, const MeshPtr& mesh) {
  auto parts = FindSlot(model, slot);
  for (BodySlot* p : parts) p->SetMesh(mesh);
  return !parts.empty();
}

bool SetSlotMaterial(const SceneObject* model, std::string_view slot, const MaterialPtr& material) {
  auto parts = FindSlot(model, slot);
  for (BodySlot* p : parts) p->SetMaterial(material);
  return !parts.empty();
}

bool SetSlotVisible(const SceneObject* model, std::string_view slot, bool visible) {
  auto parts = FindSlot(model, slot);
  for (BodySlot* p : parts) p->SetVisible(visible);
  return !parts.empty();
}

void CopyDress(const SceneObject* from, const SceneObject* to) {
  if (!from || !to || from == to) return;
  for (const std::string& name : SlotNames(from)) {
    const auto src = FindSlot(from, name);
    const auto dst = FindSlot(to, name);
    // Parts pair by position and the surplus is left alone: with two source arms and one target
    // arm, only the first is copied.
    for (size_t i = 0; i < src.size() && i < dst.size(); ++i) {
      const BodySlot& s = *src[i];
      BodySlot& d = *dst[i];
      // A source part without a mesh leaves the target's mesh in place.
      if (auto m = s.mesh(); m && m != d.mesh()) d.SetMesh(m);
      if (auto* sr = s.GetComponent<MeshRenderer>()) {
        auto* dr = d.GetComponent<MeshRenderer>();
        if (!dr || dr->sharedMaterials != sr->sharedMaterials) {
          if (!dr) {
            // Called for its side effect of adding the renderer; the null material is replaced
            // just below by the full list, which SetMaterial could not carry.
            d.SetMaterial(nullptr);
            dr = d.GetComponent<MeshRenderer>();
          }
          dr->SetMaterials({});
          dr->SetSharedMaterials(sr->sharedMaterials);
        }
      }
      // Comes last because the steps above may add a renderer, which changes where visible()
      // looks.
      if (d.visible() != s.visible()) d.SetVisible(s.visible());
    }
  }
}

}  // namespace engine::render
