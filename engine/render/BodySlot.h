#pragma once
// Named slots of a character body: the parts that clothes, accessories and
// weapons go on. A slot part is a child object of a bone with a BodySlot
// component naming its slot ("Head", "Body", "Arms", "Hat", "Weapon", ...).
// Several parts may share a slot (the left and the right arm are both "Arms").
//
// A part either draws itself (a MeshFilter and a MeshRenderer beside the
// BodySlot: the grey-box head, the forearms) or is an anchor that other models
// hang from (the hat, the bracelets, the weapon in the hand). Setting a mesh on
// an anchor gives it a renderer of its own, drawn in the anchor's space.
//
// The look of a body is the state of its parts: their meshes, their materials,
// and whether they are shown. CopyDress puts one body's look on another built
// from the same parts (a character and his ragdoll).
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/render/Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class SceneObject;

namespace render {

class BodySlot : public Component {
 public:
  std::string slot;  // editor-set

  // Nothing for an anchor that has been given no mesh.
  MeshPtr mesh() const;
  // The first material drawn; nothing for a part that draws nothing.
  MaterialPtr material() const;
  bool visible() const;

  // A mesh part takes the mesh in place of its own (the part's offset and
  // scale stay); an anchor is given a renderer for it. Nothing clears the mesh.
  void SetMesh(MeshPtr mesh);
  // The part's every submesh draws with this shared material from now on.
  void SetMaterial(MaterialPtr material);
  // Shows or hides what the part draws: its own renderer, and everything
  // hanging from it now; showing it again brings back what hiding turned off,
  // not what was off before. What the part does besides drawing (a weapon's
  // triggers under the weapon anchor) goes on as before.
  void SetVisible(bool visible);

 private:
  bool visible_ = true;
  std::vector<Ref<Renderer>> hidden_;  // turned off by SetVisible(false)
};

// Every part of the named slot under the model, in hierarchy order (inactive
// objects included); empty for a slot the model does not have.
std::vector<BodySlot*> FindSlot(const SceneObject* model, std::string_view slot);
// The names of the model's slots, each once, in hierarchy order.
std::vector<std::string> SlotNames(const SceneObject* model);

// The same on every part of a slot. False when the model has no such slot.
bool SetSlotMesh(const SceneObject* model, std::string_view slot, const MeshPtr& mesh);
bool SetSlotMaterial(const SceneObject* model, std::string_view slot, const MaterialPtr& material);
bool SetSlotVisible(const SceneObject* model, std::string_view slot, bool visible);

// Gives `to` the look of `from`, slot by slot and part by part in order: the
// same meshes, the same shared materials, the same parts shown. Slots that
// only one of them has are left alone.
void CopyDress(const SceneObject* from, const SceneObject* to);

}  // namespace render
}  // namespace engine
