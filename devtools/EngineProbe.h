#pragma once
// A developer component that carries a field of every kind the registry knows
// and records the hooks it receives. The engine's sandbox scene is built from it.
#include "engine/object/Behaviour.h"
#include "engine/reflect/Codec.h"

#include <string>
#include <vector>

namespace devtools {

enum class ProbeMode { Idle = 0, Walk = 1, Fly = 7 };

struct ProbeLimits {
  float min = 0;
  float max = 1;
  std::vector<int> steps;
  static void Reflect(engine::reflect::FieldList<ProbeLimits>& t);
};

class EngineProbe : public engine::Behaviour {
 public:
  int count = 0;
  float speed = 0;
  double weight = 0;
  bool flag = false;
  std::string label;
  ProbeMode mode = ProbeMode::Idle;
  engine::Vector3 offset{0, 0, 0};
  engine::Quaternion turn{1, 0, 0, 0};
  engine::Color tint = engine::Color::White();
  std::vector<float> weights;
  std::vector<std::string> names;
  ProbeLimits limits;
  std::vector<ProbeLimits> stages;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::SceneObject> prefab;
  engine::Ref<EngineProbe> partner;
  engine::reflect::AssetRef sound;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  void Bump() { ++count; }
  void Add(int n) { count += n; }
  void SetSpeed(float s) { speed = s; }
  void SetLabel(const std::string& s) { label = s; }

  int updates = 0, fixedUpdates = 0, lateUpdates = 0;
  // Declared as a field so that a run's dump shows whether play ended through the quit hooks.
  int quits = 0;

  // Every hook of every probe, as "objectName:Hook", in the order they ran.
  static std::vector<std::string>& Journal();

 private:
  void Note(const char* hook);
};

}  // namespace devtools
