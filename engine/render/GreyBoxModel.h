#pragma once
// A grey-box skinned model: rigid primitive parts parented to the bones of a
// skeleton, so they follow every bone the animator moves.
#include "engine/math/Color.h"
#include "engine/object/Transform.h"
#include "engine/render/Mesh.h"

#include <string>
#include <vector>

namespace engine::render {

struct BonePart {
  std::string bone;  // a descendant of the root, found by name at any depth
  PrimitiveType shape = PrimitiveType::Cube;
  Vector3 size{0.2f, 0.2f, 0.2f};  // scale of the unit primitive
  Vector3 offset{0, 0, 0};         // in the bone's space
  Color color = Color(0.7f, 0.7f, 0.7f);
};

// Adds one part under each named bone; a bone that is not there is logged and
// skipped. Returns the parts made, in order.
std::vector<SceneObject*> AttachGreyBoxParts(Transform* skeletonRoot, const std::vector<BonePart>& parts);

// The parts of a humanoid grey box for the usual bone names (Hips, Spine,
// Head, LeftUpperArm, ...).
std::vector<BonePart> HumanoidGreyBox(const Color& body = Color(0.55f, 0.6f, 0.7f));

}  // namespace engine::render
