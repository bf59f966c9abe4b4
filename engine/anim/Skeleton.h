#pragma once
// Humanoid skeletons: the grey-box rig every character shares (data/anim/humanoid.json)
// and the humanoid bone names the game looks bones up by.
//
//   { "name": "metarig", "position": [0, 0, 0],
//     "children": [ { "name": "hips", "position": [0, 1, 0], "children": [ ... ] } ],
//     "humanoid": { "Hips": "hips", "Head": "head", "LeftHand": "hand.L", ... } }
//
// Bones carry the template keys (name, position, rotation in Euler degrees, scale,
// children), so the same tree can be built here or instantiated as a template.
#include <array>
#include <memory>
#include <string>

#include "engine/math/Types.h"
#include "engine/reflect/Json.h"

namespace engine {

class SceneObject;
class Transform;

enum class HumanBodyBones {
  Hips,
  LeftUpperLeg,
  RightUpperLeg,
  LeftLowerLeg,
  RightLowerLeg,
  LeftFoot,
  RightFoot,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  RightShoulder,
  LeftUpperArm,
  RightUpperArm,
  LeftLowerArm,
  RightLowerArm,
  LeftHand,
  RightHand,
  LeftToes,
  RightToes,
  LeftEye,
  RightEye,
  Jaw,
  UpperChest,
  LastBone
};
inline constexpr int HumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);
const char* HumanBoneName(HumanBodyBones b);

// A skeleton description: its bone tree and the humanoid map (human bone -> bone name).
class Avatar {
 public:
  std::string file;
  Json tree;
  std::array<std::string, HumanBoneCount> humanBones;  // empty where the rig has none
  bool isHuman() const { return !humanBones[static_cast<int>(HumanBodyBones::Hips)].empty(); }
  int boneCount() const;

  // Builds the bone tree as scene objects under parent (or as a root); returns its root.
  SceneObject* Build(Transform* parent = nullptr) const;

  static std::shared_ptr<Avatar> FromJson(const Json& j, const std::string& file);
  static std::shared_ptr<const Avatar> Load(const std::string& path);
};

}  // namespace engine
