/*
 * Turns a JSON bone tree into a checked Avatar and, on demand, into scene objects. FromJson first
 * walks the whole tree with CheckBone, then stores it and resolves the human bone map into an
 * array indexed by HumanBodyBones. Build and boneCount read the stored tree without checking it
 * again, so they depend on that earlier pass. Load goes through the asset store, with FromJson as
 * its parser.
 */
#include "engine/anim/Skeleton.h"

#include <functional>

#include "engine/anim/Assets.h"
#include "engine/object/World.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"

namespace engine {

namespace {
// The position in this table is the enum value, so it must keep the order of HumanBodyBones: index
// 10 is "Head" in both.
constexpr const char* kHumanBoneNames[HumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",      "RightFoot",
    "Spine",         "Chest",        "Neck",          "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand",     "LeftToes",      "RightToes",
    "LeftEye",       "RightEye",     "Jaw",           "UpperChest"};

// Checks one bone and then its children. The vectors are parsed only to provoke the codec's
// errors; the values are dropped, and Build reads them again.
void CheckBone(const Json& b, reflect::ReadContext& c) {
  if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) c.Fail("a bone needs a \"name\"");
  const std::string name = b["name"].get<std::string>();
  c.objectPath = name;
  for (auto& [k, v] : b.items()) {
    c.field = k;
    Vector3 tmp;
    if (k == "name") continue;
    if (k == "position" || k == "scale")
      reflect::Codec<Vector3>::Read(v, tmp, c);
    else if (k == "rotation")
      reflect::Codec<Vector3>::Read(v, tmp, c);
    else if (k == "children") {
      if (!v.is_array()) c.Fail("expected a list of bones");
    } else if (k != "humanoid")
      reflect::FailUnknownKey(c, k, {}, "bone");
  }
  // Cleared before descending, or a child without a name would be reported against the last key
  // read here.
  c.field.clear();
  if (b.contains("children"))
    for (const Json& ch : b["children"]) CheckBone(ch, c);
}

bool HasBone(const Json& b, const std::string& name) {
  if (b["name"] == name) return true;
  if (b.contains("children"))
    for (const Json& ch : b["children"])
      if (HasBone(ch, name)) return true;
  return false;
}

// Counts the bone itself plus its subtrees: a root with two leaf children gives 1 + 1 + 1 = 3.
int Count(const Json& b) {
  int n = 1;
  if (b.contains("children"))
    for (const Json& ch : b["children"]) n += Count(ch);
  return n;
}
}  // namespace

const char* HumanBoneName(HumanBodyBones b) {
  const int i = static_cast<int>(b);
  return i >= 0 && i < HumanBoneCount ? kHumanBoneNames[i] : "";
}

int Avatar::boneCount() const { return Count(tree); }

SceneObject* Avatar::Build(Transform* parent) const {
  reflect::ReadContext c;
  c.file = file;
  // The parent object is made before its children because they need its transform. A key that is
  // absent leaves that part of the new transform as it was created.
  std::function<SceneObject*(const Json&, Transform*)> make = [&](const Json& b, Transform* p) {
    SceneObject* o = World::Get().CreateObject(b["name"].get<std::string>(), p);
    Transform* t = o->transform();
    Vector3 v;
    if (b.contains("position")) {
      reflect::Codec<Vector3>::Read(b["position"], v, c);
      t->SetLocalPosition(v);
    }
    if (b.contains("rotation")) {
      reflect::Codec<Vector3>::Read(b["rotation"], v, c);
      t->SetLocalRotation(math::Euler(v));
    }
    if (b.contains("scale")) {
      reflect::Codec<Vector3>::Read(b["scale"], v, c);
      t->SetLocalScale(v);
    }
    if (b.contains("children"))
      for (const Json& ch : b["children"]) make(ch, t);
    return o;
  };
  return make(tree, parent);
}

std::shared_ptr<Avatar> Avatar::FromJson(const Json& j, const std::string& file) {
  auto a = std::make_shared<Avatar>();
  a->file = file;
  reflect::ReadContext c;
  c.file = file;
  CheckBone(j, c);
  c.objectPath.clear();
  a->tree = j;
  // The map moves into humanBones, so the stored root keeps only bone keys.
  a->tree.erase("humanoid");
  if (j.contains("humanoid")) {
    c.field = "humanoid";
    if (!j["humanoid"].is_object()) c.Fail("expected a map of human bone names to bone names");
    for (auto& [human, bone] : j["humanoid"].items()) {
      int index = -1;
      for (int i = 0; i < HumanBoneCount; ++i)
        if (human == kHumanBoneNames[i]) index = i;
      if (index < 0) c.Fail("unknown human bone \"" + human + "\"");
      // The bone is searched for in the whole tree, root included. Two human bones may name the
      // same one.
      if (!bone.is_string() || !HasBone(j, bone.get<std::string>()))
        c.Fail("human bone \"" + human + "\" names no bone of the skeleton");
      a->humanBones[index] = bone.get<std::string>();
    }
  }
  return a;
}

std::shared_ptr<const Avatar> Avatar::Load(const std::string& path) {
  return anim::Assets::Get<Avatar>(
      path, [](const Json& j, const std::string& file) { return std::shared_ptr<const Avatar>(FromJson(j, file)); });
}

}  // namespace engine
