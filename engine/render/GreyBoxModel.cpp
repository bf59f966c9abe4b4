/*
 * Hangs coloured primitives on the bones of a skeleton and supplies a ready parts table for a
 * humanoid. The table's bone names are looked up under the given root, and each match gets a
 * primitive parented to it, posed in the bone's local space.
 */
#include "engine/render/GreyBoxModel.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/render/MeshRenderer.h"

namespace engine::render {

std::vector<SceneObject*> AttachGreyBoxParts(Transform* root, const std::vector<BonePart>& parts) {
  std::vector<SceneObject*> made;
  if (!root) return made;
  for (const BonePart& p : parts) {
    // The root's own name is tried first, so a part can sit on the root itself.
    Transform* bone = root->gameObject()->name == p.bone ? root : root->FindDeep(p.bone);
    if (!bone) {
      log::Warning("Grey-box model '{}': no bone named '{}'", root->gameObject()->name, p.bone);
      // Skipping makes the result shorter than the parts list, so indices into the two need not
      // match.
      continue;
    }
    SceneObject* part = CreatePrimitive(p.shape, p.color, bone);
    part->name = p.bone + " Part";
    part->transform()->SetLocalPosition(p.offset);
    part->transform()->SetLocalRotation(math::Identity());
    part->transform()->SetLocalScale(p.size);
    made.push_back(part);
  }
  return made;
}

std::vector<BonePart> HumanoidGreyBox(const Color& body) {
  const Color skin(0.85f, 0.7f, 0.6f);
  using P = PrimitiveType;
  // Arm and leg parts are shifted down by their own y size, so they hang below the joint. Head and
  // lower arms ignore the body colour.
  return {
      {"Hips", P::Cube, {0.32f, 0.18f, 0.2f}, {0, 0, 0}, body},
      {"Spine", P::Cube, {0.36f, 0.45f, 0.22f}, {0, 0.22f, 0}, body},
      {"Head", P::Sphere, {0.24f, 0.26f, 0.24f}, {0, 0.12f, 0}, skin},
      {"LeftUpperArm", P::Capsule, {0.1f, 0.14f, 0.1f}, {0, -0.14f, 0}, body},
      {"RightUpperArm", P::Capsule, {0.1f, 0.14f, 0.1f}, {0, -0.14f, 0}, body},
      {"LeftLowerArm", P::Capsule, {0.09f, 0.13f, 0.09f}, {0, -0.13f, 0}, skin},
      {"RightLowerArm", P::Capsule, {0.09f, 0.13f, 0.09f}, {0, -0.13f, 0}, skin},
      {"LeftUpperLeg", P::Capsule, {0.13f, 0.21f, 0.13f}, {0, -0.21f, 0}, body},
      {"RightUpperLeg", P::Capsule, {0.13f, 0.21f, 0.13f}, {0, -0.21f, 0}, body},
      {"LeftLowerLeg", P::Capsule, {0.11f, 0.2f, 0.11f}, {0, -0.2f, 0}, body},
      {"RightLowerLeg", P::Capsule, {0.11f, 0.2f, 0.11f}, {0, -0.2f, 0}, body},
  };
}

}  // namespace engine::render
